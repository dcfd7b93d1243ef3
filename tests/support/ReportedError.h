// One error report as an application's callback sees it, whichever
// convention delivered it: comparable, so a test can expect a whole report
// at once, and printable, so a failed expectation shows what came.
#pragma once

#include <cstdlib>
#include <ostream>
#include <string>

#include "vkl.h"

namespace vkltest {

struct ReportedError {
  int clientId = 0;
  int code = -1;
  int severity = -1;
  int mappedSeverity = -1;
  int source = -1;
  std::string message;
  int functionId = -1;
  friend bool operator==(const ReportedError&, const ReportedError&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const ReportedError& r) {
  return out << "{client " << r.clientId << ", code " << r.code << ", severity " << r.severity
             << ", mapped " << r.mappedSeverity << ", source " << r.source << ", function "
             << r.functionId << ", \"" << r.message << "\"}";
}

// What a pre-11.1 callback was handed; a null text reads "(null)".
inline ReportedError PreReport(int clientId, int code, int severity, int mapped, int source,
                               const char* message, int functionId) {
  return ReportedError{clientId, code, severity, mapped, source,
                       message != nullptr ? message : "(null)", functionId};
}

// What an 11.1 callback reads back with vkl_get_command_info during its
// call; a value it cannot read keeps its default.
inline ReportedError ReadReport(int clientId, int commandId) {
  ReportedError r;
  r.clientId = clientId;
  vkl_get_command_info(clientId, commandId, VKL_INFO_ERROR_CODE, &r.code, nullptr);
  vkl_get_command_info(clientId, commandId, VKL_INFO_ERROR_SEVERITY, &r.severity, nullptr);
  vkl_get_command_info(clientId, commandId, VKL_INFO_ERROR_MAPPED_SEVERITY, &r.mappedSeverity,
                       nullptr);
  vkl_get_command_info(clientId, commandId, VKL_INFO_ERROR_SOURCE, &r.source, nullptr);
  vkl_get_command_info(clientId, commandId, VKL_INFO_ERROR_FUNCTIONID, &r.functionId, nullptr);
  char* text = nullptr;
  if (vkl_get_command_info(clientId, commandId, VKL_INFO_ERROR_MESSAGE, &text, nullptr) == 0) {
    r.message = text;
    std::free(text);
  }
  return r;
}

}  // namespace vkltest
