// The owning lists: ordered, index-addressable lists of heap members that
// the list owns. OwningList gives the positional operations every list
// shares; IdList adds the ids that alarm, view and client lists hand out;
// the named list classes of the library are thin classes over them.
//
// Members are handed in as std::unique_ptr rvalues and taken only when the
// insertion succeeds: after a failed Insert the caller still owns what it
// offered. Failures are told by the result only (1, null or index -1).
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "src/core/Base.h"
#include "src/core/Trace.h"

template <class T>
class OwningList : public Base {
 public:
  OwningList() = default;
  ~OwningList() { ClearAndDestroy(); }
  OwningList(const OwningList&) = delete;
  OwningList& operator=(const OwningList&) = delete;

  // Appends; 0, or 1 for a null member or when no room can be made.
  int Insert(std::unique_ptr<T>&& member) {
    if (!member || !Reserve()) return 1;
    members_.push_back(std::move(member));
    cursor_ = Count() - 1;
    return 0;
  }

  // Inserts so that the member stands at index (0 to the count); 0 or 1.
  int InsertAt(uint32_t index, std::unique_ptr<T>&& member) {
    if (!member || index > Count() || !Reserve()) return 1;
    members_.insert(members_.begin() + index, std::move(member));
    cursor_ = index;
    return 0;
  }

  // The member at index, or null when index is not below the count (the
  // cursor then stays).
  T* operator[](uint32_t index) {
    if (MoveTo(index) != 0) return nullptr;
    return members_[index].get();
  }
  const T* At(uint32_t index) const {
    return index < Count() ? members_[index].get() : nullptr;
  }

  // Moves the cursor to index; 1 when index is not below the count.
  int MoveTo(uint32_t index) {
    if (index >= Count()) return 1;
    cursor_ = index;
    return 0;
  }

  uint32_t GetCount() const { return Count(); }
  // Makes room for count members in all, so that filling a list of a known
  // size does not regrow it; false when the room cannot be had.
  bool ReserveFor(uint32_t count) {
    try {
      members_.reserve(count);
    } catch (const std::bad_alloc&) {
      return false;
    } catch (const std::length_error&) {
      return false;
    }
    return true;
  }
  bool IsEmpty() const { return members_.empty(); }

  // Unlinks and deletes every member.
  void ClearAndDestroy() {
    // Delete from the head, as the members were inserted; a member's
    // destructor never sees a half-moved vector.
    std::vector<std::unique_ptr<T>> doomed;
    doomed.swap(members_);
    for (auto& m : doomed) m.reset();
  }

  // Unlinks and returns the member at index, or null for a bad index.
  std::unique_ptr<T> RemoveAt(uint32_t index) {
    if (MoveTo(index) != 0) return nullptr;
    std::unique_ptr<T> m = std::move(members_[index]);
    members_.erase(members_.begin() + index);
    cursor_ = index > 0 ? index - 1 : 0;
    return m;
  }

  // Unlinks and deletes the member at index; 0, or 1 for a bad index.
  int RemoveAndDestroyAt(uint32_t index) {
    std::unique_ptr<T> m = RemoveAt(index);
    if (!m) return 1;
    m.reset();
    return 0;
  }

  // Deletes, in one pass, the members at the positions for which
  // doomed(position) holds; the others keep their order. The number
  // deleted.
  template <class Pred>
  uint32_t RemoveAndDestroyWhere(Pred doomed) {
    const uint32_t n = Count();
    uint32_t kept = 0;
    for (uint32_t i = 0; i < n; ++i) {
      if (doomed(i)) {
        members_[i].reset();
        continue;
      }
      if (kept != i) members_[kept] = std::move(members_[i]);
      ++kept;
    }
    members_.erase(members_.begin() + kept, members_.end());
    cursor_ = 0;
    return n - kept;
  }

  // Unlinks and returns the head member (null when empty).
  std::unique_ptr<T> Get() { return RemoveAt(0); }

  // The first member for which pred holds, or null.
  template <class Pred>
  T* FindFirst(Pred pred) const {
    for (const auto& m : members_)
      if (pred(*m)) return m.get();
    return nullptr;
  }

  // The position of the first member for which pred holds, or -1.
  template <class Pred>
  int32_t IndexOf(Pred pred) const {
    for (uint32_t i = 0; i < Count(); ++i)
      if (pred(*members_[i])) return static_cast<int32_t>(i);
    return -1;
  }

  // Unlinks and returns the first member for which pred holds, or null.
  template <class Pred>
  std::unique_ptr<T> RemoveFirst(Pred pred) {
    const int32_t i = IndexOf(pred);
    if (i < 0) return nullptr;
    std::unique_ptr<T> m = std::move(members_[static_cast<uint32_t>(i)]);
    members_.erase(members_.begin() + i);
    cursor_ = 0;
    return m;
  }

  // The position the last positional operation left.
  uint32_t GetCursor() const { return cursor_; }

 protected:
  // Unlinks every member without deleting it; for lists whose members are
  // owned elsewhere while they are listed.
  void ReleaseAll() {
    for (auto& m : members_) (void)m.release();
    members_.clear();
  }

 private:
  uint32_t Count() const { return static_cast<uint32_t>(members_.size()); }
  // Makes room for one more member so that the insertion itself cannot
  // fail after the member has been taken.
  bool Reserve() {
    if (members_.size() >= UINT32_MAX - 1) return false;
    if (members_.size() < members_.capacity()) return true;
    try {
      members_.reserve(members_.size() < 4 ? 4 : members_.size() * 2);
    } catch (const std::bad_alloc&) {
      return false;
    } catch (const std::length_error&) {
      return false;
    }
    return true;
  }

  std::vector<std::unique_ptr<T>> members_;
  uint32_t cursor_ = 0;
};

// How an id list reads and sets a member's id. The header of each member
// type specializes it:
//   template <> struct ListIdTraits<View> {
//     static int32_t GetId(const View& v);
//     static void SetId(View& v, int32_t id);
//   };
template <class T>
struct ListIdTraits;

// Whether an id list starts its ids again at 1 when it is cleared.
enum class IdRestart { OnClear, Never };

// A list that gives each inserted member the next id: 1, 2, 3 ... up to
// 2147483646; a removed id is not given again.
template <class T, IdRestart Restart>
class IdList : public OwningList<T> {
 public:
  static constexpr uint32_t kIdLimit = 2147483647u;  // no id reaches it

  // Appends and gives the member its id; 1 (and no id used up) when the
  // ids are exhausted or the member cannot be appended.
  int Insert(std::unique_ptr<T>&& member) {
    if (idGenerator_ >= kIdLimit) {
      trace(TRACE_ERR, "ERR: IdList::Insert() Failed\n     id_generator >= INT_MAX\n");
      return 1;
    }
    T* raw = member.get();
    if (OwningList<T>::Insert(std::move(member)) != 0) return 1;
    ListIdTraits<T>::SetId(*raw, static_cast<int32_t>(idGenerator_));
    ++idGenerator_;
    return 0;
  }
  // Members get their ids in order of insertion only.
  int InsertAt(uint32_t index, std::unique_ptr<T>&& member) = delete;

  // The member with this id, or null; Remove also unlinks it and hands it
  // to the caller.
  T* Search(int32_t id) {
    if (!InRange(id) || this->IsEmpty()) return nullptr;
    T* m = this->FindFirst([id](const T& x) { return ListIdTraits<T>::GetId(x) == id; });
    this->MoveTo(0);
    return m;
  }
  std::unique_ptr<T> Remove(int32_t id) {
    if (!InRange(id) || this->IsEmpty()) return nullptr;
    auto m = this->RemoveFirst([id](const T& x) { return ListIdTraits<T>::GetId(x) == id; });
    this->MoveTo(0);
    return m;
  }

  // Deletes every member; view and alarm lists then start their ids at 1
  // again, the client registry never does.
  void ClearAndDestroy() {
    OwningList<T>::ClearAndDestroy();
    if (Restart == IdRestart::OnClear) idGenerator_ = 1;
  }

  // The id the next inserted member gets.
  uint32_t GetIdGenerator() const { return idGenerator_; }

 protected:
  // For tests that need the id limit without inserting two billion members.
  void SetIdGenerator(uint32_t next) { idGenerator_ = next; }

 private:
  bool InRange(int32_t id) const {
    return id != 0 && static_cast<uint32_t>(id) < idGenerator_;
  }
  uint32_t idGenerator_ = 1;
};

// How a keyed list reads a member's key. The header of each member type
// specializes it:
//   template <> struct ListKeyTraits<CommandInfo> {
//     static int32_t GetKey(const CommandInfo& c);
//   };
template <class T>
struct ListKeyTraits;

// A list searched by the int key of its members (no range check).
template <class T>
class KeyedList : public OwningList<T> {
 public:
  T* Search(int32_t key) {
    if (this->IsEmpty()) return nullptr;
    T* m = this->FindFirst([key](const T& x) { return ListKeyTraits<T>::GetKey(x) == key; });
    this->MoveTo(0);
    return m;
  }
  std::unique_ptr<T> Remove(int32_t key) {
    if (this->IsEmpty()) return nullptr;
    auto m = this->RemoveFirst([key](const T& x) { return ListKeyTraits<T>::GetKey(x) == key; });
    if (!this->IsEmpty()) this->MoveTo(0);
    return m;
  }
  bool Contains(int32_t key) const {
    return this->FindFirst([key](const T& x) { return ListKeyTraits<T>::GetKey(x) == key; }) !=
           nullptr;
  }
};
