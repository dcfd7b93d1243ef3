/*
 * Checks value items that share the base OVItem and differ by kind: matching, ordering, rounding,
 * session statistics, copying and printing. Comparing or assigning across two kinds gives 0 or no
 * change, even when the numbers agree. String and date comparisons must give the same order with
 * and without a context; that context is set through Base for the whole process, so a test that
 * sets it has to clear it again. The statistics tests trace how a call moves numbers between an
 * item's value, its current value and its previous value.
 */
#include "src/core/OVItem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <type_traits>
#include <vector>

#include "platform/pw/pw.h"

namespace {

// The first % is the wildcard and a later one is an ordinary character: "ab%d%f" asks for the
// start "ab" and the end "d%f", so "abd%f" matches and "abcdxf" does not. Start and end may not
// overlap: "abc%cdef" needs seven characters and "abcdef" has six.
TEST(OVItemLike, PatternsWithOneWildcard) {
  struct Case { const char* text; const char* pattern; int like; };
  const Case cases[] = {
      {"abcdef", "ab%ef", 1},  {"abcdef", "ab%", 1},     {"abcdef", "%ef", 1},
      {"abcdef", "%", 1},      {"", "%", 1},              {"abcdef", "abc%cdef", 0},
      {"abcdxf", "ab%d%f", 0}, {"abd%f", "ab%d%f", 1},    {"abc", "ABC", 0},
      {"abc", "abc", 1},       {"abc", "ab", 0},          {"abcdef", "ab%eg", 0},
      {"", "", 1},             {"a", "", 0},
  };
  for (const Case& c : cases) {
    OVStringItem t(c.text, nullptr), p(c.pattern, nullptr);
    EXPECT_EQ(t.Like(&p), c.like) << '"' << c.text << "\" like \"" << c.pattern << '"';
  }
}

TEST(OVItemLike, OtherKindOrNullGivesZero) {
  OVStringItem s("1", nullptr);
  OVIntItem i(1, nullptr);
  OVLongItem l(1, nullptr), l2(1, nullptr);
  EXPECT_EQ(s.Like(&i), 0);
  EXPECT_EQ(s.Like(nullptr), 0);
  EXPECT_EQ(i.Like(&s), 0);
  // Two longs of equal value match; the int of the same value below does not.
  EXPECT_EQ(l.Like(&l2), 1);
  EXPECT_EQ(l.Like(&i), 0);
}

TEST(OVItemCompare, SameKindOrdersOtherKindNeverMatches) {
  OVDoubleItem d1(1.5, nullptr), d2(2.5, nullptr);
  OVLongItem l1(1, nullptr), l2(-3, nullptr);
  OVIntItem i1(1, nullptr);
  EXPECT_EQ(d1 < &d2, 1);
  EXPECT_EQ(d2 > &d1, 1);
  EXPECT_EQ(d1 == &d1, 1);
  EXPECT_EQ(l2 < &l1, 1);
  EXPECT_EQ(l1 == &i1, 0);  // same number, another kind
  EXPECT_EQ(l1 < &i1, 0);
  EXPECT_EQ(l1 > &i1, 0);
  EXPECT_EQ(l1 == nullptr, 0);
  EXPECT_EQ(d1 > nullptr, 0);
}

TEST(OVItemCompare, StringsUseByteOrderWithOrWithoutContext) {
  OVStringItem upper("B", nullptr), lower("a", nullptr), same("B", nullptr);
  // A context left over from another test would make the first three comparisons run with one and
  // leave the other case untested.
  ASSERT_EQ(Base::GetPwContext(), nullptr);
  // 'B' is 0x42 and 'a' is 0x61, so byte order puts the capital first; an order that ignores case
  // would turn this round.
  EXPECT_EQ(upper < &lower, 1);
  EXPECT_EQ(lower > &upper, 1);
  EXPECT_EQ(upper == &same, 1);
  PW_CONTEXT* ctx = nullptr;
  ASSERT_EQ(pw_ctx_alloc(PW_VERSION_112, &ctx), PW_SUCCEED);
  Base::SetPwContext(ctx);
  EXPECT_EQ(upper < &lower, 1);
  EXPECT_EQ(upper == &same, 1);
  OVStringItem longer("Ba", nullptr);
  EXPECT_EQ(upper < &longer, 1);
  // Base holds the bare pointer, so it is cleared before the context is dropped; otherwise later
  // comparisons would use a dead context.
  Base::SetPwContext(nullptr);
  pw_ctx_drop(ctx);
}

TEST(OVItemCompare, DateTimesWithOrWithoutContext) {
  OVDateTimeItem zero;
  EXPECT_EQ(zero.GetOVDateTimeItem()->days, 0);
  EXPECT_EQ(zero.GetOVDateTimeItem()->ticks, 0);
  // c has far more ticks than a but lies one day earlier, so it shows that days decide before
  // ticks do.
  const VKL_DATETIME a{45000, 100}, b{45000, 200}, c{44999, 25919999};
  OVDateTimeItem ia(a, nullptr), ib(b, nullptr), ic(c, nullptr);
  for (int withContext = 0; withContext < 2; ++withContext) {
    PW_CONTEXT* ctx = nullptr;
    if (withContext) {
      ASSERT_EQ(pw_ctx_alloc(PW_VERSION_112, &ctx), PW_SUCCEED);
      Base::SetPwContext(ctx);
    }
    EXPECT_EQ(ia < &ib, 1);
    EXPECT_EQ(ic < &ia, 1);
    EXPECT_EQ(ib > &ic, 1);
    EXPECT_EQ(ia == &ia, 1);
    EXPECT_EQ(ia == &ib, 0);
    if (withContext) {
      Base::SetPwContext(nullptr);
      pw_ctx_drop(ctx);
    }
  }
}

// Positive values round half up, so 2.5 gives 3 and 2.49 gives 2, while negative ones lose their
// fraction, so both -2.5 and -2.7 give -2. Results outside the int32_t range stop at its ends, and
// NaN gives 0.
TEST(OVItemRounding, HalfUpTowardZeroClampedNanZero) {
  struct Case { double in; int32_t out; };
  const Case cases[] = {
      {2.5, 3}, {-2.5, -2}, {-2.7, -2}, {2.49, 2}, {0.0, 0}, {-0.4, 0},
      {1e12, std::numeric_limits<int32_t>::max()},
      {-1e12, std::numeric_limits<int32_t>::min()},
      {2147483646.6, std::numeric_limits<int32_t>::max()},
      {std::numeric_limits<double>::infinity(), std::numeric_limits<int32_t>::max()},
      {std::nan(""), 0},
  };
  for (const Case& c : cases) {
    OVDoubleItem d(c.in, nullptr);
    // The previous value has its own getter and must follow the same rounding as the main value.
    d.SetDoublePrevVal(c.in);
    EXPECT_EQ(d.GetOVLongItem(), c.out) << c.in;
    EXPECT_EQ(d.GetLongPrevVal(), c.out) << c.in;
  }
}

TEST(OVItemStats, DoublePerSampleAndPerSession) {
  OVDoubleItem d(10, nullptr);
  // The raw 10 moves to the current value and the item itself becomes 10 / 4 = 2.5.
  EXPECT_EQ(d.DoAveCountPerSample(4), 0);
  EXPECT_DOUBLE_EQ(d.GetDoubleCurVal(), 10);
  EXPECT_DOUBLE_EQ(d.GetOVDoubleItem(), 2.5);
  d.SetOVDoubleItem(10);
  // A count of zero gives an average of 0 instead of dividing, and the raw value is still kept.
  EXPECT_EQ(d.DoAveCountPerSample(0), 0);
  EXPECT_DOUBLE_EQ(d.GetOVDoubleItem(), 0);
  EXPECT_DOUBLE_EQ(d.GetDoubleCurVal(), 10);

  OVDoubleItem s(nullptr);
  // The previous value carries the running sum: 4, then 4 + 6 = 10, then 10 + 2 = 12. Divided by
  // the count of 2 this gives 2, 5 and 6.
  const double values[] = {4, 6, 2}, prev[] = {4, 10, 12}, avg[] = {2, 5, 6};
  for (int i = 0; i < 3; ++i) {
    s.SetOVDoubleItem(values[i]);
    EXPECT_EQ(s.DoAveCountPerSession(2), 0);
    EXPECT_DOUBLE_EQ(s.GetDoublePrevVal(), prev[i]);
    EXPECT_DOUBLE_EQ(s.GetOVDoubleItem(), avg[i]);
  }
  // A zero count still adds to the sum, 12 + 1 = 13; just the average falls to 0.
  s.SetOVDoubleItem(1);
  EXPECT_EQ(s.DoAveCountPerSession(0), 0);
  EXPECT_DOUBLE_EQ(s.GetOVDoubleItem(), 0);
  EXPECT_DOUBLE_EQ(s.GetDoublePrevVal(), 13);

  OVDoubleItem v(1.5, nullptr);
  v.SetDoublePrevVal(2);
  EXPECT_EQ(v.DoValuePerSession(), 0);
  EXPECT_DOUBLE_EQ(v.GetOVDoubleItem(), 3.5);
}

// Int and long session sums behave alike.
template <class Item>
void CheckSessionSums() {
  // result is the return code: 0 when prev + value fits in int32_t, and 35 when it does not, in
  // which case sum is the end of the range that was passed. kMax - 1 plus 1 still fits and gives
  // 0.
  struct Case { int32_t prev, value, result, sum; };
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  const Case cases[] = {
      {10, 5, 0, 15},
      {kMax, 1, 35, kMax},       // real overflow saturates
      {10, -1, 0, 9},            // a negative addend is simply added
      {-5, -7, 0, -12},
      {kMax - 1, 1, 0, kMax},
      {kMin, -1, 35, kMin},      // overflow downward is caught too
      {kMax, kMax, 35, kMax},
  };
  for (const Case& c : cases) {
    Item item(c.value, nullptr);
    // The two kinds keep their previous value behind different setters, so the choice is made at
    // compile time.
    if constexpr (std::is_same_v<Item, OVIntItem>)
      item.SetIntPrevVal(c.prev);
    else
      item.SetLongPrevVal(c.prev);
    EXPECT_EQ(item.DoValuePerSession(), c.result) << c.prev << " + " << c.value;
    if constexpr (std::is_same_v<Item, OVIntItem>) {
      EXPECT_EQ(item.GetOVIntItem(), c.sum);
    } else {
      EXPECT_EQ(item.GetOVLongItem(), c.sum);
      // A long also stores the sum as its new previous value, ready for the next sample, and keeps
      // the bare addend as its current value.
      EXPECT_EQ(item.GetLongPrevVal(), c.sum);
      EXPECT_EQ(item.GetLongCurVal(), c.value);
    }
  }
}

TEST(OVItemStats, IntSessionSum) { CheckSessionSums<OVIntItem>(); }
TEST(OVItemStats, LongSessionSum) { CheckSessionSums<OVLongItem>(); }

TEST(OVItemKinds, GettersOfAnotherKindAreNeutral) {
  OVLongItem l(42, nullptr);
  EXPECT_EQ(l.GetOVIntItem(), 0);
  EXPECT_EQ(l.GetOVLongItem(), 42);
  // A long also answers as a double, though its int getter stays at 0.
  EXPECT_DOUBLE_EQ(l.GetOVDoubleItem(), 42);
  EXPECT_EQ(l.GetOVStringItem(), nullptr);
  EXPECT_EQ(l.GetOVDateTimeItem(), nullptr);
  l.SetOVIntItem(7);  // base version: no effect
  EXPECT_EQ(l.GetOVLongItem(), 42);
  OVIntItem i(5, nullptr);
  // Averaging succeeds on an int but does not change it.
  EXPECT_EQ(i.DoAveCountPerSample(2), 0);
  EXPECT_EQ(i.GetOVIntItem(), 5);
  EXPECT_EQ(i.GetOVLongItem(), 0);
}

TEST(OVItemKinds, CloneAndAssignCopyValuesNotReporter) {
  // No object lives at this address. It may be stored and compared, but a call that reported
  // through it would crash.
  Error* fake = reinterpret_cast<Error*>(0x10);
  OVLongItem l(9, fake);
  l.SetLongCurVal(3);
  l.SetLongPrevVal(4);
  auto c = l.Clone();
  ASSERT_EQ(c->GetItemTypeVal(), OV_ITEM_LONG);
  EXPECT_EQ(c->GetOVLongItem(), 9);
  EXPECT_EQ(c->GetLongCurVal(), 3);
  EXPECT_EQ(c->GetLongPrevVal(), 4);
  EXPECT_EQ(c->GetPtrError(), nullptr);

  OVStringItem s("text", fake);
  auto cs = s.Clone();
  EXPECT_STREQ(cs->GetOVStringItem(), "text");
  EXPECT_EQ(cs->GetOVStringItemLength(), 4u);

  OVLongItem target(1, nullptr);
  target.Assign(nullptr);
  target.Assign(&s);  // another kind: ignored
  EXPECT_EQ(target.GetOVLongItem(), 1);
  // Assignment goes through the base type on purpose: it has to reach the long's own copy code, or
  // the value would be left behind and stay 1.
  OVItem& base = target;
  base = l;
  EXPECT_EQ(target.GetOVLongItem(), 9);
  EXPECT_EQ(target.GetPtrError(), nullptr);
  OVItem& alias = target;
  base = alias;  // itself: nothing changes
  EXPECT_EQ(target.GetOVLongItem(), 9);
}

TEST(OVItemKinds, PrintOnTexts) {
  struct Case { std::unique_ptr<OVItem> item; const char* text; };
  std::vector<Case> cases;
  cases.push_back({std::make_unique<OVDoubleItem>(2.5, nullptr), "2.5"});
  cases.push_back({std::make_unique<OVIntItem>(-3, nullptr), "-3"});
  cases.push_back({std::make_unique<OVLongItem>(70000, nullptr), "70000"});
  cases.push_back({std::make_unique<OVStringItem>("abc", nullptr), "abc"});
  cases.push_back({std::make_unique<OVDateTimeItem>(), "<This is a DATE OVItem>"});
  cases.push_back({std::make_unique<OVItem>(), "<Override this for each derived class of OVItem>"});
  // 86400 seconds after the epoch is the second of January, so the text shows the month first and
  // no shift to local time.
  cases.push_back({std::make_unique<OVTimeItem>(OVTime(std::chrono::seconds(86400)), nullptr),
                   "01/02/1970 00:00:00"});
  for (const Case& c : cases) {
    std::ostringstream os;
    os << *c.item;
    EXPECT_EQ(os.str(), c.text);
  }
}

// Plain pointer arithmetic on an OVItem* would step by the size of the base and land inside an
// element. ArrayElementPtr has to step by the size of the real kind.
TEST(OVItemKinds, ArrayElementPtrStepsByKindSize) {
  std::vector<OVDoubleItem> values(3);
  values[2].SetOVDoubleItem(7.5);
  OVItem* first = &values[0];
  EXPECT_EQ(first->ArrayElementPtr(2), &values[2]);
  EXPECT_DOUBLE_EQ(first->ArrayElementPtr(2)->GetOVDoubleItem(), 7.5);
}

TEST(OVItemKinds, FactoryMakesEachKindAndRefusesOthers) {
  // The loop relies on the kind numbers being consecutive; 0 and 7 below lie just outside them.
  for (int kind = OV_ITEM_DATETIME; kind <= OV_ITEM_TIME; ++kind) {
    auto item = MakeOVItem(kind, nullptr);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetItemTypeVal(), kind);
  }
  EXPECT_EQ(MakeOVItem(0, nullptr), nullptr);
  EXPECT_EQ(MakeOVItem(7, nullptr), nullptr);
  // A default time item takes the current time; five seconds leave room for a slow machine.
  OVTimeItem now;
  const auto age = std::chrono::system_clock::now() - *now.GetOVTimeItem();
  EXPECT_LT(std::chrono::abs(age), std::chrono::seconds(5));
}

}  // namespace
