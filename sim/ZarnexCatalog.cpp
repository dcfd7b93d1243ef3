#include "sim/ZarnexCatalog.h"

#include <cstdlib>
#include <utility>

namespace sim {

namespace {

constexpr int32_t kCharWidth = 255;
constexpr int32_t kMessageSeverity = 16;
constexpr int32_t kInfoSeverity = 10;
constexpr int32_t kDeviceUnit = 16777216;  // a device's low address is its number times this

// The texts of the fixed batches, as the library sends them.
constexpr const char* kClock = "select getdate()";
// Matched with ==, so each run of blanks and the trailing blank count. A text that differs in one
// blank is not recognised as this batch.
constexpr const char* kCursor =
    "declare cache_names cursor for "
    "   select name from master..sysconfigures "
    "      where parent=19 and config=19 and (status & 32) = 32 "
    "   for read only ";
// Opens the cursor that kCursor declares, so that batch has to come first. At its end the cursor
// is gone and #ordered_mapping remains for kSpinlockSample to read.
constexpr const char* kCacheNames =
    "declare @name varchar(30) "
    "declare @id   integer "
    "declare @size integer "
    "create table #mapping ( "
    "       cache_name   varchar(30), "
    "       cache_id     integer, "
    "       cache_size   integer) "
    "create table #ordered_mapping ( "
    "       cache_name   varchar(30), "
    "       cache_id     integer, "
    "       cache_size   integer) "
    "open cache_names "
    "fetch cache_names into @name "
    "while (@@sqlstatus = 0) "
    "begin "
    "  select @id = config_admin(15,0,0,0,NULL,@name) "
    "  select @size = S.value "
    "     from master..syscurconfigs S "
    "     where @name = S.comment and "
    "           S.config = 19 "
    "  if @id >= 0 "
    "  begin "
    "    insert into #mapping values(@name, @id, @size) "
    "  end "
    "  fetch cache_names into @name "
    "end "
    "close cache_names "
    "deallocate cursor cache_names "
    "insert #ordered_mapping "
    "  select cache_name, cache_id, cache_size from #mapping "
    "         order by cache_id "
    "drop table #mapping "
    "select * from #ordered_mapping ";
constexpr const char* kSpinlockOn =
    "dbcc traceon(8399) "
    "dbcc monitor(\"select\",\"spinlock_p\",\"on\") "
    "dbcc monitor(\"select\",\"spinlock_w\",\"on\") "
    "dbcc monitor(\"clear\",\"spinlock_p\",\"on\") "
    "dbcc monitor(\"clear\",\"spinlock_w\",\"on\") ";
// Takes its cache ids from #ordered_mapping, which is why answer refuses it in a session that has
// not run kCacheNames.
constexpr const char* kSpinlockSample =
    "dbcc monitor(\"sample\",\"spinlock_p\",\"on\") "
    "dbcc monitor(\"sample\",\"spinlock_w\",\"on\") "
    "dbcc monitor(\"clear\",\"spinlock_p\",\"on\") "
    "dbcc monitor(\"clear\",\"spinlock_w\",\"on\") "
    "select "
    "      (select cache_id from #ordered_mapping where "
    "              cache_id = (P.field_id - (select min(field_id) "
    "                                        from master..sysmonitors "
    "                                        where field_name = P.field_name)) "
    "      ) as cache_id, "
    "      P.value as grabs, "
    "      W.value as waits "
    "  from master..sysmonitors P, master..sysmonitors W "
    "  where P.group_name = \"spinlock_p_0\" and "
    "        W.group_name = \"spinlock_w_0\" and "
    "        P.field_id = W.field_id and "
    "        P.field_name = \"Resource->rcaches[i]->cspin\" "
    "   order by cache_id ";
// Only a beginning: " order by dbid" follows for all databases, or " and dbid in ( " with an id
// list for chosen ones. Both continuations start with a blank, so two blanks meet at the seam.
constexpr const char* kDatabasesHead =
    "select vkl_database_name=name, dbid  from master..sysdatabases "
    " where status & 32 not in (32)    and status & 64 not in (64)    and status & 256 not in (256) ";
constexpr const char* kModel =
    "select dbid=db_id(\"model\"),        objid=id,        vkl_owner_name=user_name(uid),        "
    "vkl_obj_name=name,        sysobject_type=type from model.dbo.sysobjects where type in (\"P\",\"S\",\"U\") "
    "order by id ";
constexpr const char* kDevices =
    "select vkl_device_name=name, id=low/16777216 from master..sysdevices"
    "   where cntrltype = 0"
    "   order by low";
constexpr const char* kEngines = "select engine from master..sysengines where status = \"online\"";
// Its report goes back as server messages, not as rows.
constexpr const char* kMemUsage =
    "dbcc traceon(3604) "
    "dbcc memusage ";
constexpr const char* kProcesses =
    "select pid=spid, kpid, loginname=suser_name(suid), rtrim(program_name) as program_name, rtrim(hostname) as "
    "hostname"
    "   from master..sysprocesses"
    "   order by spid, kpid";
constexpr const char* kApplications =
    "select distinct rtrim(a1.object_cinfo) as program_name, "
    "(select a2.char_value from "
    "    master.dbo.sysattributes a2 where a2.object_cinfo=a1.object_cinfo "
    "    and a2.object_info1 is null "
    "    and class=6 and attribute=0 and object_type=\"AP\")"
    " as vkl_appexeclass_nulluser,"
    "(select count(a3.object_info1) from "
    "    master.dbo.sysattributes a3 where a3.object_cinfo=a1.object_cinfo "
    "    and a3.object_info1 is not null "
    "    and class=6 and attribute=0 and object_type=\"AP\")"
    " as vkl_appexeclass_numusers "
    "from master.dbo.sysattributes a1 "
    "where class=6 and attribute=0 and object_type=\"AP\" "
    "order by program_name";

// The database name stands between this head and the tail, as in "from master..sysobjects where".
constexpr const char* kAllObjectsHead = "select user_name(uid), name, id, type from ";
constexpr const char* kAllObjectsTail = "..sysobjects where type in (\"P\",\"S\",\"U\") order by id ";
constexpr const char* kObjectsHead = "select dbid=";

// The three forms of the chosen-objects batch: what follows the database
// id, what follows the name up to the id list (with "@" for the name), and
// the tail after the ids.
struct ObjectForm {
    const char* columns;
    const char* fromList;
    const char* tail;
};
// The index is the form number given to objectsAnswer: 0 for the objects alone, 1 with their text
// lines, 2 with the execution class too. The column texts part ways after o.type or c.text, so a
// batch can match one form at most.
constexpr ObjectForm kObjectForms[] = {
    {", objid=o.id, vkl_owner_name=user_name(o.uid), vkl_obj_name=o.name, sysobject_type=o.type from ",
     ".dbo.sysobjects o where o.id in ( ", "    ) and type in (\"P\",\"S\",\"U\",\"TR\")   order by id"},
    {", objid=o.id, vkl_owner_name=user_name(o.uid), vkl_obj_name=o.name, sysobject_type=o.type, "
     "vkl_stp_line_text=c.text from ",
     ".dbo.sysobjects o, @.dbo.syscomments c where o.id = c.id and o.id in ( ",
     "    ) and type in (\"P\",\"S\",\"U\",\"TR\")   order by id, c.colid "},
    {", objid=o.id, vkl_owner_name=user_name(o.uid), vkl_obj_name=o.name, sysobject_type=o.type, "
     "vkl_stp_line_text=c.text, vkl_stp_execution_class=a.char_value from ",
     ".dbo.sysobjects o, @.dbo.sysattributes a, @.dbo.syscomments c where o.id = c.id and o.id in ( ",
     "    ) and type in (\"P\",\"S\",\"U\",\"TR\")  and o.id *= a.object   order by id, c.colid "},
};

struct Config {
    const char* text;
    const char* name;
    int32_t value;
};
// The blank at the end of each text is part of the match.
constexpr Config kConfigs[] = {
    {"sp_configure \"default network packet size\" ", "default network packet size",
     ZarnexCatalog::kDefaultPacketSize},
    {"sp_configure \"max network packet size\" ", "max network packet size", ZarnexCatalog::kMaxPacketSize},
    {"sp_configure \"max SQL text monitored\" ", "max SQL text monitored", ZarnexCatalog::kMaxSqlText},
};

nr::Column text(const std::string& name) { return nr::column(name, NR_TYPE_CHAR, kCharWidth); }
nr::Column integer(const std::string& name) { return nr::column(name, NR_TYPE_INT); }

// The message comes before the failing result, so a client reading in order has the error text
// when the batch fails.
nr::Steps failure(int32_t number, const std::string& message) {
    return {nr::Step::serverMsg(number, kMessageSeverity, message), nr::Step::bareResult(NR_RES_FAIL)};
}

// at must not lie beyond the end of s, or compare throws. Too few characters left is fine and
// simply gives false.
bool startsWith(const std::string& s, std::size_t at, const std::string& prefix) {
    return s.compare(at, prefix.size(), prefix) == 0;
}

// One pass over s, so a mark inside the inserted text is not replaced again.
std::string replaceAll(std::string s, char mark, const std::string& with) {
    std::string out;
    for (char c : s) {
        if (c == mark)
            out += with;
        else
            out += c;
    }
    return out;
}

// Decimal ids separated by " , "; false for anything else (also no ids).
bool parseIds(const std::string& s, std::vector<int32_t>& ids) {
    // Each pass reads one number from i on: "101 , 201" gives 101 and 201. On false, ids may
    // already hold the numbers read so far.
    std::size_t i = 0;
    while (true) {
        std::size_t j = i;
        if (j < s.size() && s[j] == '-') ++j;
        const std::size_t digits = j;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
        // Eleven characters is the length of -2147483648. The cap keeps strtoll within its range,
        // and the exact int32_t bounds are checked on the next lines.
        if (j == digits || j - i > 11) return false;
        const long long v = std::strtoll(s.substr(i, j - i).c_str(), nullptr, 10);
        if (v < INT32_MIN || v > INT32_MAX) return false;
        ids.push_back(static_cast<int32_t>(v));
        // The end is accepted only right after a number, so an empty text or a separator at the
        // end is refused.
        if (j == s.size()) return true;
        if (!startsWith(s, j, " , ")) return false;
        i = j + 3;
    }
}

// processAt picks from these with the literal remainders 5 for logins and 4 for hosts; the lengths
// must keep in step with them, or an index could run past the end.
const char* const kLogins[] = {"sa", "alice", "bob", "carol", "dave"};
const char* const kHosts[] = {"hostA", "hostB", "hostC", "hostD"};

}  // namespace

ZarnexCatalog::ZarnexCatalog(const ModelSettings& settings) : settings_(settings) {
    pw_dt_make(2026, 0, 5, 9, 0, 0, 0, &start_);
    generation_.assign(static_cast<std::size_t>(settings_.processes), 0);
    live_.assign(static_cast<std::size_t>(settings_.processes), true);
    liveCount_ = settings_.processes;
    // As on a real server, tempdb is database 2.
    static const char* const kSystem[] = {"master", "tempdb", "model"};
    for (int32_t d = 0; d < settings_.databases; ++d)
        databases_.push_back({d + 1, d < 3 ? kSystem[d] : "userdb" + std::to_string(d + 1)});
    applications_ = {{"isql", "EC1", 0}, {"payroll", "EC2", 2}, {"reports", "EC3", 1}};
}

void ZarnexCatalog::advance() {
    std::lock_guard<std::mutex> lock(mu_);
    ++step_;
    const int32_t n = settings_.processes;
    if (n == 0) return;
    // One process ends and a new one takes its spid; one slot empties or
    // fills. The master server's own process (slot 0) stays.
    const int32_t replaced = static_cast<int32_t>((static_cast<int64_t>(step_) * 7) % n);
    if (replaced != 0) ++generation_[static_cast<std::size_t>(replaced)];
    const int32_t toggled = static_cast<int32_t>((static_cast<int64_t>(step_) * 13 + 3) % n);
    if (!settings_.steadyProcesses) {
        if (toggled == 0) return;
        const bool on = !live_[static_cast<std::size_t>(toggled)];
        live_[static_cast<std::size_t>(toggled)] = on;
        liveCount_ += on ? 1 : -1;
        return;
    }
    // The slot emptied at the last step takes a new process, and the toggled
    // one (if it is another live one) empties in its place.
    const int32_t refilled = vacant_;
    vacant_ = -1;
    if (refilled > 0) {
        live_[static_cast<std::size_t>(refilled)] = true;
        ++generation_[static_cast<std::size_t>(refilled)];
        ++liveCount_;
    }
    if (toggled != 0 && toggled != refilled && live_[static_cast<std::size_t>(toggled)]) {
        live_[static_cast<std::size_t>(toggled)] = false;
        --liveCount_;
        vacant_ = toggled;
    }
}

int32_t ZarnexCatalog::liveCount() const {
    std::lock_guard<std::mutex> lock(mu_);
    return liveCount_;
}

// Reads step_ without locking; answer calls it with mu_ held.
PW_DATETIME ZarnexCatalog::now() const {
    // Start and elapsed time are added as whole seconds, then split into days and the rest of a
    // day: 90000 seconds make 1 day and 3600 seconds, so the clock carries over midnight.
    int64_t seconds = static_cast<int64_t>(start_.dttime / PW_TICKS_PER_SECOND) +
                      static_cast<int64_t>(step_) * kClockStepSeconds;
    PW_DATETIME t{};
    t.dtdays = start_.dtdays + static_cast<int32_t>(seconds / 86400);
    t.dttime = static_cast<int32_t>(seconds % 86400) * PW_TICKS_PER_SECOND;
    return t;
}

// Fully determined by its arguments: slot 2 in generation 1 is spid 3 with kpid 65536 * 2 + 2 * 3
// + 7 = 131085.
SimProcess ZarnexCatalog::processAt(int32_t slot, int32_t generation) const {
    SimProcess p;
    p.spid = slot + 1;
    // Each generation has its own block of 65536, so kpids of different slots do not collide while
    // slot * 3 + 7 stays below that.
    p.kpid = 65536 * (generation + 1) + slot * 3 + 7;
    // Login and program move on with the generation, whereas the host depends on the slot alone.
    const int32_t g = slot + generation;
    p.login = kLogins[g % 5];
    p.program = applications_[static_cast<std::size_t>(g % 3)].name;
    p.host = kHosts[slot % 4];
    return p;
}

std::vector<SimProcess> ZarnexCatalog::liveProcesses() const {
    // The Velkor Server's answers read the processes while the Zarnex
    // Server's clock moves them on, from other clients' threads.
    std::lock_guard<std::mutex> lock(mu_);
    std::vector<SimProcess> out;
    out.reserve(live_.size());
    // Slot order is spid order, which the callers' process lists keep.
    for (std::size_t k = 0; k < live_.size(); ++k)
        if (live_[k]) out.push_back(processAt(static_cast<int32_t>(k), generation_[k]));
    return out;
}

// Built anew on each call from the database id and the settings, without the step, so a database's
// objects stay the same while the processes change.
std::vector<SimObject> ZarnexCatalog::objectsOf(int32_t dbId) const {
    static const char* const kTypes[] = {"P", "U", "S", "TR"};
    std::vector<SimObject> out;
    for (int32_t j = 0; j < settings_.objects; ++j) {
        SimObject o;
        // Object 2 of database 4 has id 304. Ids rise with j, which gives the "order by id" of the
        // batches without sorting, and databases do not share ids while there are at most 100 of
        // them.
        o.id = 100 * (j + 1) + dbId;
        o.type = kTypes[j % 4];
        o.owner = j % 3 == 2 ? "alice" : "dbo";
        const std::string tag = std::to_string(dbId) + "_" + std::to_string(j);
        if (o.type == "P") {
            o.name = "proc_" + tag;
            // Each element becomes a row of its own in the forms that ask for text.
            o.text = {"create procedure proc_" + tag + " as ", "select count(*) from table_" + tag + " ",
                      "return"};
            // Procedures sit at j = 0, 4, 8, 12, so every second one has a class. The others keep
            // it empty, which is answered as null.
            if (j % 8 == 0) o.execClass = "EC1";
        } else if (o.type == "TR") {
            o.name = "trig_" + tag;
            o.text = {"create trigger trig_" + tag + " on table_" + tag + " for insert as ", "print \"new\""};
        } else if (o.type == "S") {
            // No database id in the name, so each database has the same system objects. Neither
            // these nor tables get text.
            o.name = "sysobj_" + std::to_string(j);
        } else {
            o.name = "table_" + tag;
        }
        out.push_back(std::move(o));
    }
    return out;
}

// These two repeat instead of adding up: grabs every 3 steps, waits every 4. Cache 1 at step 5
// reads 200 + 20 = 220 grabs and 2 * 1 = 2 waits. Both read step_, so answer calls them under mu_.
int32_t ZarnexCatalog::grabs(int32_t cacheId) const { return 100 * (cacheId + 1) + 10 * (step_ % 3); }
int32_t ZarnexCatalog::waits(int32_t cacheId) const { return (cacheId + 1) * (step_ % 4); }

std::vector<std::string> ZarnexCatalog::memUsageLines() {
    return {"Memory Usage:",
            "                                   Meg.         2K Blks           Bytes",
            " Code size:                      4.2695 Mb,    4476928 bytes",
            " Kernel Structures:              0.8438 Mb,     884736 bytes",
            " Server Structures:              1.5234 Mb,    1597440 bytes",
            " Page Cache:                    20.3125 Mb,   21299200 bytes",
            " Proc Buffers:                   0.0898 Mb,      94208 bytes",
            " Proc Headers:                   2.4414 Mb,    2560000 bytes"};
}

// The result points into databases_ and holds only while that vector is unchanged; null means no
// such name. The comparison is case-sensitive.
const SimDatabase* ZarnexCatalog::findDatabase(const std::string& name) const {
    for (const SimDatabase& d : databases_)
        if (d.name == name) return &d;
    return nullptr;
}

const SimDatabase* ZarnexCatalog::findDatabase(int32_t id) const {
    for (const SimDatabase& d : databases_)
        if (d.id == id) return &d;
    return nullptr;
}

// A null list means all databases. Walking databases_ rather than the list gives rows in id order,
// one for an id named twice and none for an unknown id.
nr::Steps ZarnexCatalog::databasesAnswer(const std::vector<int32_t>* only) const {
    nr::Rows rows;
    rows.columns = {text("vkl_database_name"), integer("dbid")};
    for (const SimDatabase& d : databases_) {
        bool wanted = only == nullptr;
        if (only != nullptr)
            for (int32_t id : *only) wanted = wanted || id == d.id;
        if (wanted) rows.rows.push_back({nr::cellText(d.name), nr::cellInt(d.id)});
    }
    return {nr::Step::rowResult(std::move(rows))};
}

// dbId chooses the objects, while label is merely what the dbid column shows.
nr::Steps ZarnexCatalog::objectsAnswer(int32_t label, int32_t dbId, const std::vector<int32_t>& ids, int form) const {
    nr::Rows rows;
    rows.columns = {integer("dbid"), integer("objid"), text("vkl_owner_name"), text("vkl_obj_name"),
                    text("sysobject_type")};
    // These two conditions must agree with the cells added below, or rows and columns would differ
    // in length.
    if (form >= 1) rows.columns.push_back(text("vkl_stp_line_text"));
    if (form >= 2) rows.columns.push_back(text("vkl_stp_execution_class"));
    // Walks the catalog, not ids, so rows come in id order and a repeated or unknown id does no
    // harm.
    for (const SimObject& o : objectsOf(dbId)) {
        bool wanted = false;
        for (int32_t id : ids) wanted = wanted || id == o.id;
        if (!wanted) continue;
        auto head = [&]() -> nr::RowCells {
            return {nr::cellInt(label), nr::cellInt(o.id), nr::cellText(o.owner), nr::cellText(o.name),
                    nr::cellText(o.type)};
        };
        if (form == 0) {
            rows.rows.push_back(head());
            continue;
        }
        // Joined with syscomments: objects without text drop out, and
        // each line of text is a row of its own.
        for (const std::string& line : o.text) {
            nr::RowCells cells = head();
            cells.push_back(nr::cellText(line));
            // The batch's *= is an outer join: an object without a class keeps its rows and shows
            // null there.
            if (form == 2) cells.push_back(o.execClass.empty() ? nr::cellNull() : nr::cellText(o.execClass));
            rows.rows.push_back(std::move(cells));
        }
    }
    return {nr::Step::rowResult(std::move(rows))};
}

// Returns nothing for a text it does not recognise, but an error answer for a well-formed batch
// that names an unknown database. Once a head matches, a bad remainder ends the search.
std::optional<nr::Steps> ZarnexCatalog::parametrised(const std::string& t) const {
    // All objects of one database.
    if (startsWith(t, 0, kAllObjectsHead)) {
        const std::string tail = kAllObjectsTail;
        const std::size_t head = std::string(kAllObjectsHead).size();
        // The length is checked first, because the unsigned subtractions here and below would wrap
        // for a text too short to hold both head and tail.
        if (t.size() < head + tail.size() || t.compare(t.size() - tail.size(), tail.size(), tail) != 0)
            return std::nullopt;
        const std::string name = t.substr(head, t.size() - head - tail.size());
        const SimDatabase* db = findDatabase(name);
        if (db == nullptr)
            return failure(911, "Attempt to locate entry in sysdatabases for database '" + name +
                                    "' by name failed - no entry found under that name.");
        nr::Rows rows;
        rows.columns = {text(""), text("name"), integer("id"), text("type")};
        // The batch asks for types P, S and U, so triggers are left out.
        for (const SimObject& o : objectsOf(db->id))
            if (o.type != "TR")
                rows.rows.push_back({nr::cellText(o.owner), nr::cellText(o.name), nr::cellInt(o.id),
                                     nr::cellText(o.type)});
        return nr::Steps{nr::Step::rowResult(std::move(rows))};
    }
    // Chosen databases.
    const std::string dbHead = std::string(kDatabasesHead) + " and dbid in ( ";
    const std::string dbTail = " )  order by dbid";
    if (startsWith(t, 0, dbHead)) {
        if (t.size() < dbHead.size() + dbTail.size() ||
            t.compare(t.size() - dbTail.size(), dbTail.size(), dbTail) != 0)
            return std::nullopt;
        std::vector<int32_t> ids;
        // The list must hold at least one well-formed id; otherwise the whole batch counts as
        // unknown.
        if (!parseIds(t.substr(dbHead.size(), t.size() - dbHead.size() - dbTail.size()), ids))
            return std::nullopt;
        return databasesAnswer(&ids);
    }
    // Chosen objects of one database, in one of three forms.
    if (startsWith(t, 0, kObjectsHead)) {
        std::size_t i = std::string(kObjectsHead).size();
        std::size_t j = i;
        while (j < t.size() && t[j] >= '0' && t[j] <= '9') ++j;
        // At least one digit, and at most nine so that the later cast to int32_t keeps the value.
        // kModel starts with the same head but has no digit here, which is one reason answer
        // matches it beforehand.
        if (j == i || j - i > 9) return std::nullopt;
        const long long dbId = std::strtoll(t.substr(i, j - i).c_str(), nullptr, 10);
        for (int form = 2; form >= 0; --form) {
            const ObjectForm& f = kObjectForms[form];
            if (!startsWith(t, j, f.columns)) continue;
            const std::size_t nameAt = j + std::string(f.columns).size();
            // This piece of text is common to all three forms, so the name can be cut out before
            // the rest is compared.
            const std::size_t nameEnd = t.find(".dbo.sysobjects o", nameAt);
            if (nameEnd == std::string::npos) return std::nullopt;
            const std::string name = t.substr(nameAt, nameEnd - nameAt);
            // For the name master, form 1 expects ".dbo.sysobjects o, master.dbo.syscomments c
            // where ...", so a batch that mixes databases is refused.
            const std::string fromList = replaceAll(f.fromList, '@', name);
            if (!startsWith(t, nameEnd, fromList)) return std::nullopt;
            const std::string tail = f.tail;
            const std::size_t idsAt = nameEnd + fromList.size();
            // The tail is compared from the end of the text; what lies between idsAt and the tail
            // must then be the id list and nothing else.
            if (t.size() < idsAt + tail.size() || t.compare(t.size() - tail.size(), tail.size(), tail) != 0)
                return std::nullopt;
            std::vector<int32_t> ids;
            if (!parseIds(t.substr(idsAt, t.size() - idsAt - tail.size()), ids)) return std::nullopt;
            const SimDatabase* db = findDatabase(name);
            if (db == nullptr)
                return failure(911, "Attempt to locate entry in sysdatabases for database '" + name +
                                        "' by name failed - no entry found under that name.");
            // The database id the batch names only labels its rows.
            return objectsAnswer(static_cast<int32_t>(dbId), db->id, ids, form);
        }
    }
    return std::nullopt;
}

// A batch is known only if its whole text fits. Nothing is returned for an unknown one, so the
// caller can tell it from a batch answered with an error.
std::optional<nr::Steps> ZarnexCatalog::answer(CatalogSession& session, const std::string& t) {
    if (t == kClock) {
        // Before the lock below, because advance takes the same mutex and std::mutex cannot be
        // locked twice by one thread. Each clock batch therefore reports a time after its own
        // step.
        advance();
        std::lock_guard<std::mutex> lock(mu_);
        return nr::Steps{nr::Step::rowResult({nr::column("", NR_TYPE_DATETIME)}, {{nr::cellDateTime(now())}})};
    }
    // Held to the end of the call, parametrised included, so one answer shows a single step.
    // Nothing called from here on may lock mu_ again, which rules out liveProcesses.
    std::lock_guard<std::mutex> lock(mu_);
    if (t == kCursor) {
        // A second declaration fails until kCacheNames has used up the cursor.
        if (session.cursorDeclared)
            return failure(559, "Cursor 'cache_names' was already declared at nesting level '0'.");
        session.cursorDeclared = true;
        return nr::Steps{nr::Step::bareResult(NR_RES_SUCCEED)};
    }
    if (t == kCacheNames) {
        // Tested before the cursor: a second run right after a successful one finds both the table
        // present and the cursor gone, and reports the table.
        if (session.orderedMapping)
            return failure(2714, "There is already an object named '#ordered_mapping' in the database.");
        if (!session.cursorDeclared)
            return failure(557, "The cursor 'cache_names' cannot be used as it could not be found.");
        // The batch deallocates the cursor and keeps #ordered_mapping.
        session.cursorDeclared = false;
        session.orderedMapping = true;
        nr::Rows rows;
        rows.columns = {text("cache_name"), integer("cache_id"), integer("cache_size")};
        // Ids run from 0 and sizes grow with them: cache 2 has 8192 * 3 = 24576.
        for (int32_t c = 0; c < settings_.caches; ++c)
            rows.rows.push_back({nr::cellText(c == 0 ? "default data cache" : "cache_" + std::to_string(c)),
                                 nr::cellInt(c), nr::cellInt(8192 * (c + 1))});
        return nr::Steps{nr::Step::rowResult(std::move(rows))};
    }
    // Leaves no trace in the session, so a sample does not depend on it.
    if (t == kSpinlockOn) return nr::Steps{nr::Step::bareResult(NR_RES_SUCCEED)};
    if (t == kSpinlockSample) {
        if (!session.orderedMapping)
            return failure(208, "#ordered_mapping not found. Specify owner.objectname or use sp_help to check "
                                "whether the object exists (sp_help may produce lots of output).");
        nr::Rows rows;
        rows.columns = {integer("cache_id"), integer("grabs"), integer("waits")};
        // The same ids as in the cache names answer, so counts can be matched to names by
        // cache_id.
        for (int32_t c = 0; c < settings_.caches; ++c)
            rows.rows.push_back({nr::cellInt(c), nr::cellInt(grabs(c)), nr::cellInt(waits(c))});
        return nr::Steps{nr::Step::rowResult(std::move(rows))};
    }
    if (t == std::string(kDatabasesHead) + " order by dbid") return databasesAnswer(nullptr);
    if (t == kModel) {
        nr::Rows rows;
        rows.columns = {integer("dbid"), integer("objid"), text("vkl_owner_name"), text("vkl_obj_name"),
                        text("sysobject_type")};
        // Without a model database the answer still has its columns, just no rows.
        if (const SimDatabase* model = findDatabase(std::string("model")))
            for (const SimObject& o : objectsOf(model->id))
                if (o.type != "TR")
                    rows.rows.push_back({nr::cellInt(model->id), nr::cellInt(o.id), nr::cellText(o.owner),
                                         nr::cellText(o.name), nr::cellText(o.type)});
        return nr::Steps{nr::Step::rowResult(std::move(rows))};
    }
    if (t == kDevices) {
        nr::Rows rows;
        rows.columns = {text("vkl_device_name"), integer("id")};
        for (int32_t d = 0; d < settings_.devices; ++d) {
            // Goes through the low address as the batch does. The product needs 64 bits, since
            // device 128 already reaches 2147483648, one past the int32_t limit.
            const int64_t low = static_cast<int64_t>(d) * kDeviceUnit;
            rows.rows.push_back({nr::cellText(d == 0 ? "master" : "datadev" + std::to_string(d)),
                                 nr::cellInt(static_cast<int32_t>(low / kDeviceUnit))});
        }
        return nr::Steps{nr::Step::rowResult(std::move(rows))};
    }
    if (t == kEngines) {
        nr::Rows rows;
        rows.columns = {integer("engine")};
        // Engine numbers run from 0, like those of the summaries' engine rows.
        for (int32_t e = 0; e < settings_.engines; ++e) rows.rows.push_back({nr::cellInt(e)});
        return nr::Steps{nr::Step::rowResult(std::move(rows))};
    }
    if (t == kMemUsage) {
        const std::string done =
            "DBCC execution completed. If DBCC printed error messages, contact a user with System "
            "Administrator (SA) role.";
        // The completion message is sent twice, before and after the report, as the batch holds
        // two dbcc commands.
        nr::Steps steps{nr::Step::serverMsg(2528, kInfoSeverity, done)};
        for (const std::string& line : memUsageLines()) steps.push_back(nr::Step::serverMsg(0, kInfoSeverity, line));
        steps.push_back(nr::Step::serverMsg(2528, kInfoSeverity, done));
        steps.push_back(nr::Step::bareResult(NR_RES_SUCCEED));
        return steps;
    }
    for (const Config& c : kConfigs) {
        if (t != c.text) continue;
        nr::Rows rows;
        rows.columns = {text("Parameter Name"), integer("Default"), integer("Memory Used"), integer("Config Value"),
                        text("Run Value")};
        // One value fills the default, configured and running columns, the last of them as text.
        rows.rows.push_back({nr::cellText(c.name), nr::cellInt(c.value), nr::cellInt(0), nr::cellInt(c.value),
                             nr::cellText(std::to_string(c.value))});
        return nr::Steps{nr::Step::rowResult(std::move(rows))};
    }
    if (t == kProcesses) {
        nr::Rows rows;
        rows.columns = {integer("pid"), integer("kpid"), text("loginname"), text("program_name"), text("hostname")};
        // Walks the slots itself because liveProcesses would lock mu_ again. Slot order already
        // gives the order by spid, and a slot has one process at a time, so kpid never has to
        // decide.
        for (std::size_t k = 0; k < live_.size(); ++k) {
            if (!live_[k]) continue;
            const SimProcess p = processAt(static_cast<int32_t>(k), generation_[k]);
            rows.rows.push_back({nr::cellInt(p.spid), nr::cellInt(p.kpid), nr::cellText(p.login),
                                 nr::cellText(p.program), nr::cellText(p.host)});
        }
        return nr::Steps{nr::Step::rowResult(std::move(rows))};
    }
    if (t == kApplications) {
        nr::Rows rows;
        rows.columns = {text("program_name"), text("vkl_appexeclass_nulluser"), integer("vkl_appexeclass_numusers")};
        // The constructor lists the programs alphabetically, which is the order the batch asks
        // for; nothing sorts them here.
        for (const SimApplication& a : applications_)
            rows.rows.push_back({nr::cellText(a.name), nr::cellText(a.execClass), nr::cellInt(a.loginBindings)});
        return nr::Steps{nr::Step::rowResult(std::move(rows))};
    }
    // Tried last, still under the lock; an empty result passes through to the caller.
    return parametrised(t);
}

}  // namespace sim
