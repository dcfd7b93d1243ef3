// The simulated Zarnex Server's catalog: its answers to the catalog
// batches, a model that changes between clock readings, per-connection
// cursor and temporary-table state, and a size that scales.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/nr/endpoint.h"
#include "sim/ZarnexCatalog.h"
#include "tests/support/CatalogTexts.h"

namespace {

using namespace vkltest;

sim::ModelSettings Sized(int32_t processes, int32_t databases = 3, int32_t objects = 4) {
    sim::ModelSettings s;
    s.processes = processes;
    s.databases = databases;
    s.objects = objects;
    return s;
}

// The rows of a one-table answer; -1 when the answer is a failure or has
// no row table.
int Rows(const std::optional<nr::Steps>& steps) {
    if (!steps || steps->empty()) return -1;
    for (const nr::Step& s : *steps) {
        if (s.kind == nr::Step::Kind::ServerMessage) return -1;
        if (s.kind == nr::Step::Kind::Rows) return static_cast<int>(s.rows.rows.size());
    }
    return -1;
}

int32_t ErrorNumber(const std::optional<nr::Steps>& steps) {
    if (!steps) return 0;
    for (const nr::Step& s : *steps)
        if (s.kind == nr::Step::Kind::ServerMessage) return s.serverMessage.number;
    return 0;
}

TEST(ZarnexCatalog, AnswersEveryFixedBatch) {
    sim::ZarnexCatalog c(Sized(8));
    sim::CatalogSession session;
    struct Case { const std::string* text; int rows; };
    const Case cases[] = {
        {&kClock, 1},    {&kVersion, -2},       {&kDatabases, 3}, {&kModel, 3},   {&kDevices, 2},
        {&kEngines, 2},  {&kProcesses, 8},      {&kApplications, 3}, {&kDefaultPacket, 1},
        {&kMaxPacket, 1}, {&kMaxSqlText, 1},
    };
    for (const Case& k : cases) {
        if (k.rows == -2) {
            EXPECT_FALSE(c.answer(session, *k.text)) << *k.text;  // the endpoint answers the version
            continue;
        }
        EXPECT_EQ(Rows(c.answer(session, *k.text)), k.rows) << *k.text;
    }
    EXPECT_FALSE(c.answer(session, kDatabases + " "));
    EXPECT_FALSE(c.answer(session, "select 1"));
    // The memory report: 2528, one message 0 per line, 2528.
    const auto mem = c.answer(session, kMemUsage);
    ASSERT_TRUE(mem);
    EXPECT_EQ(mem->front().serverMessage.number, 2528);
    EXPECT_EQ((*mem)[mem->size() - 2].serverMessage.number, 2528);
    EXPECT_EQ((*mem)[3].serverMessage.number, 0);
}

TEST(ZarnexCatalog, DataCacheBatchesKeepPerConnectionState) {
    sim::ZarnexCatalog c(Sized(2));
    sim::CatalogSession one, two;
    EXPECT_EQ(ErrorNumber(c.answer(one, kSample)), 208);  // no #ordered_mapping yet
    EXPECT_EQ(ErrorNumber(c.answer(one, kNames)), 557);   // no cursor yet
    EXPECT_EQ(Rows(c.answer(one, kCursor)), -1);
    EXPECT_EQ(ErrorNumber(c.answer(one, kCursor)), 559);  // declared twice
    EXPECT_EQ(Rows(c.answer(one, kNames)), 2);
    EXPECT_EQ(Rows(c.answer(one, kSample)), 2);
    // The names batch makes its temporary table again only on another
    // connection.
    c.answer(one, kCursor);
    EXPECT_EQ(ErrorNumber(c.answer(one, kNames)), 2714);
    c.answer(two, kCursor);
    EXPECT_EQ(Rows(c.answer(two, kNames)), 2);
}

TEST(ZarnexCatalog, ParametrisedBatchesAreParsed) {
    sim::ZarnexCatalog c(Sized(2, 4, 6));
    sim::CatalogSession s;
    const std::string head =
        "select vkl_database_name=name, dbid  from master..sysdatabases  where status & 32 not in (32)    and "
        "status & 64 not in (64)    and status & 256 not in (256)  and dbid in ( ";
    EXPECT_EQ(Rows(c.answer(s, head + "2 , 4 , 9 )  order by dbid")), 2);
    EXPECT_FALSE(c.answer(s, head + "2 ; 4 )  order by dbid"));
    EXPECT_EQ(Rows(c.answer(s, AllObjects("userdb4"))), 6 - 1);  // no trigger among all objects
    EXPECT_EQ(ErrorNumber(c.answer(s, AllObjects("nosuchdb"))), 911);
    const std::string plain =
        "select dbid=4, objid=o.id, vkl_owner_name=user_name(o.uid), vkl_obj_name=o.name, sysobject_type=o.type "
        "from userdb4.dbo.sysobjects o where o.id in ( 104 , 204 , 999    ) and type in (\"P\",\"S\",\"U\",\"TR\")   "
        "order by id";
    EXPECT_EQ(Rows(c.answer(s, plain)), 2);
    // The text forms join syscomments: only procedures and triggers, a row
    // per line of text (three for proc 104, two for trigger 404).
    const std::string text =
        "select dbid=4, objid=o.id, vkl_owner_name=user_name(o.uid), vkl_obj_name=o.name, sysobject_type=o.type, "
        "vkl_stp_line_text=c.text from userdb4.dbo.sysobjects o, userdb4.dbo.syscomments c where o.id = c.id and "
        "o.id in ( 104 , 204 , 404    ) and type in (\"P\",\"S\",\"U\",\"TR\")   order by id, c.colid ";
    EXPECT_EQ(Rows(c.answer(s, text)), 5);
    const std::string cls =
        "select dbid=4, objid=o.id, vkl_owner_name=user_name(o.uid), vkl_obj_name=o.name, sysobject_type=o.type, "
        "vkl_stp_line_text=c.text, vkl_stp_execution_class=a.char_value from userdb4.dbo.sysobjects o, "
        "userdb4.dbo.sysattributes a, userdb4.dbo.syscomments c where o.id = c.id and o.id in ( 104    ) and type "
        "in (\"P\",\"S\",\"U\",\"TR\")  and o.id *= a.object   order by id, c.colid ";
    const auto answer = c.answer(s, cls);
    ASSERT_EQ(Rows(answer), 3);
    EXPECT_EQ(answer->front().rows.columns.size(), 7u);
    // A name that differs between the two places is no batch of the library.
    std::string mixed = text;
    mixed.replace(mixed.find("userdb4.dbo.syscomments"), 7, "master.");
    EXPECT_FALSE(c.answer(s, mixed));
}

TEST(ZarnexCatalog, TheClockAdvancesAndProcessesComeAndGo) {
    sim::ZarnexCatalog c(Sized(10));
    const std::vector<sim::SimProcess> before = c.liveProcesses();
    const PW_DATETIME t0 = c.now();
    c.advance();
    const PW_DATETIME t1 = c.now();
    EXPECT_EQ((t1.dtdays - t0.dtdays) * PW_TICKS_PER_DAY + t1.dttime - t0.dttime,
              sim::kClockStepSeconds * PW_TICKS_PER_SECOND);
    const std::vector<sim::SimProcess> after = c.liveProcesses();
    EXPECT_NE(after.size(), before.size());
    int changed = 0;
    for (const sim::SimProcess& p : after)
        for (const sim::SimProcess& q : before)
            if (p.spid == q.spid && p.kpid != q.kpid) ++changed;
    EXPECT_EQ(changed, 1);
}

// Over more steps than there are slots, a steady catalog keeps all but at
// most one process live while processes still end and start; the default
// catalog drains.
TEST(ZarnexCatalog, SteadyProcessesHoldTheLiveCount) {
    struct Case {
        bool steady;
        int32_t processes;
    };
    for (const Case& k : {Case{true, 1000}, Case{true, 7}, Case{true, 1}, Case{false, 1000}}) {
        SCOPED_TRACE(std::to_string(k.processes) + (k.steady ? " steady" : " drifting"));
        sim::ModelSettings settings = Sized(k.processes);
        settings.steadyProcesses = k.steady;
        sim::ZarnexCatalog c(settings);
        std::vector<sim::SimProcess> before = c.liveProcesses();
        int32_t least = c.liveCount();
        int started = 0;
        for (int step = 0; step < 2 * k.processes + 10; ++step) {
            c.advance();
            const std::vector<sim::SimProcess> now = c.liveProcesses();
            ASSERT_EQ(c.liveCount(), static_cast<int32_t>(now.size()));
            least = std::min(least, c.liveCount());
            for (const sim::SimProcess& p : now) {
                bool known = false;
                for (const sim::SimProcess& q : before) known = known || (p.spid == q.spid && p.kpid == q.kpid);
                if (!known) ++started;
            }
            before = now;
        }
        if (k.steady) {
            EXPECT_GE(least, k.processes - 1);
            EXPECT_LE(static_cast<int32_t>(before.size()), k.processes);
            if (k.processes > 1) {
                EXPECT_GT(started, k.processes);
            }
        } else {
            EXPECT_LT(least, k.processes / 2);
        }
    }
}

TEST(ZarnexCatalog, AHundredThousandProcesses) {
    sim::ZarnexCatalog c(Sized(100000));
    sim::CatalogSession s;
    for (int i = 0; i < 3; ++i) c.answer(s, kClock);
    EXPECT_EQ(Rows(c.answer(s, kProcesses)), static_cast<int>(c.liveProcesses().size()));
    EXPECT_GT(c.liveProcesses().size(), 99990u);
}

}  // namespace
