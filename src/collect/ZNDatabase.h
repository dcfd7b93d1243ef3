// ZNDatabase: the key of one database whose catalog row a view needs, a
// member of a ZNDatabaseList.
#pragma once

#include <cstdint>

#include "src/core/Base.h"
#include "src/core/MemberLists.h"

class ZNDatabase : public Base {
 public:
  explicit ZNDatabase(int32_t dbId) : dbId_(dbId) {}
  virtual ~ZNDatabase() = default;

  int32_t GetDbId() const { return dbId_; }

 private:
  int32_t dbId_;
};

template <>
struct ListKeyTraits<ZNDatabase> {
  static int32_t GetKey(const ZNDatabase& d) { return d.GetDbId(); }
};
