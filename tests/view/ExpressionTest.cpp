/*
 * Checks the rules that decide which data items may stand together in one view.
 * CheckDataItemCombination picks a rule set by version and answers with the message of the first
 * rule broken, which the tests compare word for word. The validator classes do the same work in
 * two steps, Classify and then Validate. The rules read global tables, which the Rules fixture
 * builds and frees around each of its tests, while the last test runs without them to see the
 * refusals.
 */
#include "src/view/Expression.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/core/Catalog.h"
#include "src/core/DataItemIds.h"

namespace {

class Rules : public ::testing::Test {
protected:
    // Builds the catalog and, through the hooks, the rule maps; here 1 means success. A fatal
    // failure skips the test body, while TearDown still runs.
    void SetUp() override { ASSERT_EQ(InitGlobalTables(&kRuleTableHooks), 1); }
    void TearDown() override { FreeGlobalTables(&kRuleTableHooks); }
};

// How an item is named in a message, up to the closing parenthesis.
std::string Item(const char* name, const char* display)
{
    return std::string(name) + " (" + display;
}

// Gives VKL_NAME_SPID (Process ID with the parenthesis left open, because some messages go on with
// a comma after it and others with a full stop or a line break.
const std::string kSpid = Item("VKL_NAME_SPID", "Process ID");
const std::string kDbId = Item("VKL_NAME_DB_ID", "Database ID");
const std::string kStpDbId = Item("VKL_NAME_ACT_STP_DB_ID", "Procedure Database ID");
const std::string kStpId = Item("VKL_NAME_ACT_STP_ID", "Procedure ID");
const std::string kLockStatus = Item("VKL_NAME_LOCK_STATUS", "Lock Status");
const std::string kPageNum = Item("VKL_NAME_PAGE_NUM", "Page Number");
const std::string kDevName = Item("VKL_NAME_DEV_NAME", "Device Name");
const std::string kCacheId = Item("VKL_NAME_DATA_CACHE_ID", "Cache ID");
const std::string kDbName = Item("VKL_NAME_DB_NAME", "Database Name");
const std::string kLoginName = Item("VKL_NAME_LOGIN_NAME", "Login Name");
const std::string kCpuTime = Item("VKL_NAME_CPU_TIME", "CPU Time");
const std::string kPageIo = Item("VKL_NAME_PAGE_IO", "Page I/O");
const std::string kStpLineText = Item("VKL_NAME_STP_LINE_TEXT", "Procedure Line Text");
const std::string kBlockingSpid = Item("VKL_NAME_BLOCKING_SPID", "Blocking Process ID");
const std::string kDemandLock = Item("VKL_NAME_DEMAND_LOCK", "Demand Lock");
const std::string kNumEngines = Item("VKL_NAME_NUM_ENGINES", "Number of Engines");
const std::string kXact = Item("VKL_NAME_XACT", "Transactions");
const std::string kEngineNum = Item("VKL_NAME_ENGINE_NUM", "Engine Number");

// Rule 2. System-level items do not count as results: SPID with NUM_ENGINES still gets this text.
// One key is named even if there are more, DEV_NAME for the view DEV_NAME, SPID.
std::string KeysNeedResults(const std::string& key)
{
    return "Expression contains a key,\n\t" + key +
           "),\nbut contains no result or name items.\n"
           "At least one result or name item must appear if keys are present.\n";
}
// Rule 3: without results, a name may stand beside a key that belongs to it, so LOGIN_NAME with
// SPID passes while DB_NAME with SPID does not.
std::string NameKeyWithoutResults(const std::string& name, const std::string& key)
{
    return "Expression contains no result items,\nbut contains a name item,\n\t" + name +
           "),\nand a key item\n\t" + key +
           ").\nThis combination is not allowed when result items are absent.";
}
std::string NameRequiresKey(const std::string& name, const std::string& key)
{
    return "Expression contains name item,\n\t" + name + "),\nwhich requires\n\t" + key +
           ")\nto be present. This key was missing.";
}
// Rule 5: the procedure id and its database id belong together, and whichever one is present alone
// asks for the other once a result is there.
std::string KeyResultRequiresKey(const std::string& key, const std::string& result,
                                 const std::string& needed)
{
    return "Expression contains key item,\n\t" + key + "),\nand result item\n\t" + result +
           ").\nThis combination requires the presence\nof the key item,\n\t" + needed +
           ").\nThis key was missing.";
}
// Rule 6, for a pair that is refused, such as CPU_TIME with DB_ID.
std::string ResultKeyAllowed(const std::string& result, const std::string& key)
{
    return "Expression contains result item,\n\t" + result + "),\nand key item\n\t" + key +
           ").\nThis combination is not allowed.";
}
// Rule 7: here a key is missing, where rule 6 objects to one that is present. BLOCKING_SPID with
// SPID, DB_ID and OBJ_ID still asks for LOCK_STATUS.
std::string ResultRequiresKey(const std::string& result, const std::string& key)
{
    return "Expression contains result item,\n\t" + result + "),\nwhich requires\n\t" + key +
           ")\nto be present. This key was missing.";
}
// Rule 8 names the first system-level item and the first key in view order: XACT, SPID, CPU_TIME,
// NUM_ENGINES gives XACT and SPID.
std::string SystemLevelWithKeys(const std::string& system, const std::string& key)
{
    return "Expression contains system-level data,\n\t" + system + "),\nalong with the key,\n\t" +
           key + ").\nKeys can not be combined with system-level data.";
}
const std::string kUnknown = "Domain error. Unknown data item";
const std::string kAppNameWithSpid = "Expression contains both APPLICATION_NAME and SPID.\n";
const std::string kCpuPctNoKeys = "Expression contains CPU_PCT with no keys.\n";

struct Case {
    const char* what;
    // Selects the rule set: 2 gets the 4.9 rules, 4 does not know the cache items, 6 does but not
    // the thread counts, and 8 knows both. For 0, 7 and 12 there is no set, and the combination
    // passes unchecked.
    int32_t version;
    std::vector<int32_t> ids;
    std::string message;  // empty: valid
};

// A row that breaks two rules pins down their order, as it expects the message of the earlier one.
// LOGIN_NAME, ACT_STP_ID, PAGE_IO lacks SPID for the name and ACT_STP_DB_ID for the procedure key;
// the expected text asks for SPID, so rule 4 runs before rule 5. Swapping the two would leave the
// view invalid but change the message.
TEST_F(Rules, EachRuleInItsOrder)
{
    // The order of ids within a row matters where a message names the first key or system-level
    // item. Small changes lead to another rule: SPID with NUM_ENGINES stops at rule 2 for lack of
    // a result, and adding CPU_TIME takes it on to rule 8.
    const Case cases[] = {
        // valid combinations
        {"empty", 8, {}, ""},
        {"device list", 8, {DI_DEV_NAME}, ""},
        {"name with its key", 8, {DI_SPID, DI_LOGIN_NAME}, ""},
        {"name, key, result", 10, {DI_LOGIN_NAME, DI_CPU_TIME, DI_SPID}, ""},
        {"procedure keys", 8, {DI_ACT_STP_ID, DI_ACT_STP_DB_ID, DI_PAGE_IO}, ""},
        {"system-level alone", 8, {DI_NUM_ENGINES}, ""},
        {"system-level together", 8, {DI_XACT, DI_NUM_ENGINES}, ""},
        {"cpu percent by engine", 8, {DI_CPU_PCT, DI_ENGINE_NUM}, ""},
        {"blocking with all its keys", 8,
         {DI_BLOCKING_SPID, DI_SPID, DI_DB_ID, DI_OBJ_ID, DI_LOCK_STATUS, DI_PAGE_NUM}, ""},
        {"thread counts from 11.1", 8, {DI_THREAD_MAX_USED}, ""},
        {"page i/o by database before 11.0", 4, {DI_PAGE_IO, DI_DB_ID}, ""},
        {"cache size by cache from 11.0", 6, {DI_DATA_CACHE_SIZE, DI_DATA_CACHE_ID}, ""},
        {"demand lock in 4.9", 2, {DI_DEMAND_LOCK, DI_SPID, DI_DB_ID, DI_OBJ_ID, DI_PAGE_NUM}, ""},
        // rule 1
        {"id outside every class", 8, {DI_SPID, 999}, kUnknown},
        {"internal id", 8, {DI_CACHE_ID}, kUnknown},
        {"current statement before 11.1", 6, {DI_SPID, DI_CUR_STMT_NUM}, kUnknown},
        {"thread counts before 11.1", 6, {DI_THREAD_MAX_USED}, kUnknown},
        {"cache items before 11.0", 4, {DI_DATA_CACHE_SIZE, DI_DATA_CACHE_ID}, kUnknown},
        {"lock status key in 4.9", 2, {DI_LOCK_STATUS, DI_LOCK_CNT}, kUnknown},
        {"unknown before a lone key", 8, {DI_SPID, 0}, kUnknown},
        // rule 2
        {"cache id alone", 8, {DI_DATA_CACHE_ID}, KeysNeedResults(kCacheId)},
        {"spid alone", 8, {DI_SPID}, KeysNeedResults(kSpid)},
        {"spid with system-level", 8, {DI_SPID, DI_NUM_ENGINES}, KeysNeedResults(kSpid)},
        {"device list with another key", 8, {DI_DEV_NAME, DI_SPID}, KeysNeedResults(kDevName)},
        // rule 3
        {"name of another key", 8, {DI_SPID, DI_DB_NAME}, NameKeyWithoutResults(kDbName, kSpid)},
        // rule 4
        {"name without its key", 8, {DI_LOGIN_NAME, DI_CPU_TIME},
         NameRequiresKey(kLoginName, kSpid)},
        {"name before a disallowed key", 8, {DI_LOGIN_NAME, DI_DB_ID, DI_CPU_TIME},
         NameRequiresKey(kLoginName, kSpid)},
        // rule 5
        {"procedure id without its database", 8, {DI_ACT_STP_ID, DI_PAGE_IO},
         KeyResultRequiresKey(kStpId, kPageIo, kStpDbId)},
        {"procedure database without its id", 8, {DI_ACT_STP_DB_ID, DI_PAGE_IO, DI_NUM_ENGINES},
         KeyResultRequiresKey(kStpDbId, kPageIo, kStpId)},
        // rule 6
        {"key not allowed with a result", 8, {DI_DB_ID, DI_CPU_TIME},
         ResultKeyAllowed(kCpuTime, kDbId)},
        {"page i/o by database in 4.9", 2, {DI_PAGE_IO, DI_DB_ID}, ResultKeyAllowed(kPageIo, kDbId)},
        // rule 7
        {"line text with half its keys", 8, {DI_STP_LINE_TEXT, DI_ACT_STP_ID},
         ResultRequiresKey(kStpLineText, kStpDbId)},
        {"blocking without lock status", 8, {DI_BLOCKING_SPID, DI_SPID, DI_DB_ID, DI_OBJ_ID},
         ResultRequiresKey(kBlockingSpid, kLockStatus)},
        {"demand lock without lock status", 10, {DI_DEMAND_LOCK, DI_SPID, DI_DB_ID, DI_OBJ_ID},
         ResultRequiresKey(kDemandLock, kLockStatus)},
        {"demand lock in 4.9 needs the page", 2, {DI_DEMAND_LOCK, DI_SPID, DI_DB_ID, DI_OBJ_ID},
         ResultRequiresKey(kDemandLock, kPageNum)},
        // rule 8
        {"keys with system-level", 8, {DI_SPID, DI_CPU_TIME, DI_NUM_ENGINES},
         SystemLevelWithKeys(kNumEngines, kSpid)},
        {"first system-level, first key", 8, {DI_XACT, DI_SPID, DI_CPU_TIME, DI_NUM_ENGINES},
         SystemLevelWithKeys(kXact, kSpid)},
        // rule 9
        {"application name with spid", 8, {DI_SPID, DI_APPLICATION_NAME, DI_CPU_TIME},
         kAppNameWithSpid},
        // rule 10
        {"cpu percent without keys", 8, {DI_CPU_PCT}, kCpuPctNoKeys},
        {"cpu percent with system-level", 8, {DI_CPU_PCT, DI_NUM_ENGINES}, kCpuPctNoKeys},
        // the order between neighbouring rules
        {"a key that may accompany a name", 8, {DI_DB_ID, DI_OBJ_ID, DI_DB_NAME}, ""},
        {"rule 4 before rule 5", 8, {DI_LOGIN_NAME, DI_ACT_STP_ID, DI_PAGE_IO},
         NameRequiresKey(kLoginName, kSpid)},
        {"rule 5 before rule 6, whatever the key order", 8,
         {DI_LOCK_TYPE, DI_ACT_STP_ID, DI_PAGE_IO}, KeyResultRequiresKey(kStpId, kPageIo, kStpDbId)},
        {"rule 6 before rule 7", 8, {DI_BLOCKING_SPID, DI_ENGINE_NUM},
         ResultKeyAllowed(kBlockingSpid, kEngineNum)},
        {"rule 7 before rule 8", 8, {DI_STP_LINE_TEXT, DI_ACT_STP_ID, DI_NUM_ENGINES},
         ResultRequiresKey(kStpLineText, kStpDbId)},
        {"rule 8 before rule 9", 8, {DI_SPID, DI_APPLICATION_NAME, DI_CPU_TIME, DI_NUM_ENGINES},
         SystemLevelWithKeys(kNumEngines, kSpid)},
        // no rule set
        {"version 0", 0, {DI_SPID}, ""},
        {"odd version", 7, {999}, ""},
        {"later than known", 12, {DI_CPU_PCT}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts non-empty so that a valid answer has to clear it.
        std::string message = "left over";
        // For the empty row the count is 0 and data() may be null, which must still come out
        // valid.
        const RuleCheck answer = CheckDataItemCombination(
            c.version, c.ids.data(), static_cast<int32_t>(c.ids.size()), message);
        if (c.message.empty()) {
            EXPECT_EQ(answer, RuleCheck::kValid);
            EXPECT_EQ(message, "");
        } else {
            EXPECT_EQ(answer, RuleCheck::kInvalid);
            EXPECT_EQ(message, c.message);
        }
    }
}

// Each set is smaller than the next newer one: 152 - 35 = 117, 117 - 22 = 95 and 95 - 16 = 79. A
// new public id changes the newest count, and the older ones too where those sets keep it.
TEST_F(Rules, OlderSetsAreTheNewestWithoutTheirItems)
{
    struct Sizes {
        const RuleTables* tables;
        size_t classes;
    };
    // 152 public ids in the newest set; 35, 22 and 16 fewer in the older ones.
    const Sizes sizes[] = {{ExprRules_11_1::Tables(), 152},
                           {ExprRules_11_0::Tables(), 117},
                           {ExprRules_10_0::Tables(), 95},
                           {ExprRules_4_9::Tables(), 79}};
    for (const Sizes& s : sizes) {
        ASSERT_NE(s.tables, nullptr);
        EXPECT_EQ(s.tables->classMap.Size(), s.classes);
    }
    const RuleTables& newest = *ExprRules_11_1::Tables();
    const RuleTables& oldest = *ExprRules_4_9::Tables();
    EXPECT_EQ(newest.classMap.Get(DI_LOCK_STATUS), Expression::kClassKey);
    EXPECT_EQ(oldest.classMap.Get(DI_LOCK_STATUS), Expression::kClassUnknown);
    // Pairs with a missing key drop out with it.
    EXPECT_EQ(newest.resultKeyMap.Get(DI_DEMAND_LOCK, DI_LOCK_STATUS), 2);
    // A dropped pair reads as 1, while 2 marks a required key. For the demand lock, 4.9 therefore
    // asks for the page number and not for the lock status, which is what the version 2 and
    // version 10 rows of the table above expect.
    EXPECT_EQ(oldest.resultKeyMap.Get(DI_DEMAND_LOCK, DI_LOCK_STATUS), 1);
    EXPECT_EQ(oldest.resultKeyMap.Get(DI_DEMAND_LOCK, DI_PAGE_NUM), 2);
    EXPECT_EQ(oldest.resultKeyMap.Get(DI_PAGE_HIT_PCT, DI_DB_ID), 1);
    EXPECT_EQ(oldest.resultKeyMap.Get(DI_PAGE_HIT_PCT, DI_ENGINE_NUM), 0);
    EXPECT_EQ(ExprRules_10_0::Tables()->nameKeyMap.Get(DI_DATA_CACHE_NAME, DI_DATA_CACHE_ID), 1);

    // Required keys are kept in key-list order.
    const ValueSet* blocking = newest.resultRequiredKeys.Find(DI_BLOCKING_SPID);
    // Find answers null for a result with no required keys, as CPU_TIME shows below, so this check
    // comes before the set is used.
    ASSERT_NE(blocking, nullptr);
    ASSERT_EQ(blocking->Count(), 4);
    EXPECT_EQ(blocking->At(0), DI_SPID);
    EXPECT_EQ(blocking->At(1), DI_DB_ID);
    EXPECT_EQ(blocking->At(2), DI_OBJ_ID);
    EXPECT_EQ(blocking->At(3), DI_LOCK_STATUS);
    const ValueSet* demand = oldest.resultRequiredKeys.Find(DI_DEMAND_LOCK);
    ASSERT_NE(demand, nullptr);
    ASSERT_EQ(demand->Count(), 4);
    EXPECT_EQ(demand->At(3), DI_PAGE_NUM);
    EXPECT_EQ(newest.resultRequiredKeys.Find(DI_CPU_TIME), nullptr);
    const ValueSet* owner = newest.nameRequiredKeys.Find(DI_OWNER_NAME);
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->Count(), 2);
}

// Uses the validator directly: Classify sorts the ids into classes, then Validate judges what was
// sorted. Their results read differently, since 0 from Classify is success and 0 from Validate
// means the view is not valid.
TEST_F(Rules, ValidatorClassifiesInViewOrder)
{
    ExprRules_11_1 rules;
    ASSERT_TRUE(rules.IsValid());
    const int32_t ids[] = {DI_DB_ID, DI_SPID, DI_SPID, DI_CPU_TIME};
    ASSERT_EQ(rules.Classify(ids, 4), 0);
    std::string message;
    EXPECT_EQ(rules.Validate(message), 0);
    // The first key of the view is named, not the lowest id.
    EXPECT_EQ(message, ResultKeyAllowed(kCpuTime, kDbId));
    EXPECT_EQ(rules.Classify(nullptr, 1), 1);
}

// A plain TEST without the fixture, so no tables are built for it. kFailed keeps this case apart
// from kInvalid: no judgement was made, and the message is left empty.
TEST(RulesWithoutTables, RefuseInsteadOfAborting)
{
    std::string message = "left over";
    const int32_t ids[] = {DI_SPID, DI_CPU_TIME};
    EXPECT_EQ(CheckDataItemCombination(8, ids, 2, message), RuleCheck::kFailed);
    EXPECT_EQ(message, "");
    ExprRules_4_9 rules;
    EXPECT_FALSE(rules.IsValid());
    EXPECT_EQ(rules.Classify(ids, 2), 1);
    // Nothing checked is not a valid combination.
    message = "left over";
    // The same 0 is returned for an invalid view, so the empty message is what tells the two
    // apart.
    EXPECT_EQ(rules.Validate(message), 0);
    EXPECT_EQ(message, "");
    // No rule set: nothing is needed.
    EXPECT_EQ(CheckDataItemCombination(3, ids, 2, message), RuleCheck::kValid);

    // The rule maps alone are not enough: the messages need the catalog's names.
    ASSERT_EQ(InitRuleTables(), 1);
    EXPECT_EQ(CheckDataItemCombination(8, ids, 2, message), RuleCheck::kFailed);
    // The tables are global, so they are freed here to leave none behind for later tests.
    FreeRuleTables();
    EXPECT_EQ(ExprRules_11_1::Tables(), nullptr);
}

}  // namespace
