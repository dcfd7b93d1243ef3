// The accessors a value kind does not answer.
#include "src/access/Value.h"

#include "src/core/Trace.h"

// Runs for a kind that does not override the accessor, so the 0 is no cell content: getLong on a
// NullValue traces type 6 and returns 0.
int32_t Value::getLong() const {
  trace(TRACE_ERR, "ERR: Value::getLong on a value of type %d", getType());
  return 0;
}

double Value::getDouble() const {
  trace(TRACE_ERR, "ERR: Value::getDouble on a value of type %d", getType());
  return 0.0;
}

std::string Value::getString() const {
  trace(TRACE_ERR, "ERR: Value::getString on a value of type %d", getType());
  return {};
}

DateTimeBytes Value::getDateTime() const {
  trace(TRACE_ERR, "ERR: Value::getDateTime on a value of type %d", getType());
  return {};
}
