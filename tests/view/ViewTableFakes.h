// Stand-ins for a refresh's surroundings: a catalog with hand-filled
// tables and a server control whose command handlers hold hand-built
// result tables.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "src/access/OVCommandHandler.h"
#include "src/access/ServerControl.h"
#include "src/core/DataItemIds.h"
#include "src/view/ViewCatalog.h"
#include "src/view/ViewTable.h"
#include "tests/view/ViewTableSupport.h"

namespace vt {

// The spid and kpid together identify a process; the other two fields become its login name and
// application name in the catalog.
struct Process {
    int32_t spid;
    int32_t kpid;
    std::string login;
    std::string app;
};

// Holds real view tables for processes, databases and objects, and answers lookups from plain maps
// instead of a server. Tests set the public fields directly and read the load counters to see how
// often a view came back for more. The table getters hand out plain pointers; the catalog keeps
// ownership.
class FakeCatalog : public ViewCatalog {
public:
    explicit FakeCatalog(Error* error)
    {
        // Connect time appears twice, as statistics 1 and 2. SetProcesses and ExportProcessTable
        // therefore both list that column twice, in this same order.
        processes = Table(error, {{DI_SPID, 1, 1, 3}, {DI_KPID, 1, 1, 3}, {DI_LOGIN_NAME, 1, 1, 3},
                                  {DI_CONNECT_TIME, 1, 1, 3}, {DI_CONNECT_TIME, 2, 1, 3},
                                  {DI_CUR_APP_NAME, 1, 1, 3}, {DI_HOST_NAME, 1, 1, 3}});
        databases = Table(error, {{DI_DB_ID, 1, 1, 2}, {DI_DB_NAME, 1, 1, 2}});
        objects = Table(error, {{DI_DB_ID, 1, 1, 2}, {DI_OBJ_ID, 1, 1, 2}, {DI_OWNER_NAME, 1, 1, 2},
                                {DI_OBJ_NAME, 1, 1, 2}, {DI_OBJ_TYPE, 1, 1, 2}, {DI_STP_LINE_TEXT, 1, 1, 2}});
    }

    // The processes, in (spid, kpid) order.
    void SetProcesses(const std::vector<Process>& list)
    {
        std::vector<std::vector<Cell>> rows;
        // Connect times and host name are the same for every process: 100, 100 and "h". Tests
        // compare against these fixed values.
        for (const Process& p : list) rows.push_back({p.spid, p.kpid, p.login, 100, 100, p.app, std::string("h")});
        auto r = Result({Col(DI_SPID), Col(DI_KPID), Col(DI_LOGIN_NAME), Col(DI_CONNECT_TIME), Col(DI_CONNECT_TIME),
                         Col(DI_CUR_APP_NAME), Col(DI_HOST_NAME)},
                        rows, {OV_ITEM_LONG, OV_ITEM_LONG, OV_ITEM_STRING, OV_ITEM_LONG, OV_ITEM_LONG, OV_ITEM_STRING,
                               OV_ITEM_STRING});
        // A fatal assertion leaves only this function, not the test that called it, and it
        // compiles only because the function returns void.
        ASSERT_EQ(processes->InsertCRT(r.get()), 0);
    }
    void AddDatabase(int32_t id, const std::string& name)
    {
        // Only queues the name; the database table sees it at the next LoadDatabasesNow. A
        // repeated id replaces the queued name.
        pendingDbs[id] = name;
    }
    void LoadDatabasesNow()
    {
        // The queue is not emptied, so each load passes the whole set gathered so far. The map
        // yields it in ascending id order.
        std::vector<std::vector<Cell>> rows;
        for (const auto& [id, name] : pendingDbs) rows.push_back({id, name});
        auto r = Result({Col(DI_DB_ID), Col(DI_DB_NAME)}, rows, {OV_ITEM_LONG, OV_ITEM_STRING});
        ASSERT_EQ(databases->InsertCRT(r.get()), 0);
    }
    // Objects the server knows; loaded into the catalog when asked for.
    std::map<std::pair<int32_t, int32_t>, std::string> serverObjects;
    // Databases that the next load puts into the table, whether a test queued them or a lookup
    // found them.
    std::map<int32_t, std::string> pendingDbs;
    // Databases that are found only when asked for by id; LoadDbDataForList moves the matches into
    // the queue.
    std::map<int32_t, std::string> serverDbs;
    // Counts calls, not rows, and goes up even when none of the ids is known.
    int dbLoads = 0;
    int objLoads = 0;
    std::vector<int32_t> engines{0, 1};
    double interval = 10;
    double elapsed = 100;
    VKL_DATETIME serverTime{0, 0};

    ViewTable* GetPtrProcessTable() override { return processes.get(); }
    ViewTable* GetPtrApplicationTable() override { return nullptr; }
    ViewTable* GetPtrDatabaseTable() override { return databases.get(); }
    ViewTable* GetPtrDbObjTable() override { return objects.get(); }
    ViewTable* GetPtrDataCacheTable() override { return nullptr; }
    int32_t ExportProcessTable(std::unique_ptr<VKLTable>* out) override
    {
        // Builds a fresh table on each call and gives it to the caller. Keys and application use
        // the server's column names "pid", "kpid" and "program_name", while the remaining columns
        // keep their item names.
        std::vector<std::vector<Cell>> rows;
        for (uint32_t r = 0; r < processes->GetNumRows(); ++r)
            rows.push_back({LongAt(*processes, DI_SPID, r), LongAt(*processes, DI_KPID, r),
                            TextAt(*processes, DI_LOGIN_NAME, r), 100, 100, TextAt(*processes, DI_CUR_APP_NAME, r),
                            std::string("h")});
        *out = Result({"pid", "kpid", Col(DI_LOGIN_NAME), Col(DI_CONNECT_TIME), Col(DI_CONNECT_TIME), "program_name",
                       Col(DI_HOST_NAME)},
                      rows, {OV_ITEM_LONG, OV_ITEM_LONG, OV_ITEM_STRING, OV_ITEM_LONG, OV_ITEM_LONG, OV_ITEM_STRING,
                             OV_ITEM_STRING});
        return 0;
    }
    int32_t FillDataItemWithValues(DataItem* item) override
    {
        // Emptying the lists first keeps a second call from doubling the values.
        item->DeleteContentsOfItemLists();
        if (item->GetName() == DI_ENGINE_NUM) {
            // Engine numbers go in as long items and the lock states below as int items; each list
            // takes ownership of what is inserted.
            for (int32_t e : engines) item->GetPtrItemList(0)->Insert(std::make_unique<OVLongItem>(e, nullptr));
            return 0;
        }
        if (item->GetName() == DI_LOCK_STATUS) {
            for (int s = 1; s <= 4; ++s) item->GetPtrItemList(0)->Insert(std::make_unique<OVIntItem>(s, nullptr));
            return 0;
        }
        // Any other item is reported as a failure, so a view whose rows need another value list
        // cannot be filled from this catalog.
        return 1;
    }
    int32_t LoadDbDataForList(const std::vector<int32_t>& ids) override
    {
        ++dbLoads;
        // Unknown ids are skipped and the call still succeeds. The view has to notice by itself
        // that a name is missing.
        for (int32_t id : ids)
            if (serverDbs.count(id) != 0) pendingDbs[id] = serverDbs[id];
        LoadDatabasesNow();
        return 0;
    }
    int32_t UpdateDbObjTable(const std::vector<std::pair<int32_t, int32_t>>& list, int32_t) override
    {
        ++objLoads;
        std::vector<std::vector<Cell>> rows;
        // Only objects found in serverObjects produce a row, so an unknown key leaves the object
        // table without an entry. Found ones get owner "dbo" and type 1.
        for (const auto& key : list) {
            auto it = serverObjects.find(key);
            if (it != serverObjects.end())
                rows.push_back({key.first, key.second, std::string("dbo"), it->second, Enum{1}, std::string("")});
        }
        auto r = Result({Col(DI_DB_ID), Col(DI_OBJ_ID), Col(DI_OWNER_NAME), Col(DI_OBJ_NAME), Col(DI_OBJ_TYPE),
                         Col(DI_STP_LINE_TEXT)},
                        rows,
                        {OV_ITEM_LONG, OV_ITEM_LONG, OV_ITEM_STRING, OV_ITEM_STRING, OV_ITEM_INT, OV_ITEM_STRING});
        // Merging keeps the objects from earlier calls, and its return code becomes the result of
        // the lookup.
        return objects->MergeDbObjCRT(r.get());
    }
    uint32_t GetNumEngines() override { return static_cast<uint32_t>(engines.size()); }
    uint32_t GetNumDevices() override { return 0; }
    const char* GetDeviceName(uint32_t) override { return nullptr; }
    double GetInterval() override { return interval; }
    double GetElapsedTime() override { return elapsed; }
    VKL_DATETIME GetServerTime() override { return serverTime; }

    std::unique_ptr<ViewTable> processes;
    std::unique_ptr<ViewTable> databases;
    std::unique_ptr<ViewTable> objects;
};

// A server control that never connects; its handlers hold what a test
// puts there.
class FakeServerControl : public ServerControl {
public:
    explicit FakeServerControl(Error* error)
        : ServerControl(VKL_SERVER_MODE_LIVE, "", "", "", "", "", error, 0, 0),
          summary_(error),
          snapshot_(error),
          playback_(error)
    {
    }
    // Three pairs of server and command type have a handler; any other pair yields null. The
    // pointers refer to members, so they are valid only as long as this object.
    OVCommandHandler* GetServerCmdHandler(int serverType, int commandType) override
    {
        if (serverType == VKL_SERVER_T_VKR && commandType == VKL_COMMAND_T_SUMMARY) return &summary_;
        if (serverType == VKL_SERVER_T_ZN && commandType == VKL_COMMAND_T_SNAPSHOT) return &snapshot_;
        if (serverType == VKL_SERVER_T_CV && commandType == VKL_COMMAND_T_SNAPSHOT) return &playback_;
        return nullptr;
    }
    void Summaries(std::vector<std::unique_ptr<VKLTable>> tables)
    {
        // Earlier tables are dropped first, so each call stands for one complete new answer. The
        // handler owns the tables afterwards, and they stay there for repeated loads.
        summary_.DestroyTables();
        for (auto& t : tables) summary_.AddTable(std::move(t));
    }
    void Snapshot(std::vector<std::unique_ptr<VKLTable>> tables, std::vector<int> viewIds)
    {
        snapshot_.DestroyTables();
        for (auto& t : tables) snapshot_.AddTable(std::move(t));
        for (int id : viewIds) snapshot_.GetViewIds().Insert(std::make_unique<int>(id));
    }

    void Playback(std::vector<std::unique_ptr<VKLTable>> tables)
    {
        playback_.DestroyTables();
        for (auto& t : tables) playback_.AddTable(std::move(t));
    }
    uint32_t PlaybackTables() const { return playback_.GetTableCount(); }

private:
    OVCommandHandler summary_;
    OVCommandHandler snapshot_;
    OVCommandHandler playback_;
};

}  // namespace vt
