// The catalog of a live client against the simulated Zarnex Server of each
// version code: the connect's load, two refreshes' worth of loads with
// every loader on, close, and a new connection; and the server's command
// log file line by line.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "sim/ZarnexCatalog.h"
#include "src/client/ClientRegistry.h"
#include "src/client/DataCenter.h"
#include "src/view/DataItem.h"
#include "src/view/ViewTable.h"
#include "tests/e2e/E2eSupport.h"

using namespace e2e;

namespace {

// One server version to run the whole scenario against: the text put in the interfaces file and
// the numeric code the client must report for it, such as 8 for 11.5.1. name becomes part of the
// server names and of the test's name, so it must be unique and hold only letters, digits or
// underscores.
struct VersionCase {
  const char* name;
  const char* version;
  int32_t code;
};

const VersionCase kVersions[] = {
    {"Code2", "4.9.2", 2}, {"Code4", "10.0.1", 4}, {"Code6", "11.0.3", 6},
    {"Code8", "11.5.1", 8}, {"Code10", "12.0", 10},
};

class Catalog : public ::testing::TestWithParam<VersionCase> {
 protected:
  void SetUp() override {
    setenv(GALD_KEY_ENV, kProbeKey, 1);
    Forget();
  }
  void TearDown() override {
    if (!interfaces_.empty()) std::remove(interfaces_.c_str());
  }
  // A Velkor and a Zarnex Server of the version, with extra keys.
  int NewLiveClient(const std::string& zarnex, const std::string& version, const std::string& keys = "") {
    // Writes two linked entries: the Velkor entry names the Zarnex one as the server it monitors,
    // and the Zarnex entry sets the sizes the test later counts, such as 4 databases and 3
    // devices. keys is added at the end of the Zarnex line. The path is kept for TearDown to
    // delete.
    interfaces_ = WriteInterfaces("VELKOR_" + zarnex + " velkor-sim zarnex=" + zarnex +
                                  " logins=monitor:monitor\n" + zarnex + " zarnex-sim version=" + version +
                                  " processes=6 databases=4 objects=5 devices=3 engines=2 caches=3 "
                                  "logins=monitor:monitor:sa_role " + keys + "\n");
    return NewClient("VELKOR_" + zarnex, "monitor", "monitor", VKL_SERVER_MODE_LIVE, interfaces_);
  }
  std::string interfaces_;
};

// Connects, refreshes twice and closes the same client two times over, so the second round shows
// that a close leaves the client usable and that a new connection loads its catalog from the
// start. The drop waits until after the loop because the second connect still needs the client.
TEST_P(Catalog, LoadsAtConnectAndAtEveryRefreshAndAgainAfterAClose) {
  const VersionCase& vc = GetParam();
  const std::string zarnex = std::string("ZARNEX_") + vc.name;
  const int id = NewLiveClient(zarnex, vc.version);
  ASSERT_NE(id, 0);
  for (int connection = 0; connection < 2; ++connection) {
    SCOPED_TRACE(connection);
    sim::defaultWorld().clearLogs();
    ASSERT_EQ(vkl_connect_ex(id), 0);
    ClientRef client;
    ASSERT_EQ(ValidateDataCenter(id, client), 0);
    Cache* cache = client->GetPtrCache();
    const bool caches = vc.code >= 6;
    // The two single commands around the first load are the role query before it and the trace
    // flag after it, as the log test below spells out.
    EXPECT_EQ(sim::defaultWorld().commands(zarnex).size(), 1 + CatalogFirstLoad(caches).size() + 1);
    EXPECT_EQ(cache->GetServerVersion(), vc.code);
    EXPECT_EQ(cache->GetVersionText(), vc.version);
    EXPECT_EQ(cache->GetServerName(), zarnex);
    EXPECT_EQ(cache->GetNumDevices(), 3u);
    EXPECT_EQ(cache->GetNumEngines(), 2u);
    EXPECT_EQ(cache->GetNumCaches(), caches ? 3u : 0u);
    EXPECT_EQ(cache->GetLoadFlag(CacheLoad::Clock), 1);
    EXPECT_EQ(cache->GetLoadFlag(CacheLoad::ZNVersion), 0);

    // Two refreshes with every loader a view can ask for.
    for (CacheLoad f : {CacheLoad::CacheList, CacheLoad::DbList, CacheLoad::DbObjList, CacheLoad::AllDbObjects,
                        CacheLoad::MemUsage, CacheLoad::PacketSize, CacheLoad::MaxSqlText, CacheLoad::ProcessList,
                        CacheLoad::AppList})
      cache->SetLoadFlag(f, 1);
    // The flags are set once, before the loop, so the shorter command list of the second refresh
    // comes from Load itself: lists already loaded are not asked for again.
    for (int refresh = 1; refresh <= 2; ++refresh) {
      SCOPED_TRACE(refresh);
      cache->IncrementRefreshCount();
      sim::defaultWorld().clearLogs();
      ASSERT_EQ(cache->Load(client->GetPtrServerControl()), 0);
      EXPECT_EQ(sim::defaultWorld().unknown(zarnex), std::vector<std::string>{});
      const std::vector<std::string> sent = sim::defaultWorld().commands(zarnex);
      ASSERT_FALSE(sent.empty());
      EXPECT_EQ(sent.front(), vkltest::kClock);
      if (refresh == 2) {
        // The clock, the data caches' sample and the processes only.
        std::vector<std::string> want{vkltest::kClock};
        if (caches) want.push_back(vkltest::kSample);
        want.push_back(vkltest::kProcesses);
        EXPECT_EQ(sent, want);
        EXPECT_EQ(cache->GetClock().GetInterval(), 60);
      }
    }
    // The interfaces entry asked for 4 databases and 5 objects. One of the five is left out of the
    // object table, so it holds 4 times 4, or 16 rows.
    EXPECT_EQ(cache->GetPtrDbTable()->GetNumRows(), 4u);
    EXPECT_EQ(cache->GetPtrDbObjTable()->GetNumRows(), 4u * 4u);  // no triggers among all objects
    EXPECT_GT(cache->GetPtrModelTable()->GetNumRows(), 0u);
    EXPECT_GT(cache->GetMemUsage().GetPageCacheSize(), 0);
    EXPECT_EQ(cache->GetMaxPacketSize(), 16384);
    EXPECT_EQ(cache->GetMaxSqlText(), 1024);
    EXPECT_EQ(cache->GetPtrAppTable()->GetNumRows(), 3u);
    // The processes the server shows now: some ended, others began.
    const auto model = sim::defaultWorld().model(zarnex, sim::ModelSettings{}, false);
    const std::vector<sim::SimProcess> live = model->catalog().liveProcesses();
    ViewTable* processes = cache->GetPtrProcessTable();
    ASSERT_EQ(processes->GetNumRows(), live.size());
    ItemList* kpids = processes->GetPtrDataItem(VKL_NAME_KPID, 1)->GetPtrItemList(0);
    // Compares by position, so the table must keep the order in which the model lists its live
    // processes. The ASSERT on the row count above keeps the index within both lists.
    for (std::size_t i = 0; i < live.size(); ++i) EXPECT_EQ(kpids->At(static_cast<uint32_t>(i))->GetOVLongItem(), live[i].kpid);
    // Objects a view asks for, in the form of the version.
    sim::defaultWorld().clearLogs();
    const std::vector<std::pair<int32_t, int32_t>> objects{{1, 101}, {1, 401}, {4, 104}};
    EXPECT_EQ(cache->UpdateDbObjTable(objects, 1), 0);
    EXPECT_EQ(sim::defaultWorld().commands(zarnex).size(), 2u);
    EXPECT_EQ(sim::defaultWorld().unknown(zarnex), std::vector<std::string>{});
    EXPECT_EQ(cache->LoadDbDataForList(std::vector<int32_t>{2, 3}), 0);
    // Gives back the reference before vkl_close. cache and processes came from this client and are
    // not used after this point.
    client.Reset();

    // told[0] is read only when the check fails, and then told has at least one entry.
    EXPECT_TRUE(told.empty()) << told[0];
    ASSERT_EQ(vkl_close(id, nullptr), 0);
  }
  EXPECT_EQ(vkl_connect_drop(id), 0);
  EXPECT_TRUE(told.empty()) << told[0];
}

INSTANTIATE_TEST_SUITE_P(Sim, Catalog, ::testing::ValuesIn(kVersions),
                         [](const auto& info) { return std::string(info.param.name); });

// Each command, as the server's log file writes it.
std::string Escaped(const std::string& text) {
  // Keeps each command on one line of the log: a newline becomes a backslash and n, and a
  // backslash is doubled so the two cases stay apart. The three characters a, newline, b come out
  // as the four characters a, backslash, n, b.
  std::string out;
  for (char c : text) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

TEST(CatalogLog, TheServersLogFileHoldsEveryCommandOfTheLoad) {
  setenv(GALD_KEY_ENV, kProbeKey, 1);
  Forget();
  const std::string log = testing::TempDir() + "/e2e_zarnex_log." + std::to_string(static_cast<long>(getpid()));
  std::remove(log.c_str());
  const std::string interfaces = WriteInterfaces(
      "VELKOR_LOGGED velkor-sim zarnex=ZARNEX_LOGGED logins=monitor:monitor\n"
      "ZARNEX_LOGGED zarnex-sim version=11.5.1 logins=monitor:monitor:sa_role log=" + log + "\n");
  const int id = NewClient("VELKOR_LOGGED", "monitor", "monitor", VKL_SERVER_MODE_LIVE, interfaces);
  ASSERT_EQ(vkl_connect_ex(id), 0);
  {
    ClientRef client;
    ASSERT_EQ(ValidateDataCenter(id, client), 0);
    client->GetPtrCache()->IncrementRefreshCount();
    client->GetPtrCache()->SetLoadProcessData(1);
    ASSERT_EQ(client->GetPtrCache()->Load(client->GetPtrServerControl()), 0);
  }
  ASSERT_EQ(vkl_close(id, nullptr), 0);
  EXPECT_EQ(vkl_connect_drop(id), 0);
  // Lists the commands in sending order: role query, first load, trace flag, then the clock and
  // processes of the one refresh above. Only the first load's texts are passed through Escaped.
  std::vector<std::string> want{"select show_role()"};
  for (const sim::LogEntry& e : CatalogFirstLoad()) want.push_back(Escaped(e.text));
  want.push_back("dbcc traceon(1202) ");
  want.push_back(vkltest::kClock);
  want.push_back(vkltest::kProcesses);
  std::ifstream in(log);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  EXPECT_EQ(lines, want);
  EXPECT_TRUE(told.empty()) << told[0];
  std::remove(log.c_str());
  std::remove(interfaces.c_str());
}

}  // namespace
