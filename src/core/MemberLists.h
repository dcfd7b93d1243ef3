// The lists whose members are defined in the layers above: thin classes
// over the owning-list templates. Only the member types' names are needed
// here; an operation that reads a member is a template that is compiled
// where it is called, with the member type complete.
//
// What each member type's header provides:
//   Alarm, View, DataCenter:   ListIdTraits<T>  { GetId, SetId }
//   CommandInfo:               ListKeyTraits<T> { GetKey }  (command id)
//   SummaryObj:                ListKeyTraits<T> { GetKey }  (summary id)
//   ZNDatabase:                ListKeyTraits<T> { GetKey }  (database id),
//                              constructor (int32_t dbId)
//   ZNObject:                  ListKeyTraits<T> { GetKey (database id),
//                              GetKey2 (object id) },
//                              constructor (int32_t dbId, int32_t objId)
//   DataItem:                  DataItemListTraits<T> (below)
// A class that owns one of these lists and is itself included widely
// should declare its destructor out of line, where the member type is
// complete.
#pragma once

#include <cstdint>
#include <memory>
#include <new>

#include "src/core/OwningList.h"

class Alarm;
class CacheMember;
class CommandInfo;
class DataCenter;
class DataItem;
class SummaryObj;
class View;
class ZNDatabase;
class ZNObject;

// A data item's alarms; alarm ids start at 1 again after a clear.
class AlarmList : public IdList<Alarm, IdRestart::OnClear> {};

// A client's views; view ids start at 1 again after a clear.
class ViewList : public IdList<View, IdRestart::OnClear> {};

// The client registry; a client id is never given twice in a process.
class DataCenterList : public IdList<DataCenter, IdRestart::Never> {};

// A client's callback details, found by command id (0 included).
class CommandInfoList : public KeyedList<CommandInfo> {};

// The catalog's devices and engines.
class CacheMemberList : public OwningList<CacheMember> {};

// A view table's summaries, found by summary id.
class SummaryList : public KeyedList<SummaryObj> {};

// Appends a new M(keys...) to the list; 0, or 1 (traced) when it could
// not be made or inserted. The tail of the lists' CreateAndInsertUnique.
template <class M, class List, class... Keys>
int AppendNewMember(List& list, Keys... keys) {
  std::unique_ptr<M> m(new (std::nothrow) M(keys...));
  if (!m) {
    trace(TRACE_ERR, "ERR: new failed in CreateAndInsertUnique\n");
    return 1;
  }
  if (list.Insert(std::move(m)) != 0) {
    trace(TRACE_ERR, "ERR: Insert failed in CreateAndInsertUnique\n");
    return 1;
  }
  return 0;
}

// Databases whose catalog rows must be fetched, one per database id.
class ZNDatabaseList : public KeyedList<ZNDatabase> {
 public:
  // Makes a member for dbId unless one is present; 0 when one is present
  // afterwards, 1 when it could not be made or inserted.
  template <class M = ZNDatabase>
  int CreateAndInsertUnique(int32_t dbId) {
    if (Search(dbId) != nullptr) return 0;
    return AppendNewMember<M>(*this, dbId);
  }
};

// Objects whose catalog rows must be fetched, keyed by (database id,
// object id), optionally kept in that order and walked in runs of one
// database.
class ZNObjectList : public OwningList<ZNObject> {
 public:
  // The first member with both ids, or null.
  template <class M = ZNObject>
  M* Search(int32_t dbId, int32_t objId) {
    if (IsEmpty()) return nullptr;
    M* m = FindFirst([dbId, objId](const M& x) {
      return ListKeyTraits<M>::GetKey(x) == dbId && ListKeyTraits<M>::GetKey2(x) == objId;
    });
    MoveTo(0);
    return m;
  }

  // Appends a member for the pair unless one is present; 0 when one is
  // present afterwards, 1 on failure.
  template <class M = ZNObject>
  int CreateAndInsertUnique(int32_t dbId, int32_t objId) {
    if (Search<M>(dbId, objId) != nullptr) return 0;
    return AppendNewMember<M>(*this, dbId, objId);
  }

  // Inserts a member for the pair in (database id, object id) order unless
  // an equal one is present; 0, or 1 on failure.
  template <class M = ZNObject>
  int CreateAndInsertInSortOrderUnique(int32_t dbId, int32_t objId) {
    std::unique_ptr<M> m(new (std::nothrow) M(dbId, objId));
    if (!m) {
      trace(TRACE_ERR, "ERR: new failed in CreateAndInsertInSortOrderUnique\n");
      return 1;
    }
    const uint32_t n = GetCount();
    for (uint32_t i = 0; i < n; ++i) {
      const M& x = *At(i);
      const int32_t xd = ListKeyTraits<M>::GetKey(x);
      const int32_t xo = ListKeyTraits<M>::GetKey2(x);
      if (xd == dbId && xo == objId) return 0;
      if (dbId < xd || (dbId == xd && objId < xo)) {
        if (InsertAt(i, std::move(m)) != 0) {
          trace(TRACE_ERR, "ERR: InsertAt failed in CreateAndInsertInSortOrderUnique\n");
          return 1;
        }
        return 0;
      }
    }
    if (Insert(std::move(m)) != 0) {
      trace(TRACE_ERR, "ERR: Insert failed in CreateAndInsertInSortOrderUnique\n");
      return 1;
    }
    return 0;
  }

  // Starts the run walk at the head.
  void ResetRange() { rangeCount_ = rangeStart_ = rangeEnd_ = 0; }

  // The next run of members with one database id as inclusive positions
  // first .. last; done is 1 (first and last then meaningless) once every
  // run has been handed out, at once for an empty list. Always 0.
  template <class M = ZNObject>
  int GetNextRange(uint32_t* first, uint32_t* last, int* done) {
    *done = 0;
    const uint32_t n = GetCount();
    if (n == 0 || (rangeCount_ > 0 && rangeEnd_ >= n - 1)) {
      *first = rangeStart_;
      *last = rangeEnd_;
      *done = 1;
      return 0;
    }
    const uint32_t f = rangeCount_ > 0 ? rangeEnd_ + 1 : 0;
    const int32_t db = ListKeyTraits<M>::GetKey(*At(f));
    uint32_t l = f;
    while (l + 1 < n && ListKeyTraits<M>::GetKey(*At(l + 1)) == db) ++l;
    ++rangeCount_;
    rangeStart_ = *first = f;
    rangeEnd_ = *last = l;
    return 0;
  }

 private:
  uint32_t rangeCount_ = 0;
  uint32_t rangeStart_ = 0;
  uint32_t rangeEnd_ = 0;
};

// What DataItemList reads of a data item. DataItem's header specializes it:
//   template <> struct DataItemListTraits<DataItem> {
//     static int GetName(const DataItem&);
//     static int GetStat(const DataItem&);
//     static int GetSource(const DataItem&);
//     static bool IsKey(const DataItem&);       // key flag of the first sub-column
//     static bool HasAlarm(DataItem&, int32_t alarmId);   // its AlarmList holds it
//     static bool HasFilter(const DataItem&, int32_t filterId);  // either filter slot
//   };
template <class T>
struct DataItemListTraits;

// The data items of a view, a view table or a statement group.
class DataItemList : public OwningList<DataItem> {
 public:
  template <class M = DataItem>
  int GetNumKeys() const {
    int n = 0;
    for (uint32_t i = 0; i < GetCount(); ++i)
      if (DataItemListTraits<M>::IsKey(*At(i))) ++n;
    return n;
  }

  // 0 and the position of the first match in index, or 1 and index -1.
  template <class M = DataItem>
  int Search(int name, int32_t* index) const {
    return Found(IndexOf([name](const M& d) { return DataItemListTraits<M>::GetName(d) == name; }),
                 index);
  }
  template <class M = DataItem>
  int Search(int name, int stat, int32_t* index) const {
    return Found(IndexOf([name, stat](const M& d) {
                   return DataItemListTraits<M>::GetName(d) == name &&
                          DataItemListTraits<M>::GetStat(d) == stat;
                 }),
                 index);
  }
  template <class M = DataItem>
  int SearchStat(int stat, int32_t* index) const {
    return Found(IndexOf([stat](const M& d) { return DataItemListTraits<M>::GetStat(d) == stat; }),
                 index);
  }
  template <class M = DataItem>
  int SearchSource(int source, int32_t* index) const {
    return Found(
        IndexOf([source](const M& d) { return DataItemListTraits<M>::GetSource(d) == source; }),
        index);
  }

  // 0 and the first data item whose alarms hold the alarm id, or 1 and null.
  template <class M = DataItem>
  int SearchForAlarmId(int32_t alarmId, M** pDataItem) {
    *pDataItem = FindFirst([alarmId](M& d) { return DataItemListTraits<M>::HasAlarm(d, alarmId); });
    return *pDataItem != nullptr ? 0 : 1;
  }
  // 0 and the first data item with a filter of that id, or 1 and null.
  template <class M = DataItem>
  int SearchForFilterId(int32_t filterId, M** pDataItem) {
    *pDataItem =
        FindFirst([filterId](const M& d) { return DataItemListTraits<M>::HasFilter(d, filterId); });
    return *pDataItem != nullptr ? 0 : 1;
  }

 private:
  static int Found(int32_t i, int32_t* index) {
    if (index != nullptr) *index = i;
    return i >= 0 ? 0 : 1;
  }
};
