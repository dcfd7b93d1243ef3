// Keyed dictionaries of the data-item catalog and the combination rules:
// integer or integer-pair keys, integer, text or integer-set values, a fixed
// bucket count per class, insert-or-replace, and a fixed answer for an absent
// key. They are filled once at process set-up and only read afterwards, so
// none of them takes a lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// A key of one 32-bit int; its hash is the int itself.
class IntKey {
 public:
  explicit IntKey(int32_t value) : value_(value) {}
  int32_t Value() const { return value_; }
  uint32_t Hash() const { return static_cast<uint32_t>(value_); }
  bool operator==(const IntKey& other) const { return value_ == other.value_; }

 private:
  int32_t value_;
};

// The int key classes differ only in where they are used: IntKey2 is the
// value of a PairAttrDict, IntKey3 the key of a StatNameDict, IntValue the
// value of an ItemAttrDict.
using IntKey2 = IntKey;
using IntKey3 = IntKey;
using IntValue = IntKey;

// A key of two 32-bit ints. (a, b) and (b, a) hash alike and are told apart
// by the equality test.
class PairKey {
 public:
  PairKey(int32_t first, int32_t second) : first_(first), second_(second) {}
  int32_t First() const { return first_; }
  int32_t Second() const { return second_; }
  uint32_t Hash() const { return static_cast<uint32_t>(first_) ^ static_cast<uint32_t>(second_); }
  bool operator==(const PairKey& other) const {
    return first_ == other.first_ && second_ == other.second_;
  }

 private:
  int32_t first_;
  int32_t second_;
};

// An ordered list of ints; duplicates stay, in order of addition.
class ValueSet {
 public:
  void Add(int32_t value) { members_.push_back(value); }
  int32_t Count() const { return static_cast<int32_t>(members_.size()); }
  // The member at index (0-based); 0 for an index outside 0 .. Count() - 1.
  int32_t At(int32_t index) const;
  // True when value is a member.
  bool Contains(int32_t value) const;

 private:
  std::vector<int32_t> members_;
};

// A hash table with a fixed number of buckets that never rehashes. Entries
// never move, so what Find returns stays valid while the table lives.
template <typename Key, typename Value>
class FixedHashTable {
 public:
  explicit FixedHashTable(std::size_t buckets) : buckets_(buckets) {}

  const Value* Find(const Key& key) const {
    for (const auto& entry : BucketOf(key)) {
      if (entry.first == key) return &entry.second;
    }
    return nullptr;
  }
  Value* Find(const Key& key) {
    for (auto& entry : BucketOf(key)) {
      if (entry.first == key) return &entry.second;
    }
    return nullptr;
  }
  // Inserts, or replaces the value of an existing key (the last Set wins).
  Value& Set(const Key& key, Value value) {
    if (Value* existing = Find(key)) {
      *existing = std::move(value);
      return *existing;
    }
    auto& bucket = BucketOf(key);
    bucket.emplace_back(key, std::move(value));
    return bucket.back().second;
  }
  std::size_t Size() const {
    std::size_t n = 0;
    for (const auto& bucket : buckets_) n += bucket.size();
    return n;
  }
  std::size_t BucketCount() const { return buckets_.size(); }

 private:
  using Bucket = std::deque<std::pair<Key, Value>>;
  Bucket& BucketOf(const Key& key) { return buckets_[key.Hash() % buckets_.size()]; }
  const Bucket& BucketOf(const Key& key) const { return buckets_[key.Hash() % buckets_.size()]; }

  std::vector<Bucket> buckets_;
};

// Data item id -> set of ids. Find of an absent key gives null.
class ItemSetDict {
 public:
  static constexpr std::size_t kBuckets = 64;
  ItemSetDict() : table_(kBuckets) {}
  // Appends value to the set of key, making the set for a new key first.
  void Add(int32_t value, int32_t key);
  const ValueSet* Find(int32_t key) const { return table_.Find(IntKey(key)); }
  std::size_t Size() const { return table_.Size(); }

 private:
  FixedHashTable<IntKey, ValueSet> table_;
};

// Data item id -> int. Get of an absent key gives 4.
class ItemAttrDict {
 public:
  static constexpr std::size_t kBuckets = 256;
  static constexpr int32_t kAbsent = 4;
  ItemAttrDict() : table_(kBuckets) {}
  void Set(int32_t key, int32_t value) { table_.Set(IntKey(key), IntValue(value)); }
  int32_t Get(int32_t key) const;
  std::size_t Size() const { return table_.Size(); }

 private:
  FixedHashTable<IntKey, IntValue> table_;
};

// (id, id) -> int. Get of an absent pair gives 1.
class PairAttrDict {
 public:
  static constexpr std::size_t kBuckets = 256;
  static constexpr int32_t kAbsent = 1;
  PairAttrDict() : table_(kBuckets) {}
  void Set(int32_t first, int32_t second, int32_t value) {
    table_.Set(PairKey(first, second), IntKey2(value));
  }
  int32_t Get(int32_t first, int32_t second) const;
  std::size_t Size() const { return table_.Size(); }

 private:
  FixedHashTable<PairKey, IntKey2> table_;
};

// Data item id -> text (a copy). Get of an absent key gives "". The texts
// returned belong to the dictionary and stay valid while it lives.
class ItemNameDict {
 public:
  static constexpr std::size_t kBuckets = 128;
  ItemNameDict() : table_(kBuckets) {}
  void Set(int32_t id, const char* text) { table_.Set(IntKey(id), std::string(text ? text : "")); }
  const char* Get(int32_t id) const;
  std::size_t Size() const { return table_.Size(); }

 private:
  FixedHashTable<IntKey, std::string> table_;
};

// Statistic type -> text (a copy). Get of an absent key gives "".
class StatNameDict {
 public:
  static constexpr std::size_t kBuckets = 16;
  StatNameDict() : table_(kBuckets) {}
  void Set(int32_t type, const char* text) { table_.Set(IntKey3(type), std::string(text ? text : "")); }
  const char* Get(int32_t type) const;
  std::size_t Size() const { return table_.Size(); }

 private:
  FixedHashTable<IntKey3, std::string> table_;
};

// (id, id) -> set of ids. The table itself is made by Create(); before that
// the dictionary is empty (Find gives null), and an Add makes the table.
class PairSetDict {
 public:
  static constexpr std::size_t kBuckets = 128;
  PairSetDict() = default;
  // Makes the (empty) table; a table that exists already is kept.
  void Create();
  bool IsCreated() const { return table_ != nullptr; }
  // Appends value to the set of the pair, making the set for a new pair first.
  void Add(int32_t first, int32_t second, int32_t value);
  const ValueSet* Find(int32_t first, int32_t second) const;
  std::size_t Size() const { return table_ ? table_->Size() : 0; }

 private:
  std::unique_ptr<FixedHashTable<PairKey, ValueSet>> table_;
};
