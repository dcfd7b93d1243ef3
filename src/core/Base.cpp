// Base: the reporter pointer and the process-wide common-services context.
#include "src/core/Base.h"

#include <atomic>

#include "src/core/Error.h"
#include "src/core/Trace.h"

namespace {
std::atomic<PW_CONTEXT*> g_pwContext{nullptr};
}  // namespace

int Base::init() {
  trace(TRACE_MSG, "MSG: Inside Base::init()\n");
  return 0;
}

PW_CONTEXT* Base::GetPwContext() { return g_pwContext.load(std::memory_order_acquire); }

// The release store pairs with the acquire load in GetPwContext, so a thread that sees the new
// pointer also sees what was written to the context before this call. Only the pointer is kept; a
// context it replaces is not freed.
void Base::SetPwContext(PW_CONTEXT* context) {
  g_pwContext.store(context, std::memory_order_release);
}

int Base::ReportError(int code, int severity, int source, int functionId) const {
  if (error_ == nullptr) {
    trace(TRACE_ERR, "ERR: no error reporter for code %d, function id %d\n", code, functionId);
    return 1;
  }
  return error_->DoErrCallback(code, severity, source, functionId);
}

void Base::SetErrorMessage(const char* text) const {
  if (error_ != nullptr) error_->SetMessage(text);
}
