/*
 * Tests the owning list and the lists built on it: lists that hand out ids, lists of plain cells,
 * and lists searched or sorted by key. The lists read their members through traits, so the small
 * member types and their trait specializations come first and must be visible before a list of
 * that type is used. Ownership moves in with an insertion and out with a removal, while a refused
 * insertion leaves the member with the caller. Member counts its living objects, which lets the
 * tests notice both a leak and a double deletion.
 */
#include "src/core/OwningList.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "src/core/ItemList.h"
#include "src/core/MemberLists.h"

// Small stand-ins for the members defined in the layers above.
struct Member {
  explicit Member(int v) : value(v) { ++live; }
  ~Member() { --live; }
  int value;
  int32_t id = 0;
  // Shared by the whole test program, so each test has to destroy its members or the next exact
  // count will be off.
  static int live;
};
int Member::live = 0;

// An id list writes the id it hands out through SetId and finds members again through GetId.
template <>
struct ListIdTraits<Member> {
  static int32_t GetId(const Member& m) { return m.id; }
  static void SetId(Member& m, int32_t id) { m.id = id; }
};

class ZNObject {
 public:
  ZNObject(int32_t db, int32_t obj) : db_(db), obj_(obj) {}
  int32_t Db() const { return db_; }
  int32_t Obj() const { return obj_; }

 private:
  int32_t db_, obj_;
};
// Two keys: the sorted insertion orders by GetKey and, where that is equal, by GetKey2.
template <>
struct ListKeyTraits<ZNObject> {
  static int32_t GetKey(const ZNObject& o) { return o.Db(); }
  static int32_t GetKey2(const ZNObject& o) { return o.Obj(); }
};

class ZNDatabase {
 public:
  explicit ZNDatabase(int32_t db) : db_(db) {}
  int32_t Db() const { return db_; }

 private:
  int32_t db_;
};
// One key is enough here, since databases are created and looked up by a single number.
template <>
struct ListKeyTraits<ZNDatabase> {
  static int32_t GetKey(const ZNDatabase& d) { return d.Db(); }
};

class DataItem {
 public:
  DataItem(int name, int stat, int source, bool key) : name_(name), stat_(stat), source_(source), key_(key) {}
  int name_, stat_, source_;
  bool key_;
  // 0 means no alarm or filter is attached; the searches below ask for ids above 0.
  int alarmId = 0, filterId = 0;
};
template <>
struct DataItemListTraits<DataItem> {
  static int GetName(const DataItem& d) { return d.name_; }
  static int GetStat(const DataItem& d) { return d.stat_; }
  static int GetSource(const DataItem& d) { return d.source_; }
  static bool IsKey(const DataItem& d) { return d.key_; }
  static bool HasAlarm(DataItem& d, int32_t id) { return d.alarmId == id; }
  static bool HasFilter(const DataItem& d, int32_t id) { return d.filterId == id; }
};

namespace {

using RestartList = IdList<Member, IdRestart::OnClear>;
using RegistryList = IdList<Member, IdRestart::Never>;

// Reaches the id limit without inserting two billion members.
class NearLimit : public RegistryList {
 public:
  using RegistryList::SetIdGenerator;
};

std::unique_ptr<Member> M(int v) { return std::make_unique<Member>(v); }

std::vector<int> Values(OwningList<Member>& list) {
  std::vector<int> out;
  for (uint32_t i = 0; i < list.GetCount(); ++i) out.push_back(list[i]->value);
  return out;
}

// Runs random operations on the list and on a plain vector side by side and compares them after
// each step. Two of the seven operations add and three remove, so the list stays short, and the
// empty list and its end positions come up often.
TEST(OwningList, ModelOfPositionalOperations) {
  // A fixed seed and plain remainders give the same sequence on any platform, so a failing step
  // can be repeated.
  std::mt19937 rng(20261219);
  OwningList<Member> list;
  std::vector<int> model;
  int next = 0;
  for (int step = 0; step < 4000; ++step) {
    const uint32_t n = static_cast<uint32_t>(model.size());
    // pos reaches n + 1. Position n appends when inserting and is refused when removing, while n +
    // 1 is refused by both.
    const uint32_t pos = n == 0 ? 0 : rng() % (n + 2);  // sometimes past the end
    switch (rng() % 7) {
      case 0:
        ASSERT_EQ(list.Insert(M(next)), 0);
        model.push_back(next++);
        break;
      case 1: {
        auto m = M(next);
        // std::move by itself takes nothing; the member leaves m just when the list accepts it. A
        // refused one dies with m at the end of this block, before the living members are counted.
        const int r = list.InsertAt(pos, std::move(m));
        if (pos <= n) {
          ASSERT_EQ(r, 0);
          model.insert(model.begin() + pos, next);
        } else {
          ASSERT_EQ(r, 1);
          ASSERT_NE(m, nullptr);  // still the caller's
        }
        // The number is used up even after a refusal, so values in the model stay unique and a
        // mix-up of two members would show.
        ++next;
        break;
      }
      case 2: {
        auto m = list.RemoveAt(pos);
        if (pos < n) {
          ASSERT_NE(m, nullptr);
          ASSERT_EQ(m->value, model[pos]);
          model.erase(model.begin() + pos);
        } else {
          ASSERT_EQ(m, nullptr);
        }
        break;
      }
      case 3:
        ASSERT_EQ(list.RemoveAndDestroyAt(pos), pos < n ? 0 : 1);
        if (pos < n) model.erase(model.begin() + pos);
        break;
      case 4: {
        Member* m = list[pos];
        if (pos < n)
          ASSERT_EQ(m->value, model[pos]);
        else
          ASSERT_EQ(m, nullptr);
        break;
      }
      case 5: {
        auto head = list.Get();
        if (n > 0) {
          ASSERT_EQ(head->value, model.front());
          model.erase(model.begin());
        } else {
          ASSERT_EQ(head, nullptr);
        }
        break;
      }
      case 6:
        // Clearing is made rare, one draw in forty, so that the list has a chance to grow between
        // clears.
        if (rng() % 40 == 0) {
          list.ClearAndDestroy();
          model.clear();
        }
        break;
    }
    ASSERT_EQ(list.GetCount(), model.size());
    ASSERT_EQ(list.IsEmpty(), model.empty());
    // Members taken out by RemoveAt or Get have died with their local pointers by now, so what
    // lives is exactly what the list owns.
    ASSERT_EQ(Member::live, static_cast<int>(model.size()) + 0);
  }
  ASSERT_EQ(Values(list), model);
}

TEST(OwningList, RefusedInsertionsLeaveTheMemberWithTheCaller) {
  OwningList<Member> list;
  EXPECT_EQ(list.Insert(nullptr), 1);
  auto m = M(1);
  EXPECT_EQ(list.InsertAt(1, std::move(m)), 1);  // count + 1
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(list.InsertAt(0, std::move(m)), 0);  // count: appends
  EXPECT_EQ(m, nullptr);
  EXPECT_EQ(list.GetCount(), 1u);
  // With one member the last position is 0, so moving to 1 is refused.
  EXPECT_EQ(list.MoveTo(1), 1);
  EXPECT_EQ(list[1], nullptr);
  auto only = list.RemoveAt(0);
  ASSERT_NE(only, nullptr);
  EXPECT_TRUE(list.IsEmpty());
}

TEST(OwningList, DestructorDeletesMembers) {
  {
    OwningList<Member> list;
    list.Insert(M(1));
    list.Insert(M(2));
    EXPECT_EQ(Member::live, 2);
  }
  EXPECT_EQ(Member::live, 0);
}

TEST(IdList, IdsInOrderNeverReissuedRestartOnlyForViewsAndAlarms) {
  RestartList views;
  RegistryList clients;
  for (int i = 0; i < 3; ++i) {
    views.Insert(M(i));
    clients.Insert(M(i));
  }
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(views[i]->id, static_cast<int32_t>(i + 1));
    EXPECT_EQ(clients[i]->id, static_cast<int32_t>(i + 1));
  }
  // The highest id is removed on purpose: a list that took its next id from the members it still
  // holds would give 3 again.
  auto gone = views.Remove(3);
  ASSERT_NE(gone, nullptr);
  EXPECT_EQ(gone->id, 3);
  views.Insert(M(9));
  EXPECT_EQ(views[2]->id, 4);  // 3 is not given again
  EXPECT_EQ(views.Search(3), nullptr);
  EXPECT_EQ(views.Search(4)->value, 9);

  // Both lists are emptied, but just the OnClear list starts over at 1. The other has given out 1
  // to 3 and goes on with 4.
  views.ClearAndDestroy();
  clients.ClearAndDestroy();
  views.Insert(M(0));
  clients.Insert(M(0));
  EXPECT_EQ(views[0]->id, 1);
  EXPECT_EQ(clients[0]->id, 4);
}

// Ids that can be found run from 1 up to one below the generator. After two insertions the
// generator stands at 3, so 1 and 2 are the valid ones.
TEST(IdList, SearchRefusesIdsOutOfRange) {
  RestartList list;
  EXPECT_EQ(list.Search(1), nullptr);  // empty
  list.Insert(M(0));
  list.Insert(M(1));
  EXPECT_EQ(list.Search(0), nullptr);
  EXPECT_EQ(list.Search(3), nullptr);  // the generator's current value
  EXPECT_EQ(list.Search(-1), nullptr);
  EXPECT_EQ(list.Remove(-1), nullptr);
  EXPECT_NE(list.Search(2), nullptr);
  EXPECT_EQ(list.GetCount(), 2u);
}

TEST(IdList, LastIdIs2147483646) {
  NearLimit list;
  // The generator holds the next id to give. It gives 2147483646, moves to 2147483647, the largest
  // int32_t, and there Insert refuses.
  list.SetIdGenerator(2147483646u);
  ASSERT_EQ(list.Insert(M(0)), 0);
  EXPECT_EQ(list[0]->id, 2147483646);
  auto m = M(1);
  EXPECT_EQ(list.Insert(std::move(m)), 1);
  ASSERT_NE(m, nullptr);
  // The refusal comes before an id is written, so the member can still go into another list
  // unchanged.
  EXPECT_EQ(m->id, 0);
  EXPECT_EQ(list.GetCount(), 1u);
  EXPECT_EQ(list.GetIdGenerator(), 2147483647u);
  EXPECT_NE(list.Search(2147483646), nullptr);
}

TEST(CellLists, LongListIsAQueueItemListClearKeepsMembers) {
  LongList queue;
  // Search compares the stored numbers themselves, and Get takes them from the head, so they come
  // out in the order they went in.
  for (int32_t v : {5, 3, 8}) queue.Insert(std::make_unique<int32_t>(v));
  ASSERT_NE(queue.Search(3), nullptr);
  EXPECT_EQ(queue.Search(4), nullptr);
  std::vector<int32_t> out;
  while (auto v = queue.Get()) out.push_back(*v);
  EXPECT_EQ(out, (std::vector<int32_t>{5, 3, 8}));

  OVLongItem owned(4, nullptr);
  ItemList working;
  // The item lives on the stack, so the list must let go of it without deleting it.
  // ClearAndDestroy, or leaving it in for the list's destructor, would delete memory that did not
  // come from new.
  working.Insert(std::unique_ptr<OVItem>(&owned));
  working.Clear();  // unlinks only; the item is still ours
  EXPECT_TRUE(working.IsEmpty());
  EXPECT_EQ(owned.GetOVLongItem(), 4);

  SizetList rows;
  rows.Insert(std::make_unique<size_t>(7));
  EXPECT_EQ(rows.RemoveAndDestroyAt(1), 1);
  EXPECT_EQ(rows.RemoveAndDestroyAt(0), 0);
}

TEST(ZNObjectList, SortedUniqueInsertion) {
  ZNObjectList list;
  // (2, 7) goes in front of (5, 9), and (5, 3) goes between them. The second (2, 7) is a
  // duplicate: the call still returns 0 but adds nothing.
  const std::pair<int32_t, int32_t> in[] = {{5, 9}, {2, 7}, {5, 3}, {2, 7}};
  for (auto [db, obj] : in) EXPECT_EQ(list.CreateAndInsertInSortOrderUnique(db, obj), 0);
  ASSERT_EQ(list.GetCount(), 3u);
  const std::pair<int32_t, int32_t> want[] = {{2, 7}, {5, 3}, {5, 9}};
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(list[i]->Db(), want[i].first);
    EXPECT_EQ(list[i]->Obj(), want[i].second);
  }
  // This insertion looks for duplicates but does not sort, so (1, 1) ends up last although it is
  // the smallest pair.
  EXPECT_EQ(list.CreateAndInsertUnique(1, 1), 0);  // appended at the tail
  EXPECT_EQ(list.CreateAndInsertUnique(1, 1), 0);
  EXPECT_EQ(list.GetCount(), 4u);
  EXPECT_EQ(list[3]->Db(), 1);
  EXPECT_NE(list.Search(5, 3), nullptr);
  EXPECT_EQ(list.Search(5, 4), nullptr);

  ZNDatabaseList dbs;
  for (int32_t db : {4, 2, 4}) EXPECT_EQ(dbs.CreateAndInsertUnique(db), 0);
  EXPECT_EQ(dbs.GetCount(), 2u);
}

struct RangeRun { uint32_t first, last; };

std::vector<RangeRun> Runs(ZNObjectList& list) {
  std::vector<RangeRun> runs;
  // The list remembers where the walk stands, so it has to be rewound before a new one starts.
  list.ResetRange();
  // The limit turns a walk that never reports its end into a failure instead of a hang.
  for (int guard = 0; guard < 100; ++guard) {
    uint32_t first = 99, last = 99;
    int done = 0;
    EXPECT_EQ(list.GetNextRange(&first, &last, &done), 0);
    // The call that sets done brings no range of its own, so a list with one run takes two calls.
    if (done) return runs;
    runs.push_back({first, last});
  }
  ADD_FAILURE() << "range walk never ended";
  return runs;
}

// A range is a pair of positions, both inclusive, over neighbours with the same database: 2, 2, 5,
// 7, 7, 7 gives 0 to 1, 2 to 2 and 3 to 5.
TEST(ZNObjectList, RangesAreRunsOfOneDatabase) {
  struct Case { std::vector<int32_t> dbs; std::vector<RangeRun> runs; };
  const Case cases[] = {
      {{2, 2, 5, 7, 7, 7}, {{0, 1}, {2, 2}, {3, 5}}},
      {{4}, {{0, 0}}},
      {{1, 2, 3}, {{0, 0}, {1, 1}, {2, 2}}},
      {{}, {}},  // an empty list is done at once
  };
  for (const Case& c : cases) {
    ZNObjectList list;
    int32_t obj = 0;
    // obj grows with each insertion, because equal pairs would be dropped as duplicates and
    // shorten the runs.
    for (int32_t db : c.dbs) list.CreateAndInsertUnique(db, ++obj);
    const std::vector<RangeRun> runs = Runs(list);
    ASSERT_EQ(runs.size(), c.runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].first, c.runs[i].first);
      EXPECT_EQ(runs[i].last, c.runs[i].last);
    }
    // Asking again after the end stays done.
    uint32_t f, l;
    int done = 0;
    list.GetNextRange(&f, &l, &done);
    EXPECT_EQ(done, 1);
  }
}

// The searches return 0 when something is found and 1 when not. Name 33 occurs at positions 1 and
// 2 and the first one wins, unless a stat is given as well. A miss sets the index to -1 or the
// pointer to null, so an old result cannot be mistaken for a new one.
TEST(DataItemList, SearchesByNameStatSourceAlarmAndFilter) {
  DataItemList list;
  list.Insert(std::make_unique<DataItem>(1, 1, 4, true));
  list.Insert(std::make_unique<DataItem>(33, 3, 2, false));
  list.Insert(std::make_unique<DataItem>(33, 5, 2, false));
  list[2]->alarmId = 6;
  list[1]->filterId = 2;
  int32_t index = 7;
  EXPECT_EQ(list.Search(33, &index), 0);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(list.Search(33, 5, &index), 0);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(list.Search(33, 6, &index), 1);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(list.SearchStat(1, &index), 0);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(list.SearchSource(3, &index), 1);
  EXPECT_EQ(list.GetNumKeys(), 1);
  DataItem* found = nullptr;
  EXPECT_EQ(list.SearchForAlarmId(6, &found), 0);
  EXPECT_EQ(found, list[2]);
  EXPECT_EQ(list.SearchForFilterId(9, &found), 1);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(list.SearchForFilterId(2, &found), 0);
  EXPECT_EQ(found, list[1]);
}

}  // namespace
