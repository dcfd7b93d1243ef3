// The data-item combination rules: a validator sorts a view's data item ids
// into classes (keys, results, system-level items, names, unknown) and runs
// ten rules on them in a fixed order; the first rule that fails answers with
// a message naming the items concerned. One rule-set class per range of
// server versions; their maps are built once at process set-up.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "src/core/Catalog.h"
#include "src/core/Dictionaries.h"

namespace exprrules {
struct RuleSetLists;
}

// The five maps of one rule set. Built by the set's InitTables, read-only
// afterwards.
struct RuleTables {
    ItemAttrDict classMap;             // id -> class 0..3; absent ids answer 4
    PairAttrDict resultKeyMap;         // (result, key) -> 0 may, 2 must; absent 1
    ItemSetDict resultRequiredKeys;    // result -> keys that must be present
    PairAttrDict nameKeyMap;           // (name, key) -> 0 may, 2 must; absent 1
    ItemSetDict nameRequiredKeys;      // name -> keys that must be present
};

class Expression {
public:
    // Item classes.
    static constexpr int32_t kClassKey = 0;
    static constexpr int32_t kClassResult = 1;
    static constexpr int32_t kClassSystemLevel = 2;
    static constexpr int32_t kClassName = 3;
    static constexpr int32_t kClassUnknown = 4;

    virtual ~Expression();
    Expression(const Expression&) = delete;
    Expression& operator=(const Expression&) = delete;

    // True when the validator has its rule maps and the catalog's name and
    // key-companion tables; a validator without them must not be used.
    bool IsValid() const;

    // Appends each id, in order, to the set of its class. 0, or 1 when the
    // validator is not valid.
    int32_t Classify(const int32_t* ids, int32_t count);

    // Runs the rules: 1 when the combination is valid (message cleared), 0
    // when it is not (message set to the first failing rule's text). A
    // validator that is not valid answers 0 with no message.
    int32_t Validate(std::string& message);

protected:
    explicit Expression(const RuleTables* tables);

private:
    bool CheckUnknownItems(std::string& message) const;
    bool CheckKeysNeedResults(std::string& message) const;
    bool CheckNameKeyWithoutResults(std::string& message) const;
    // The name and result checks alike: the first key that an item of the
    // set requires and the expression lacks, told as one of that kind.
    bool CheckRequiresKey(const ValueSet* items, const ItemSetDict* requiredKeys, const char* kind,
                          std::string& message) const;
    bool CheckNameRequiresKey(std::string& message) const;
    bool CheckKeyResultRequiresKey(std::string& message) const;
    bool CheckResultKeyAllowed(std::string& message) const;
    bool CheckResultRequiresKey(std::string& message) const;
    bool CheckSystemLevelWithKeys(std::string& message) const;
    bool CheckAppNameWithSpid(std::string& message) const;
    bool CheckCpuPctHasKey(std::string& message) const;

    // The item's public name, " (" and its display name.
    std::string ItemText(int32_t id) const;

    std::unique_ptr<ValueSet> keyItems_;
    std::unique_ptr<ValueSet> resultItems_;
    std::unique_ptr<ValueSet> systemLevelItems_;
    std::unique_ptr<ValueSet> unknownItems_;
    std::unique_ptr<ValueSet> nameItems_;

    const ItemAttrDict* classMap_ = nullptr;
    const PairAttrDict* resultKeyMap_ = nullptr;
    const ItemSetDict* resultRequiredKeys_ = nullptr;
    const ItemNameDict* publicNames_ = nullptr;
    const PairSetDict* keyCompanions_ = nullptr;
    const PairAttrDict* nameKeyMap_ = nullptr;
    const ItemSetDict* nameRequiredKeys_ = nullptr;
};

// Server version codes 8 and 10.
class ExprRules_11_1 : public Expression {
public:
    ExprRules_11_1();
    ~ExprRules_11_1() override = default;
    // Builds the set's maps (again, when built already); 1, or 0 when memory
    // ran out, the maps then stay absent.
    static int32_t InitTables();
    static void FreeTables();
    static const RuleTables* Tables();
};

// Server version code 6.
class ExprRules_11_0 : public Expression {
public:
    ExprRules_11_0();
    ~ExprRules_11_0() override = default;
    static int32_t InitTables();
    static void FreeTables();
    static const RuleTables* Tables();
};

// Server version code 4.
class ExprRules_10_0 : public Expression {
public:
    ExprRules_10_0();
    ~ExprRules_10_0() override = default;
    static int32_t InitTables();
    static void FreeTables();
    static const RuleTables* Tables();
};

// Server version code 2.
class ExprRules_4_9 : public Expression {
public:
    ExprRules_4_9();
    ~ExprRules_4_9() override = default;
    static int32_t InitTables();
    static void FreeTables();
    static const RuleTables* Tables();
};

// Builds and frees the maps of all four rule sets; the process set-up runs
// them through the catalog's InitGlobalTables and FreeGlobalTables
// (RuleTableHooks). InitRuleTables returns 1, or 0 when a set could not be
// built.
int InitRuleTables();
void FreeRuleTables();
// The two above, in the form InitGlobalTables and FreeGlobalTables take.
extern const RuleTableHooks kRuleTableHooks;

// Answer of a combination check.
enum class RuleCheck {
    kValid,    // the combination makes one table, or no rule set applies
    kInvalid,  // a rule failed; the message says which
    kFailed,   // the rule tables or the catalog's name tables are not built
};

// Checks a view's data item ids against the rules of the server version
// code: 2, 4, 6, 8 and 10 have rule sets; any other code accepts every
// combination. message is set for kInvalid and cleared otherwise.
RuleCheck CheckDataItemCombination(int32_t serverVersionCode, const int32_t* ids, int32_t count,
                                   std::string& message);
