/*
 * Decides whether a list of data item ids can be asked for together on a given server version, and
 * words the reason when it cannot. At set-up InitRuleTables turns the static lists into one
 * RuleTables per rule set, held in four file-level slots. CheckDataItemCombination then makes a
 * short-lived validator for the version code, sorts the ids with Classify and puts them through
 * the rules with Validate. The validator only borrows pointers into its slot, so the slot has to
 * be filled beforehand and must not be rebuilt or freed while the validator is in use.
 */
#include "src/view/Expression.h"

#include <new>
#include <unordered_set>
#include <vector>

#include "src/core/Catalog.h"
#include "src/core/Trace.h"
#include "src/view/ExprRulesData.h"

namespace {

// The value between these two, 1, is what a lookup answers for a pair the map does not hold, so
// neither constant may take it.
constexpr int32_t kMayAccompany = 0;
constexpr int32_t kMustAccompany = 2;

bool Contains(const ValueSet* set, int32_t value)
{
    return set != nullptr && set->Contains(value);
}

// A null set counts as empty, so a rule can pass a lookup's result straight in and loop zero times
// when there is none.
int32_t CountOf(const ValueSet* set)
{
    return set != nullptr ? set->Count() : 0;
}

// Builds the five maps of a rule set from its lists: the newest set's lists
// without every item removed on the way down to this set, with the result
// rows this set (or a set between) takes differently.
std::unique_ptr<RuleTables> BuildTables(const exprrules::RuleSetLists& lists)
{
    using exprrules::KeyRule;
    using exprrules::RuleSetLists;

    std::unordered_set<int32_t> removed;
    std::vector<const KeyRule*> overrides;  // newest first
    const RuleSetLists* root = &lists;
    // The walk goes from the requested set to the one with the full lists, and removals add up: if
    // a set drops A and its base drops B, neither reaches the maps. The requested set's own
    // override rows land in front of its base's, so they win in ruleFor.
    for (const RuleSetLists* s = &lists; s != nullptr; s = s->base) {
        removed.insert(s->removed.begin(), s->removed.end());
        for (const KeyRule& rule : s->resultOverrides) overrides.push_back(&rule);
        root = s;
    }
    auto held = [&removed](int32_t id) { return removed.count(id) == 0; };
    // An override replaces a row's required and allowed keys together, not key by key. Items are
    // looked up only while walking the full result rows, so an override for an item in none of
    // them has no effect.
    auto ruleFor = [&overrides](int32_t item, const KeyRule& fallback) -> const KeyRule& {
        for (const KeyRule* rule : overrides) {
            for (int32_t id : rule->items) {
                if (id == item) return *rule;
            }
        }
        return fallback;
    };

    auto tables = std::make_unique<RuleTables>();
    for (int32_t id : root->keys) {
        if (held(id)) tables->classMap.Set(id, Expression::kClassKey);
    }
    for (int32_t id : root->results) {
        if (held(id)) tables->classMap.Set(id, Expression::kClassResult);
    }
    for (int32_t id : root->systemLevel) {
        if (held(id)) tables->classMap.Set(id, Expression::kClassSystemLevel);
    }
    for (int32_t id : root->names) {
        if (held(id)) tables->classMap.Set(id, Expression::kClassName);
    }

    auto fillPairs = [&](std::span<const KeyRule> rows, PairAttrDict& map, bool withOverrides) {
        for (const KeyRule& row : rows) {
            for (int32_t item : row.items) {
                if (!held(item)) continue;
                // Looked up per item, as one row can cover several: with items A and B and an
                // override for B alone, A keeps the row's keys and B takes the override's.
                const KeyRule& rule = withOverrides ? ruleFor(item, row) : row;
                for (int32_t key : rule.required) {
                    // A removed key is dropped even where the row requires it; otherwise the item
                    // would demand a key that this set classes as unknown, and could never pass.
                    if (held(key)) map.Set(item, key, kMustAccompany);
                }
                for (int32_t key : rule.allowed) {
                    if (held(key)) map.Set(item, key, kMayAccompany);
                }
            }
        }
    };
    // Required keys in key-list order, so that messages name the first
    // missing key of that order.
    auto fillRequired = [&](std::span<const int32_t> items, const PairAttrDict& map,
                            ItemSetDict& required) {
        // Reads the finished pair map rather than the rows, so overrides and removals are already
        // applied; fillPairs must have run on that map first.
        for (int32_t item : items) {
            if (!held(item)) continue;
            for (int32_t key : root->keys) {
                if (held(key) && map.Get(item, key) == kMustAccompany) required.Add(key, item);
            }
        }
    };
    fillPairs(root->resultKeys, tables->resultKeyMap, true);
    fillRequired(root->results, tables->resultKeyMap, tables->resultRequiredKeys);
    fillPairs(root->nameKeys, tables->nameKeyMap, false);
    fillRequired(root->names, tables->nameKeyMap, tables->nameRequiredKeys);
    return tables;
}

// Builds into slot; on running out of memory the slot stays empty.
int32_t InitInto(std::unique_ptr<RuleTables>& slot, const exprrules::RuleSetLists& lists)
{
    trace(TRACE_MSG, "MSG: Inside %s::InitTables", lists.name);
    // The old maps go before the new ones are built, so a failure leaves no stale set behind.
    // Validators point straight into them, so none may still be in use here.
    slot.reset();
    try {
        slot = BuildTables(lists);
    } catch (const std::bad_alloc&) {
        trace(TRACE_ERR, "ERR: out of memory in %s::InitTables", lists.name);
        return 0;
    }
    return 1;
}

std::unique_ptr<RuleTables> gTables_11_1;
std::unique_ptr<RuleTables> gTables_11_0;
std::unique_ptr<RuleTables> gTables_10_0;
std::unique_ptr<RuleTables> gTables_4_9;

}  // namespace

// ---- Expression ---------------------------------------------------------------

Expression::Expression(const RuleTables* tables)
    : publicNames_(PrintStringHash()), keyCompanions_(KeyCompanionTable())
{
    trace(TRACE_MSG, "MSG: Inside Expression::Expression");
    // The five map pointers are set together or stay null together, which is why IsValid tests
    // only classMap_ for them.
    if (tables != nullptr) {
        classMap_ = &tables->classMap;
        resultKeyMap_ = &tables->resultKeyMap;
        resultRequiredKeys_ = &tables->resultRequiredKeys;
        nameKeyMap_ = &tables->nameKeyMap;
        nameRequiredKeys_ = &tables->nameRequiredKeys;
    }
    if (!IsValid()) trace(TRACE_ERR, "ERR: rule tables or printStringHash not built");
}

Expression::~Expression() = default;

bool Expression::IsValid() const
{
    return classMap_ != nullptr && publicNames_ != nullptr && keyCompanions_ != nullptr;
}

int32_t Expression::Classify(const int32_t* ids, int32_t count)
{
    trace(TRACE_MSG, "MSG: Inside Expression::Classify");
    // An empty list may come with a null pointer; a negative count, or a null pointer with a
    // positive count, is refused.
    if (!IsValid() || count < 0 || (ids == nullptr && count > 0)) return 1;
    try {
        keyItems_ = std::make_unique<ValueSet>();
        resultItems_ = std::make_unique<ValueSet>();
        systemLevelItems_ = std::make_unique<ValueSet>();
        unknownItems_ = std::make_unique<ValueSet>();
        nameItems_ = std::make_unique<ValueSet>();
        for (int32_t i = 0; i < count; ++i) {
            switch (classMap_->Get(ids[i])) {
            case kClassKey: keyItems_->Add(ids[i]); break;
            case kClassResult: resultItems_->Add(ids[i]); break;
            case kClassSystemLevel: systemLevelItems_->Add(ids[i]); break;
            case kClassName: nameItems_->Add(ids[i]); break;
            default: unknownItems_->Add(ids[i]); break;
            }
        }
    } catch (const std::bad_alloc&) {
        trace(TRACE_ERR, "ERR: out of memory in Expression::Classify");
        // The sets may be only partly filled here, so the caller must not go on to Validate.
        return 1;
    }
    return 0;
}

int32_t Expression::Validate(std::string& message)
{
    trace(TRACE_MSG, "MSG: Inside Expression::Validate");
    message.clear();
    // Without its maps the validator cannot tell a good combination from a
    // bad one; the view is refused rather than let through unchecked.
    if (!IsValid()) return 0;
    // The chain stops at the first rule that fails, so its order decides which message is given
    // when several would apply. Classify has to run first: without its sets every count is 0 and
    // no rule can fail.
    const bool failed = CheckUnknownItems(message) || CheckKeysNeedResults(message) ||
                        CheckNameKeyWithoutResults(message) || CheckNameRequiresKey(message) ||
                        CheckKeyResultRequiresKey(message) || CheckResultKeyAllowed(message) ||
                        CheckResultRequiresKey(message) || CheckSystemLevelWithKeys(message) ||
                        CheckAppNameWithSpid(message) || CheckCpuPctHasKey(message);
    return failed ? 0 : 1;
}

// Leaves the parenthesis open; each message closes it with the punctuation it needs. An item
// without a display name shows nothing between the parentheses.
std::string Expression::ItemText(int32_t id) const
{
    const char* display = DataItemDisplayName(id);
    return std::string(publicNames_->Get(id)) + " (" + (display != nullptr ? display : "");
}

bool Expression::CheckUnknownItems(std::string& message) const
{
    if (CountOf(unknownItems_.get()) == 0) return false;
    message = "Domain error. Unknown data item";
    return true;
}

bool Expression::CheckKeysNeedResults(std::string& message) const
{
    const int32_t keys = CountOf(keyItems_.get());
    // System-level items do not count as company: two keys with nothing but a system-level item
    // fail here, before CheckSystemLevelWithKeys is reached.
    if (keys == 0 || CountOf(resultItems_.get()) != 0 || CountOf(nameItems_.get()) != 0) {
        return false;
    }
    // A device list alone is a view of its own.
    if (keys == 1 && keyItems_->At(0) == DI_DEV_NAME) return false;
    message = "Expression contains a key,\n\t" + ItemText(keyItems_->At(0)) +
              "),\nbut contains no result or name items.\n"
              "At least one result or name item must appear if keys are present.\n";
    return true;
}

bool Expression::CheckNameKeyWithoutResults(std::string& message) const
{
    // Name and key pairs are tested only when there is no result item; with one present, names are
    // held only to their required keys.
    if (CountOf(resultItems_.get()) != 0) return false;
    for (int32_t k = 0; k < CountOf(keyItems_.get()); ++k) {
        const int32_t key = keyItems_->At(k);
        for (int32_t n = 0; n < CountOf(nameItems_.get()); ++n) {
            const int32_t name = nameItems_->At(n);
            if (nameKeyMap_->Get(name, key) != PairAttrDict::kAbsent) continue;
            message = "Expression contains no result items,\nbut contains a name item,\n\t" +
                      ItemText(name) + "),\nand a key item\n\t" + ItemText(key) +
                      ").\nThis combination is not allowed when result items are absent.";
            return true;
        }
    }
    return false;
}

bool Expression::CheckRequiresKey(const ValueSet* items, const ItemSetDict* requiredKeys, const char* kind,
                                  std::string& message) const
{
    for (int32_t i = 0; i < CountOf(items); ++i) {
        const int32_t item = items->At(i);
        const ValueSet* required = requiredKeys->Find(item);
        for (int32_t r = 0; r < CountOf(required); ++r) {
            const int32_t key = required->At(r);
            // If an item requires K1 and K2 and only K2 is present, the message names K1.
            if (Contains(keyItems_.get(), key)) continue;
            message = std::string("Expression contains ") + kind + " item,\n\t" + ItemText(item) +
                      "),\nwhich requires\n\t" + ItemText(key) +
                      ")\nto be present. This key was missing.";
            return true;
        }
    }
    return false;
}

bool Expression::CheckNameRequiresKey(std::string& message) const
{
    return CheckRequiresKey(nameItems_.get(), nameRequiredKeys_, "name", message);
}

bool Expression::CheckKeyResultRequiresKey(std::string& message) const
{
    for (int32_t k = 0; k < CountOf(keyItems_.get()); ++k) {
        const int32_t key = keyItems_->At(k);
        for (int32_t q = 0; q < CountOf(resultItems_.get()); ++q) {
            const int32_t result = resultItems_->At(q);
            // The companion table comes from the catalog, not from the rule set, so every rule set
            // applies the same one. If result R with key K1 needs K2 and K3, and the view has K1
            // and K2, the message names K1, R and K3.
            const ValueSet* further = keyCompanions_->Find(result, key);
            for (int32_t s = 0; s < CountOf(further); ++s) {
                const int32_t needed = further->At(s);
                if (Contains(keyItems_.get(), needed)) continue;
                message = "Expression contains key item,\n\t" + ItemText(key) +
                          "),\nand result item\n\t" + ItemText(result) +
                          ").\nThis combination requires the presence\nof the key item,\n\t" +
                          ItemText(needed) + ").\nThis key was missing.";
                return true;
            }
        }
    }
    return false;
}

bool Expression::CheckResultKeyAllowed(std::string& message) const
{
    for (int32_t k = 0; k < CountOf(keyItems_.get()); ++k) {
        const int32_t key = keyItems_->At(k);
        for (int32_t q = 0; q < CountOf(resultItems_.get()); ++q) {
            const int32_t result = resultItems_->At(q);
            // Values 0 and 2 both pass. A pair that also lacks a companion key has already been
            // reported by CheckKeyResultRequiresKey.
            if (resultKeyMap_->Get(result, key) != PairAttrDict::kAbsent) continue;
            message = "Expression contains result item,\n\t" + ItemText(result) +
                      "),\nand key item\n\t" + ItemText(key) +
                      ").\nThis combination is not allowed.";
            return true;
        }
    }
    return false;
}

bool Expression::CheckResultRequiresKey(std::string& message) const
{
    return CheckRequiresKey(resultItems_.get(), resultRequiredKeys_, "result", message);
}

bool Expression::CheckSystemLevelWithKeys(std::string& message) const
{
    // A lone DI_DEV_NAME, which CheckKeysNeedResults lets through, is refused here once a
    // system-level item joins it.
    if (CountOf(keyItems_.get()) == 0 || CountOf(systemLevelItems_.get()) == 0) return false;
    message = "Expression contains system-level data,\n\t" + ItemText(systemLevelItems_->At(0)) +
              "),\nalong with the key,\n\t" + ItemText(keyItems_->At(0)) +
              ").\nKeys can not be combined with system-level data.";
    return true;
}

bool Expression::CheckAppNameWithSpid(std::string& message) const
{
    if (!Contains(keyItems_.get(), DI_SPID) || !Contains(keyItems_.get(), DI_APPLICATION_NAME)) {
        return false;
    }
    message = "Expression contains both APPLICATION_NAME and SPID.\n";
    return true;
}

bool Expression::CheckCpuPctHasKey(std::string& message) const
{
    // Name items are not keys, so DI_CPU_PCT beside names alone still fails.
    if (CountOf(keyItems_.get()) != 0 || !Contains(resultItems_.get(), DI_CPU_PCT)) return false;
    message = "Expression contains CPU_PCT with no keys.\n";
    return true;
}

// ---- the four rule sets ---------------------------------------------------------

ExprRules_11_1::ExprRules_11_1() : Expression(Tables()) {}
int32_t ExprRules_11_1::InitTables() { return InitInto(gTables_11_1, exprrules::kRules_11_1); }
void ExprRules_11_1::FreeTables() { gTables_11_1.reset(); }
// Static, so the constructor can call it before the base exists. It answers null until InitTables
// succeeds and again after FreeTables, and a validator made then is not valid.
const RuleTables* ExprRules_11_1::Tables() { return gTables_11_1.get(); }

ExprRules_11_0::ExprRules_11_0() : Expression(Tables()) {}
int32_t ExprRules_11_0::InitTables() { return InitInto(gTables_11_0, exprrules::kRules_11_0); }
void ExprRules_11_0::FreeTables() { gTables_11_0.reset(); }
const RuleTables* ExprRules_11_0::Tables() { return gTables_11_0.get(); }

ExprRules_10_0::ExprRules_10_0() : Expression(Tables()) {}
int32_t ExprRules_10_0::InitTables() { return InitInto(gTables_10_0, exprrules::kRules_10_0); }
void ExprRules_10_0::FreeTables() { gTables_10_0.reset(); }
const RuleTables* ExprRules_10_0::Tables() { return gTables_10_0.get(); }

ExprRules_4_9::ExprRules_4_9() : Expression(Tables()) {}
int32_t ExprRules_4_9::InitTables() { return InitInto(gTables_4_9, exprrules::kRules_4_9); }
void ExprRules_4_9::FreeTables() { gTables_4_9.reset(); }
const RuleTables* ExprRules_4_9::Tables() { return gTables_4_9.get(); }

int InitRuleTables()
{
    // A single & runs every InitTables even after one has failed: 1 & 0 & 1 & 1 gives 0, yet three
    // sets are built and can be used. The order does not matter, since each set is built from the
    // static lists and not from another set's maps.
    const int32_t built = ExprRules_11_1::InitTables() & ExprRules_11_0::InitTables() &
                          ExprRules_10_0::InitTables() & ExprRules_4_9::InitTables();
    return built;
}

void FreeRuleTables()
{
    ExprRules_11_1::FreeTables();
    ExprRules_11_0::FreeTables();
    ExprRules_10_0::FreeTables();
    ExprRules_4_9::FreeTables();
}

const RuleTableHooks kRuleTableHooks = {InitRuleTables, FreeRuleTables};

RuleCheck CheckDataItemCombination(int32_t serverVersionCode, const int32_t* ids, int32_t count,
                                   std::string& message)
{
    trace(TRACE_MSG, "MSG: Inside CheckDataItemCombination");
    message.clear();
    std::unique_ptr<Expression> validator;
    try {
        switch (serverVersionCode) {
        case 2: validator = std::make_unique<ExprRules_4_9>(); break;
        case 4: validator = std::make_unique<ExprRules_10_0>(); break;
        case 6: validator = std::make_unique<ExprRules_11_0>(); break;
        case 8:
        case 10: validator = std::make_unique<ExprRules_11_1>(); break;
        // The ids are not looked at, so even a null list or a negative count is accepted here.
        default: return RuleCheck::kValid;
        }
    } catch (const std::bad_alloc&) {
        return RuleCheck::kFailed;
    }
    // IsValid is asked before Validate, whose 0 for absent maps would otherwise read as a failed
    // rule without a message. Bad arguments and lack of memory in Classify also end as kFailed.
    if (!validator->IsValid() || validator->Classify(ids, count) != 0) return RuleCheck::kFailed;
    try {
        return validator->Validate(message) == 1 ? RuleCheck::kValid : RuleCheck::kInvalid;
    } catch (const std::bad_alloc&) {
        // Memory can run out while a rule puts its text together, so whatever is there is dropped.
        message.clear();
        return RuleCheck::kFailed;
    }
}
