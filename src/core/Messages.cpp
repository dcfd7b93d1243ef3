// The error message table: the code is the index.
#include "src/core/Messages.h"

// Holds the fixed error texts and looks one up by position. Because position is the code, a text
// inserted in the middle would shift the meaning of each later code. An extra text beyond
// kMessageCount fails to compile, while a missing one would leave a null entry at the end.
constexpr const char* const kMessageTable[kMessageCount] = {
    "Success.",
    "Failure.",
    "Failure to allocate memory.",
    "Connection error.",
    "Unable to connect to Velkor Server.",
    "Unable to connect to Zarnex Server.",
    "Result Table was expected but not received.",
    "Invalid username/password specified.",
    "Invalid parameter specified.",
    "Invalid Cache.",
    "Invalid ClientId or ClientId does not exist.",
    "Invalid CommandId or CommandId does not exist.",
    "Invalid ViewId.",
    "Invalid DataItem Name.",
    "Invalid DataItem StatType.",
    "Invalid DataItem Struct.",
    "DataItem Name/StatType mismatch.",
    "Invalid DataItem combination.",
    "Invalid Datatype.",
    "Invalid value count.",
    "Invalid filter value.",
    "Invalid filter range.",
    "DataItem contains filter, multiple filters per DataItem are not permitted.",
    "Invalid composite filter.",
    "Invalid server mode for this action.",
    "Missing DataItem.",
    "Invalid FilterId.",
    "Invalid AlarmId.",
    "Invalid alarm value.",
    "Invalid DataItem Name for alarm.",
    "Invalid API Function Invocation Sequence.",
    "Invalid API Function Call.",
    "Invalid Property.",
    "Invalid Context for Requested Infotype.",
    "Connection has not been closed.",
    "Arithmetic overflow.",
    "Error on login - check that Velkor Client Kit installation procedure has been run",
    "Internal error.",
};

const char* GetMessageText(int code) {
  // Both bounds are tested before indexing: 35 gives "Arithmetic overflow.", while -1 and 38 give
  // null. The text is static, so callers must not free it.
  return code >= 0 && code < kMessageCount ? kMessageTable[code] : nullptr;
}
