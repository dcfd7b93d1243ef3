// ZNObject: the key of one database object whose catalog row a view needs,
// a member of a ZNObjectList. Ordered by database id, then object id, so a
// sorted list holds each database's objects together.
#pragma once

#include <cstdint>

#include "src/core/Base.h"
#include "src/core/MemberLists.h"

class ZNObject : public Base {
 public:
  ZNObject(int32_t dbId, int32_t objId) : dbId_(dbId), objId_(objId) {}
  virtual ~ZNObject() = default;

  int32_t GetDbId() const { return dbId_; }
  int32_t GetObjId() const { return objId_; }

  // Both ids equal; false for an absent other (traced).
  bool operator==(const ZNObject* other) const;
  // By database id, then object id, as signed values; false for an absent
  // other (traced).
  bool operator<(const ZNObject* other) const;

 private:
  int32_t dbId_;
  int32_t objId_;
};

template <>
struct ListKeyTraits<ZNObject> {
  static int32_t GetKey(const ZNObject& o) { return o.GetDbId(); }
  static int32_t GetKey2(const ZNObject& o) { return o.GetObjId(); }
};
