/*
 * Holds the out-of-line parts of the keyed dictionaries. The adders look a key up first and create
 * an empty set only when it is absent, so repeated adds gather in one set. The getters turn a
 * missing key into a fixed answer or null and never insert, which lets them run without a lock
 * after set-up.
 */
#include "src/core/Dictionaries.h"

#include <algorithm>

int32_t ValueSet::At(int32_t index) const {
  if (index < 0 || index >= Count()) return 0;
  return members_[static_cast<std::size_t>(index)];
}

bool ValueSet::Contains(int32_t value) const {
  return std::find(members_.begin(), members_.end(), value) != members_.end();
}

void ItemSetDict::Add(int32_t value, int32_t key) {
  ValueSet* set = table_.Find(IntKey(key));
  if (!set) set = &table_.Set(IntKey(key), ValueSet());
  set->Add(value);
}

int32_t ItemAttrDict::Get(int32_t key) const {
  const IntValue* value = table_.Find(IntKey(key));
  // A stored value equal to kAbsent cannot be told from a missing key.
  return value ? value->Value() : kAbsent;
}

int32_t PairAttrDict::Get(int32_t first, int32_t second) const {
  const IntKey2* value = table_.Find(PairKey(first, second));
  return value ? value->Value() : kAbsent;
}

const char* ItemNameDict::Get(int32_t id) const {
  const std::string* text = table_.Find(IntKey(id));
  return text ? text->c_str() : "";
}

const char* StatNameDict::Get(int32_t type) const {
  const std::string* text = table_.Find(IntKey3(type));
  return text ? text->c_str() : "";
}

void PairSetDict::Create() {
  if (!table_) table_ = std::make_unique<FixedHashTable<PairKey, ValueSet>>(kBuckets);
}

void PairSetDict::Add(int32_t first, int32_t second, int32_t value) {
  Create();
  ValueSet* set = table_->Find(PairKey(first, second));
  if (!set) set = &table_->Set(PairKey(first, second), ValueSet());
  set->Add(value);
}

const ValueSet* PairSetDict::Find(int32_t first, int32_t second) const {
  // Before Create or a first Add there is no table, and each pair counts as absent.
  return table_ ? table_->Find(PairKey(first, second)) : nullptr;
}
