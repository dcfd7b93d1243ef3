// The combination rules of the newest server versions in full; the older
// versions as the items they lack and the rows they take differently.
#include "src/view/ExprRulesData.h"

#include "src/core/DataItemIds.h"

namespace exprrules {
namespace {

// ---- newest rule set: classes ----------------------------------------------

// Key-list order: the order in which an item's required keys are stored.
constexpr int32_t kKeys[] = {
    DI_SPID, DI_DATA_CACHE_ID, DI_DB_ID, DI_OBJ_ID, DI_ACT_STP_DB_ID, DI_ACT_STP_ID,
    DI_STP_STMT_NUM, DI_STP_LINE_NUM, DI_DEV_NAME, DI_LOCK_TYPE, DI_LOCK_RESULT,
    DI_LOCK_RESULT_SUMMARY, DI_LOCK_STATUS, DI_ENGINE_NUM, DI_PAGE_NUM, DI_PROC_STATE,
    DI_APPLICATION_NAME,
};

// Each of these 14 items must also stand in one row of kNameKeys, which gives the keys it is
// looked up by.
constexpr int32_t kNames[] = {
    DI_KPID, DI_LOGIN_NAME, DI_CUR_APP_NAME, DI_DB_NAME, DI_DATA_CACHE_NAME, DI_OWNER_NAME,
    DI_OBJ_NAME, DI_OBJ_TYPE, DI_ACT_STP_DB_NAME, DI_ACT_STP_OWNER_NAME, DI_ACT_STP_NAME,
    DI_CUR_STMT_ACT_STP_DB_NAME, DI_CUR_STMT_ACT_STP_NAME, DI_CUR_STMT_ACT_STP_OWNER_NAME,
};

// None of these items has a row in kResultKeys or kNameKeys: they take no part in the key rules.
// An item that gains a key has to move to the result items.
constexpr int32_t kSystemLevel[] = {
    DI_CUR_STMT_BATCH_TEXT_ENABLED, DI_DEADLOCK_CNT, DI_LOCK_HIT_PCT, DI_LOG_CONTENTION_PCT,
    DI_MEM_CODE_SIZE, DI_MEM_KERNEL_STRUCT_SIZE, DI_MEM_PAGE_CACHE_SIZE, DI_MEM_PROC_BUFFER,
    DI_MEM_PROC_HEADER, DI_MEM_SERVER_STRUCT_SIZE, DI_MOST_ACT_DEV_IO, DI_MOST_ACT_DEV_NAME,
    DI_NET_BYTE_IO, DI_NET_BYTES_RCVD, DI_NET_BYTES_SENT, DI_NET_DEFAULT_PKT_SIZE,
    DI_NET_MAX_PKT_SIZE, DI_NET_PKT_SIZE_RCVD, DI_NET_PKT_SIZE_SENT, DI_NET_PKTS_RCVD,
    DI_NET_PKTS_SENT, DI_NUM_ENGINES, DI_TIMESTAMP, DI_TIMESTAMP_DATIM, DI_ELAPSED_TIME,
    DI_ZARNEX_SERVER_NAME, DI_ZARNEX_SERVER_VERSION, DI_STP_HIT_PCT, DI_STP_LOGICAL_READ,
    DI_STP_PHYSICAL_READ, DI_THREAD_EXCEEDED_MAX, DI_THREAD_EXCEEDED_MAX_PCT,
    DI_THREAD_MAX_USED, DI_XACT, DI_XACT_DELETE, DI_XACT_DELETE_DEFERRED,
    DI_XACT_DELETE_DIRECT, DI_XACT_INSERT, DI_XACT_INSERT_CLUSTERED, DI_XACT_INSERT_HEAP,
    DI_XACT_SELECT, DI_XACT_UPDATE, DI_XACT_UPDATE_DEFERRED, DI_XACT_UPDATE_DIRECT,
    DI_XACT_UPDATE_EXPENSIVE, DI_XACT_UPDATE_IN_PLACE, DI_XACT_UPDATE_NOT_IN_PLACE,
};

// ---- newest rule set: result items and their keys ---------------------------

constexpr int32_t kAppExecClass[] = {DI_APP_EXECUTION_CLASS};
// From here on, each array groups result items that share the same required and allowed keys, so
// one rule row serves the whole group. An item whose keys change must move to another group.
constexpr int32_t kBlocking[] = {DI_BLOCKING_SPID, DI_DEMAND_LOCK, DI_LOCKS_BEING_BLOCKED_CNT,
                                 DI_TIME_WAITED_ON_LOCK};
// Everything here is asked per DI_SPID and takes no further key. The 11.0 set removes all but
// DI_CONNECT_TIME, DI_CUR_ENGINE, DI_CUR_PROC_STATE and DI_HOST_NAME.
constexpr int32_t kCurStmt[] = {
    DI_CONNECT_TIME, DI_CUR_ENGINE, DI_CUR_EXECUTION_CLASS, DI_CUR_PROC_STATE, DI_HOST_NAME,
    DI_CUR_STMT_ACT_STP_DB_ID, DI_CUR_STMT_ACT_STP_ID, DI_CUR_STMT_ACT_STP_TEXT,
    DI_CUR_STMT_BATCH_ID, DI_CUR_STMT_BATCH_TEXT, DI_CUR_STMT_CONTEXT_ID, DI_CUR_STMT_CPU_TIME,
    DI_CUR_STMT_ELAPSED_TIME, DI_CUR_STMT_LINE_NUM, DI_CUR_STMT_LOCKS_GRANTED_IMMED,
    DI_CUR_STMT_LOCKS_GRANTED_WAITED, DI_CUR_STMT_LOCKS_NOT_GRANTED, DI_CUR_STMT_NUM,
    DI_CUR_STMT_PAGE_IO, DI_CUR_STMT_PAGE_LOGICAL_READ, DI_CUR_STMT_PAGE_PHYSICAL_READ,
    DI_CUR_STMT_PAGE_WRITE, DI_CUR_STMT_QUERY_PLAN_TEXT, DI_CUR_STMT_START_TIME,
    DI_CUR_STMT_TEXT_BYTE_OFFSET,
};
// Kept apart from kCpu because these two can be split by engine alone, while kCpu also takes
// DI_SPID and DI_APPLICATION_NAME.
constexpr int32_t kEngineCpu[] = {DI_CPU_BUSY_PCT, DI_CPU_YIELD};
constexpr int32_t kCpu[] = {DI_CPU_PCT, DI_CPU_TIME};
// These need DI_DATA_CACHE_ID; without that key the combination does not meet their rule.
constexpr int32_t kDataCache[] = {
    DI_DATA_CACHE_CONTENTION, DI_DATA_CACHE_EFFICIENCY, DI_DATA_CACHE_HIT,
    DI_DATA_CACHE_HIT_PCT, DI_DATA_CACHE_LARGE_IO_DENIED, DI_DATA_CACHE_LARGE_IO_PERFORMED,
    DI_DATA_CACHE_LARGE_IO_REQUESTED, DI_DATA_CACHE_MISS, DI_DATA_CACHE_PREFETCH_EFFICIENCY,
    DI_DATA_CACHE_REF_AND_REUSE, DI_DATA_CACHE_REUSE, DI_DATA_CACHE_SIZE,
};
// The one data cache result for which DI_DATA_CACHE_ID is optional, hence its own group.
constexpr int32_t kDataCacheDirty[] = {DI_DATA_CACHE_REUSE_DIRTY};
// The device name is optional, so these can be asked with or without a split by device.
constexpr int32_t kDevice[] = {DI_DEV_HIT, DI_DEV_HIT_PCT, DI_DEV_IO,
                               DI_DEV_MISS, DI_DEV_READ, DI_DEV_WRITE};
// The percentage stands with the three counts it is computed from, so all four take the same keys.
// The 11.0 set drops the whole group.
constexpr int32_t kLockCounts[] = {DI_LOCK_CONTENTION_PCT, DI_LOCKS_GRANTED_IMMED,
                                   DI_LOCKS_GRANTED_WAITED, DI_LOCKS_NOT_GRANTED};
constexpr int32_t kLockCnt[] = {DI_LOCK_CNT};
// Unlike kLockCnt, which has optional keys only, this count requires DI_LOCK_STATUS.
constexpr int32_t kLockStatusCnt[] = {DI_LOCK_STATUS_CNT};
constexpr int32_t kLockWait[] = {DI_LOCK_WAIT_TIME};
constexpr int32_t kNumProcesses[] = {DI_NUM_PROCESSES};
// Apart from kPage because DI_APPLICATION_NAME is not among its allowed keys.
constexpr int32_t kPageHit[] = {DI_PAGE_HIT_PCT};
// The 4.9 set removes the two index items and gives the other four a narrower row of their own.
constexpr int32_t kPage[] = {DI_PAGE_INDEX_LOGICAL_READ, DI_PAGE_INDEX_PHYSICAL_READ,
                             DI_PAGE_LOGICAL_READ,       DI_PAGE_IO,
                             DI_PAGE_PHYSICAL_READ,      DI_PAGE_WRITE};
constexpr int32_t kProcStateCnt[] = {DI_PROC_STATE_CNT};
// Differs from kStpInfo in the optional keys: these can be split further by DI_SPID, statement
// number and line number, whereas kStpInfo takes nothing beyond the procedure's two ids.
constexpr int32_t kStpTimes[] = {DI_STP_CPU_TIME, DI_STP_ELAPSED_TIME, DI_STP_NUM_TIMES_EXECUTED};
constexpr int32_t kStpInfo[] = {DI_STP_EXECUTION_CLASS, DI_STP_LINE_TEXT};

// In a rule row this means no required keys or no optional ones, depending on its place; in the
// newest rule set it also says that nothing is removed.
constexpr std::span<const int32_t> kEmpty{};

constexpr int32_t kAppName[] = {DI_APPLICATION_NAME};
constexpr int32_t kSpid[] = {DI_SPID};
// All four are needed together for every item of kBlocking. DI_LOCK_STATUS is gone in the 4.9 set,
// so DI_DEMAND_LOCK, the one item of the group left there, needs an override.
constexpr int32_t kBlockingRequired[] = {DI_SPID, DI_DB_ID, DI_OBJ_ID, DI_LOCK_STATUS};
// DI_PAGE_NUM is optional here but required by the 4.9 row for DI_DEMAND_LOCK.
constexpr int32_t kBlockingAllowed[] = {DI_LOCK_TYPE, DI_PAGE_NUM};
constexpr int32_t kEngine[] = {DI_ENGINE_NUM};
constexpr int32_t kCpuAllowed[] = {DI_SPID, DI_ENGINE_NUM, DI_APPLICATION_NAME};
constexpr int32_t kCacheId[] = {DI_DATA_CACHE_ID};
constexpr int32_t kDevName[] = {DI_DEV_NAME};
// There is no DI_ENGINE_NUM here, unlike in the page lists below.
constexpr int32_t kLockCountsAllowed[] = {DI_SPID,          DI_DB_ID,      DI_OBJ_ID,
                                          DI_ACT_STP_DB_ID, DI_ACT_STP_ID, DI_APPLICATION_NAME};
constexpr int32_t kLockCntAllowed[] = {DI_SPID, DI_LOCK_TYPE, DI_LOCK_RESULT,
                                       DI_LOCK_RESULT_SUMMARY};
constexpr int32_t kLockStatus[] = {DI_LOCK_STATUS};
// The list of the lock counts without the two procedure ids.
constexpr int32_t kLockWaitAllowed[] = {DI_SPID, DI_DB_ID, DI_OBJ_ID, DI_APPLICATION_NAME};
constexpr int32_t kPageHitAllowed[] = {DI_SPID,          DI_DB_ID,      DI_OBJ_ID,
                                       DI_ACT_STP_DB_ID, DI_ACT_STP_ID, DI_ENGINE_NUM};
// The keys of kPageHitAllowed plus DI_APPLICATION_NAME; a key added for page reads in general
// belongs in both lists.
constexpr int32_t kPageAllowed[] = {DI_SPID,       DI_DB_ID,      DI_OBJ_ID,          DI_ACT_STP_DB_ID,
                                    DI_ACT_STP_ID, DI_ENGINE_NUM, DI_APPLICATION_NAME};
constexpr int32_t kProcState[] = {DI_PROC_STATE};
// A procedure is named by its database and its own id together. The pair serves both the result
// rows and the procedure's name items.
constexpr int32_t kStp[] = {DI_ACT_STP_DB_ID, DI_ACT_STP_ID};
constexpr int32_t kStpAllowed[] = {DI_SPID, DI_STP_STMT_NUM, DI_STP_LINE_NUM};

// Each row reads: items, required keys, optional keys. For example, DI_DB_ID with DI_DEV_READ fits
// no place in that item's row, as its single optional key is DI_DEV_NAME. The 18 rows cover the 74
// entries of kResults, so a new result item goes into both tables.
constexpr KeyRule kResultKeys[] = {
    {kAppExecClass, kAppName, kEmpty},
    {kBlocking, kBlockingRequired, kBlockingAllowed},
    {kCurStmt, kSpid, kEmpty},
    {kEngineCpu, kEmpty, kEngine},
    {kCpu, kEmpty, kCpuAllowed},
    {kDataCache, kCacheId, kEmpty},
    {kDataCacheDirty, kEmpty, kCacheId},
    {kDevice, kEmpty, kDevName},
    {kLockCounts, kEmpty, kLockCountsAllowed},
    {kLockCnt, kEmpty, kLockCntAllowed},
    {kLockStatusCnt, kLockStatus, kEmpty},
    {kLockWait, kEmpty, kLockWaitAllowed},
    {kNumProcesses, kEmpty, kAppName},
    {kPageHit, kEmpty, kPageHitAllowed},
    {kPage, kEmpty, kPageAllowed},
    {kProcStateCnt, kProcState, kEmpty},
    {kStpTimes, kStp, kStpAllowed},
    {kStpInfo, kStp, kEmpty},
};

// The result items in the order of the table above.
constexpr int32_t kResults[] = {
    DI_APP_EXECUTION_CLASS, DI_BLOCKING_SPID, DI_DEMAND_LOCK, DI_LOCKS_BEING_BLOCKED_CNT,
    DI_TIME_WAITED_ON_LOCK, DI_CONNECT_TIME, DI_CUR_ENGINE, DI_CUR_EXECUTION_CLASS,
    DI_CUR_PROC_STATE, DI_HOST_NAME, DI_CUR_STMT_ACT_STP_DB_ID, DI_CUR_STMT_ACT_STP_ID,
    DI_CUR_STMT_ACT_STP_TEXT, DI_CUR_STMT_BATCH_ID, DI_CUR_STMT_BATCH_TEXT,
    DI_CUR_STMT_CONTEXT_ID, DI_CUR_STMT_CPU_TIME, DI_CUR_STMT_ELAPSED_TIME,
    DI_CUR_STMT_LINE_NUM, DI_CUR_STMT_LOCKS_GRANTED_IMMED, DI_CUR_STMT_LOCKS_GRANTED_WAITED,
    DI_CUR_STMT_LOCKS_NOT_GRANTED, DI_CUR_STMT_NUM, DI_CUR_STMT_PAGE_IO,
    DI_CUR_STMT_PAGE_LOGICAL_READ, DI_CUR_STMT_PAGE_PHYSICAL_READ, DI_CUR_STMT_PAGE_WRITE,
    DI_CUR_STMT_QUERY_PLAN_TEXT, DI_CUR_STMT_START_TIME, DI_CUR_STMT_TEXT_BYTE_OFFSET,
    DI_CPU_BUSY_PCT, DI_CPU_YIELD, DI_CPU_PCT, DI_CPU_TIME, DI_DATA_CACHE_CONTENTION,
    DI_DATA_CACHE_EFFICIENCY, DI_DATA_CACHE_HIT, DI_DATA_CACHE_HIT_PCT,
    DI_DATA_CACHE_LARGE_IO_DENIED, DI_DATA_CACHE_LARGE_IO_PERFORMED,
    DI_DATA_CACHE_LARGE_IO_REQUESTED, DI_DATA_CACHE_MISS, DI_DATA_CACHE_PREFETCH_EFFICIENCY,
    DI_DATA_CACHE_REF_AND_REUSE, DI_DATA_CACHE_REUSE, DI_DATA_CACHE_SIZE,
    DI_DATA_CACHE_REUSE_DIRTY, DI_DEV_HIT, DI_DEV_HIT_PCT, DI_DEV_IO, DI_DEV_MISS, DI_DEV_READ,
    DI_DEV_WRITE, DI_LOCK_CONTENTION_PCT, DI_LOCKS_GRANTED_IMMED, DI_LOCKS_GRANTED_WAITED,
    DI_LOCKS_NOT_GRANTED, DI_LOCK_CNT, DI_LOCK_STATUS_CNT, DI_LOCK_WAIT_TIME, DI_NUM_PROCESSES,
    DI_PAGE_HIT_PCT, DI_PAGE_INDEX_LOGICAL_READ, DI_PAGE_INDEX_PHYSICAL_READ,
    DI_PAGE_LOGICAL_READ, DI_PAGE_IO, DI_PAGE_PHYSICAL_READ, DI_PAGE_WRITE, DI_PROC_STATE_CNT,
    DI_STP_CPU_TIME, DI_STP_ELAPSED_TIME, DI_STP_NUM_TIMES_EXECUTED, DI_STP_EXECUTION_CLASS,
    DI_STP_LINE_TEXT,
};

// ---- newest rule set: name items and their keys -----------------------------

constexpr int32_t kSpidNames[] = {DI_KPID,
                                  DI_LOGIN_NAME,
                                  DI_CUR_APP_NAME,
                                  DI_CUR_STMT_ACT_STP_DB_NAME,
                                  DI_CUR_STMT_ACT_STP_NAME,
                                  DI_CUR_STMT_ACT_STP_OWNER_NAME};
constexpr int32_t kDbName[] = {DI_DB_NAME};
constexpr int32_t kDbId[] = {DI_DB_ID};
// Optional beside DI_DB_ID, so DI_DB_NAME can also be shown in rows that are split by object.
constexpr int32_t kObjId[] = {DI_OBJ_ID};
constexpr int32_t kCacheName[] = {DI_DATA_CACHE_NAME};
constexpr int32_t kObjectNames[] = {DI_OWNER_NAME, DI_OBJ_NAME, DI_OBJ_TYPE};
// Object names need both ids, while the database name needs only the first.
constexpr int32_t kDbObj[] = {DI_DB_ID, DI_OBJ_ID};
constexpr int32_t kStpDbName[] = {DI_ACT_STP_DB_NAME};
constexpr int32_t kStpDbId[] = {DI_ACT_STP_DB_ID};
// Plays the same part for DI_ACT_STP_DB_NAME as kObjId does for DI_DB_NAME.
constexpr int32_t kStpId[] = {DI_ACT_STP_ID};
constexpr int32_t kStpNames[] = {DI_ACT_STP_OWNER_NAME, DI_ACT_STP_NAME};

// Same layout as kResultKeys. The six rows hold 6, 1, 1, 3, 1 and 2 items, which makes the 14 of
// kNames.
constexpr KeyRule kNameKeys[] = {
    {kSpidNames, kSpid, kEmpty},     {kDbName, kDbId, kObjId},
    {kCacheName, kCacheId, kEmpty},  {kObjectNames, kDbObj, kEmpty},
    {kStpDbName, kStpDbId, kStpId},  {kStpNames, kStp, kEmpty},
};

// ---- older rule sets ---------------------------------------------------------

constexpr int32_t kRemoved_11_0[] = {
    DI_APP_EXECUTION_CLASS, DI_CUR_EXECUTION_CLASS, DI_CUR_STMT_ACT_STP_DB_ID,
    DI_CUR_STMT_ACT_STP_ID, DI_CUR_STMT_ACT_STP_TEXT, DI_CUR_STMT_BATCH_ID,
    DI_CUR_STMT_BATCH_TEXT, DI_CUR_STMT_CONTEXT_ID, DI_CUR_STMT_CPU_TIME,
    DI_CUR_STMT_ELAPSED_TIME, DI_CUR_STMT_LINE_NUM, DI_CUR_STMT_LOCKS_GRANTED_IMMED,
    DI_CUR_STMT_LOCKS_GRANTED_WAITED, DI_CUR_STMT_LOCKS_NOT_GRANTED, DI_CUR_STMT_NUM,
    DI_CUR_STMT_PAGE_IO, DI_CUR_STMT_PAGE_LOGICAL_READ, DI_CUR_STMT_PAGE_PHYSICAL_READ,
    DI_CUR_STMT_PAGE_WRITE, DI_CUR_STMT_QUERY_PLAN_TEXT, DI_CUR_STMT_START_TIME,
    DI_CUR_STMT_TEXT_BYTE_OFFSET, DI_LOCK_CONTENTION_PCT, DI_LOCK_WAIT_TIME,
    DI_LOCKS_GRANTED_IMMED, DI_LOCKS_GRANTED_WAITED, DI_LOCKS_NOT_GRANTED,
    DI_STP_EXECUTION_CLASS, DI_CUR_STMT_ACT_STP_DB_NAME, DI_CUR_STMT_ACT_STP_NAME,
    DI_CUR_STMT_ACT_STP_OWNER_NAME, DI_CUR_STMT_BATCH_TEXT_ENABLED, DI_THREAD_EXCEEDED_MAX,
    DI_THREAD_EXCEEDED_MAX_PCT, DI_THREAD_MAX_USED,
};
// Made up of 28 result items, 3 names and 4 system-level items, which leaves 46 of the 74 results.
static_assert(std::size(kRemoved_11_0) == 35);

// Counted against the 11.0 set, not the newest one. DI_DATA_CACHE_ID goes together with every item
// whose row mentions it, so no remaining row refers to a key the version lacks.
constexpr int32_t kRemoved_10_0[] = {
    DI_DATA_CACHE_ID, DI_DATA_CACHE_NAME, DI_DATA_CACHE_CONTENTION, DI_DATA_CACHE_EFFICIENCY,
    DI_DATA_CACHE_HIT, DI_DATA_CACHE_HIT_PCT, DI_DATA_CACHE_LARGE_IO_DENIED,
    DI_DATA_CACHE_LARGE_IO_PERFORMED, DI_DATA_CACHE_LARGE_IO_REQUESTED, DI_DATA_CACHE_MISS,
    DI_DATA_CACHE_PREFETCH_EFFICIENCY, DI_DATA_CACHE_REF_AND_REUSE, DI_DATA_CACHE_REUSE,
    DI_DATA_CACHE_REUSE_DIRTY, DI_DATA_CACHE_SIZE, DI_XACT_DELETE_DIRECT,
    DI_XACT_INSERT_CLUSTERED, DI_XACT_INSERT_HEAP, DI_XACT_UPDATE_DEFERRED,
    DI_XACT_UPDATE_EXPENSIVE, DI_XACT_UPDATE_IN_PLACE, DI_XACT_UPDATE_NOT_IN_PLACE,
};
// One key, one name, 13 data cache results and 7 system-level items, which leaves 33 results.
static_assert(std::size(kRemoved_10_0) == 22);

// Lists only what goes beyond the two removals above. DI_LOCK_STATUS is a key, and the items that
// require it go with it, except DI_DEMAND_LOCK, which gets a new row below.
constexpr int32_t kRemoved_4_9[] = {
    DI_LOCK_STATUS, DI_BLOCKING_SPID, DI_LOCK_STATUS_CNT, DI_LOCKS_BEING_BLOCKED_CNT,
    DI_PAGE_INDEX_LOGICAL_READ, DI_PAGE_INDEX_PHYSICAL_READ, DI_STP_CPU_TIME,
    DI_TIME_WAITED_ON_LOCK, DI_LOG_CONTENTION_PCT, DI_NET_DEFAULT_PKT_SIZE, DI_NET_MAX_PKT_SIZE,
    DI_NET_PKT_SIZE_RCVD, DI_NET_PKT_SIZE_SENT, DI_NET_PKTS_RCVD, DI_NET_PKTS_SENT,
    DI_XACT_DELETE_DEFERRED,
};
// One key, 7 results and 8 system-level items, which leaves 26 results.
static_assert(std::size(kRemoved_4_9) == 16);

constexpr int32_t kDemandLock[] = {DI_DEMAND_LOCK};
// Compared with kBlockingRequired, DI_PAGE_NUM takes the place of the removed DI_LOCK_STATUS.
constexpr int32_t kDemandLockRequired_4_9[] = {DI_SPID, DI_DB_ID, DI_OBJ_ID, DI_PAGE_NUM};
constexpr int32_t kLockType[] = {DI_LOCK_TYPE};
// The newest list without DI_DB_ID and DI_OBJ_ID, so the hit rate cannot be split by object here.
constexpr int32_t kPageHitAllowed_4_9[] = {DI_SPID, DI_ACT_STP_DB_ID, DI_ACT_STP_ID,
                                           DI_ENGINE_NUM};
// The items of kPage that remain once kRemoved_4_9 has taken the two index reads.
constexpr int32_t kPage_4_9[] = {DI_PAGE_LOGICAL_READ, DI_PAGE_IO, DI_PAGE_PHYSICAL_READ,
                                 DI_PAGE_WRITE};
// Drops DI_DB_ID and DI_OBJ_ID like the hit rate's list, but keeps DI_APPLICATION_NAME.
constexpr int32_t kPageAllowed_4_9[] = {DI_SPID, DI_ACT_STP_DB_ID, DI_ACT_STP_ID, DI_ENGINE_NUM,
                                        DI_APPLICATION_NAME};

// Rows for six items in all; items not named here have no differing row in this version. The
// layout is that of kResultKeys.
constexpr KeyRule kOverrides_4_9[] = {
    {kDemandLock, kDemandLockRequired_4_9, kLockType},
    {kPageHit, kEmpty, kPageHitAllowed_4_9},
    {kPage_4_9, kEmpty, kPageAllowed_4_9},
};

// Ties the sizes of the newest tables together, so an entry lost or added by accident stops the
// build. After an intended change, these numbers must be changed as well.
static_assert(std::size(kKeys) == 17 && std::size(kNames) == 14 && std::size(kSystemLevel) == 47 &&
              std::size(kResults) == 74);

}  // namespace

// The root of the chain: it has no base, removes nothing and is the one set that carries the full
// tables.
const RuleSetLists kRules_11_1 = {
    "ExprRules_11_1", nullptr, kEmpty, {}, kKeys, kResults, kSystemLevel, kNames,
    kResultKeys,      kNameKeys,
};
// Names the newest set as its base and states only its removals; the empty lists mean that nothing
// else is given here, not that the version has no items.
const RuleSetLists kRules_11_0 = {"ExprRules_11_0", &kRules_11_1, kRemoved_11_0, {}, {}, {},
                                 {},               {},           {},            {}};
// Builds on 11.0, so the 35 items removed there are absent here too without being repeated.
const RuleSetLists kRules_10_0 = {"ExprRules_10_0", &kRules_11_0, kRemoved_10_0, {}, {}, {},
                                 {},               {},           {},            {}};
// The last link, and the only one with overrides. To see whether it has an item, follow the whole
// chain: DI_DATA_CACHE_HIT is missing here because of kRemoved_10_0, although kRemoved_4_9 does
// not list it. A change to a newer set therefore reaches this one as well.
const RuleSetLists kRules_4_9 = {"ExprRules_4_9", &kRules_10_0, kRemoved_4_9, kOverrides_4_9, {}, {},
                                {},              {},           {},           {}};

}  // namespace exprrules
