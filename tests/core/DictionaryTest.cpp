/*
 * Tests the small hash dictionaries, keyed by one id or by an ordered pair, and the value sets
 * that some of them hold. Two kinds of insert are set apart: Set replaces the value under a key,
 * while Add appends to the key's set and keeps duplicates. Lookups of absent keys give a fixed
 * answer without failing, and what a lookup returned has to stay valid while the dictionary grows.
 */
#include "src/core/Dictionaries.h"

#include <gtest/gtest.h>

namespace {

TEST(Dictionaries, AbsentKeysGiveTheFixedAnswer) {
  ItemSetDict itemSets;
  ItemAttrDict itemAttrs;
  PairAttrDict pairAttrs;
  ItemNameDict itemNames;
  StatNameDict statNames;
  PairSetDict pairSets;
  pairSets.Create();
  EXPECT_EQ(itemSets.Find(1), nullptr);
  // An absent key gives 4 for items and 1 for pairs, so the answer alone does not tell an absent
  // key from one stored with that same value.
  EXPECT_EQ(itemAttrs.Get(1), 4);
  EXPECT_EQ(pairAttrs.Get(1, 2), 1);
  EXPECT_STREQ(itemNames.Get(1), "");
  EXPECT_STREQ(statNames.Get(1), "");
  EXPECT_EQ(pairSets.Find(1, 2), nullptr);
}

TEST(Dictionaries, SetTwiceKeepsTheSecondValue) {
  ItemAttrDict itemAttrs;
  itemAttrs.Set(7, 0);
  itemAttrs.Set(7, 2);
  EXPECT_EQ(itemAttrs.Get(7), 2);
  EXPECT_EQ(itemAttrs.Size(), 1u);

  PairAttrDict pairAttrs;
  pairAttrs.Set(3, 5, 0);
  pairAttrs.Set(3, 5, 2);
  EXPECT_EQ(pairAttrs.Get(3, 5), 2);
  EXPECT_EQ(pairAttrs.Size(), 1u);

  ItemNameDict itemNames;
  itemNames.Set(33, "first");
  itemNames.Set(33, "second");
  EXPECT_STREQ(itemNames.Get(33), "second");
  EXPECT_EQ(itemNames.Size(), 1u);

  StatNameDict statNames;
  statNames.Set(1, "a");
  statNames.Set(1, "b");
  EXPECT_STREQ(statNames.Get(1), "b");
  EXPECT_EQ(statNames.Size(), 1u);
}

TEST(Dictionaries, PairsAreOrdered) {
  PairAttrDict pairAttrs;
  pairAttrs.Set(3, 5, 2);
  EXPECT_EQ(pairAttrs.Get(3, 5), 2);
  // (5, 3) is a different key from (3, 5) and still gives the default 1 after only (3, 5) was set.
  EXPECT_EQ(pairAttrs.Get(5, 3), 1);
  pairAttrs.Set(5, 3, 0);
  EXPECT_EQ(pairAttrs.Get(3, 5), 2);
  EXPECT_EQ(pairAttrs.Get(5, 3), 0);
  // Equal halves hash to 0 like every (a, a); they stay apart too.
  pairAttrs.Set(4, 4, 0);
  pairAttrs.Set(9, 9, 2);
  EXPECT_EQ(pairAttrs.Get(4, 4), 0);
  EXPECT_EQ(pairAttrs.Get(9, 9), 2);
}

TEST(Dictionaries, KeysSharingABucketStayApart) {
  ItemAttrDict itemAttrs;  // 256 buckets: 1, 257, 513 and -255 share one
  for (int32_t key : {1, 257, 513, -255}) itemAttrs.Set(key, key == 1 ? 0 : 2);
  EXPECT_EQ(itemAttrs.Get(1), 0);
  EXPECT_EQ(itemAttrs.Get(257), 2);
  EXPECT_EQ(itemAttrs.Get(513), 2);
  EXPECT_EQ(itemAttrs.Get(-255), 2);
  // 769 is 3 * 256 + 1 and falls in the same bucket, but it was never set. The search has to
  // compare whole keys and then give the default.
  EXPECT_EQ(itemAttrs.Get(769), 4);
}

TEST(Dictionaries, AddingTheSameValueTwiceKeepsBoth) {
  ItemSetDict itemSets;
  // The value comes first and the key second: this puts 4 into the set of key 114. In the pair
  // form below the key comes first, so 6 goes into the set of (91, 7).
  itemSets.Add(4, 114);
  itemSets.Add(4, 114);
  itemSets.Add(5, 114);
  const ValueSet* set = itemSets.Find(114);
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->Count(), 3);
  EXPECT_EQ(set->At(0), 4);
  EXPECT_EQ(set->At(1), 4);
  EXPECT_EQ(set->At(2), 5);
  EXPECT_EQ(itemSets.Size(), 1u);

  PairSetDict pairSets;
  pairSets.Create();
  pairSets.Add(91, 7, 6);
  pairSets.Add(91, 7, 6);
  ASSERT_NE(pairSets.Find(91, 7), nullptr);
  EXPECT_EQ(pairSets.Find(91, 7)->Count(), 2);
  EXPECT_EQ(pairSets.Find(7, 91), nullptr);
}

TEST(Dictionaries, ReturnedTextsAndSetsSurviveLaterInserts) {
  ItemNameDict itemNames;
  itemNames.Set(0, "zero");
  const char* zero = itemNames.Get(0);
  ItemSetDict itemSets;
  itemSets.Add(1, 0);
  const ValueSet* set = itemSets.Find(0);
  // Long chains in one bucket and many new keys give the dictionary reason to move its entries.
  // Callers keep the returned pointers, so neither text nor set may change its address.
  for (int32_t i = 1; i < 2000; ++i) {
    itemNames.Set(i * 128, "other");  // same bucket as 0
    itemSets.Add(i, i * 64);
  }
  // Compares the two pointers, not the characters; the next line checks the text.
  EXPECT_EQ(itemNames.Get(0), zero);
  EXPECT_STREQ(zero, "zero");
  EXPECT_EQ(itemSets.Find(0), set);
  EXPECT_EQ(set->At(0), 1);
}

TEST(Dictionaries, PairSetDictBeforeCreate) {
  // This dictionary starts without a table. Find and Size have to work in that state, giving null
  // and 0.
  PairSetDict pairSets;
  EXPECT_FALSE(pairSets.IsCreated());
  EXPECT_EQ(pairSets.Find(1, 2), nullptr);
  EXPECT_EQ(pairSets.Size(), 0u);
  pairSets.Add(1, 2, 3);  // makes the table rather than losing the value
  ASSERT_NE(pairSets.Find(1, 2), nullptr);
  pairSets.Create();  // keeps what is there
  ASSERT_NE(pairSets.Find(1, 2), nullptr);
  EXPECT_EQ(pairSets.Find(1, 2)->At(0), 3);
}

TEST(Dictionaries, NullTextIsStoredEmpty) {
  ItemNameDict itemNames;
  itemNames.Set(1, nullptr);
  EXPECT_STREQ(itemNames.Get(1), "");
  // The lookup gives "" for an absent key too, so only the size shows that the entry was really
  // stored.
  EXPECT_EQ(itemNames.Size(), 1u);
}

TEST(ValueSetTest, AtIsBoundsChecked) {
  ValueSet set;
  EXPECT_EQ(set.Count(), 0);
  // A position outside the set gives 0, which could also be a stored value. Count or Contains has
  // to decide whether it is one.
  EXPECT_EQ(set.At(0), 0);
  set.Add(42);
  set.Add(-7);
  EXPECT_EQ(set.At(0), 42);
  EXPECT_EQ(set.At(1), -7);
  EXPECT_EQ(set.At(2), 0);
  EXPECT_EQ(set.At(-1), 0);
  EXPECT_TRUE(set.Contains(-7));
  EXPECT_FALSE(set.Contains(0));
}

}  // namespace
