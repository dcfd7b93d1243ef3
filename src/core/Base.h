// Base: the part nearly every class of the library carries, the Error it
// reports through. It also holds the process-wide common-services context
// that value comparisons use once the process set-up has made it.
#pragma once

#include "platform/pw/pw.h"

class Error;

class Base {
 public:
  Base() = default;
  explicit Base(Error* error) : error_(error) {}

  Error* GetPtrError() const { return error_; }
  void SetPtrError(Error* error) { error_ = error; }

  // Process-wide start-up hook, run by the process set-up. The catalog
  // tables are static data read in place and numbers are formatted into
  // local strings, so nothing has to be built here; it returns 0.
  static int init();

  // The process-wide common-services context (made by the process set-up);
  // null until it is set. Set once at set-up, read by any thread.
  static PW_CONTEXT* GetPwContext();
  static void SetPwContext(PW_CONTEXT* context);

 protected:
  // Reports through this object's Error; with no Error only a trace line
  // is written. Returns what Error::DoErrCallback returns, 1 without one.
  int ReportError(int code, int severity, int source, int functionId) const;
  // Sets the pending message of this object's Error, if it has one.
  void SetErrorMessage(const char* text) const;

 private:
  Error* error_ = nullptr;  // not owned
};
