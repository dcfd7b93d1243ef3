/*
 * Compares object keys by value through a pointer operand, tracing a null one instead of
 * dereferencing it.
 */
#include "src/collect/ZNObject.h"

#include "src/core/Trace.h"

bool ZNObject::operator==(const ZNObject* other) const {
  if (other == nullptr) {
    trace(TRACE_ERR, "ERR: ZNObject::operator==() passed NULL pointer\n");
    return false;
  }
  return dbId_ == other->dbId_ && objId_ == other->objId_;
}

bool ZNObject::operator<(const ZNObject* other) const {
  if (other == nullptr) {
    trace(TRACE_ERR, "ERR: ZNObject::operator < passed NULL pointer\n");
    return false;
  }
  // (1, 9) sorts before (2, 3): object ids decide only within one database.
  if (dbId_ != other->dbId_) return dbId_ < other->dbId_;
  return objId_ < other->objId_;
}
