// Test support for the core layer: a client registry of one fake client
// whose command-information list is a keyed list of small entries, and a
// recorder of the reports that reach it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "src/core/Error.h"
#include "src/core/OwningList.h"

struct FakeInfo {
  int commandId = 0;
  int kind = CMDINFO_KIND_ERROR;
  ErrorDetails details;
};

template <>
struct ListKeyTraits<FakeInfo> {
  static int32_t GetKey(const FakeInfo& f) { return f.commandId; }
};

class FakeClient : public ErrorClientContext {
 public:
  void* userData = nullptr;
  KeyedList<FakeInfo> infos;

  void* GetErrorUserData() override { return userData; }
  bool ContainsCommandInfo(int id) override { return infos.Contains(id); }
  int GetCommandInfoKind(int id) override { return infos.Search(id)->kind; }
  void SetCommandInfoKind(int id, int kind) override { infos.Search(id)->kind = kind; }
  void SetCommandInfoError(int id, const ErrorDetails& d) override { infos.Search(id)->details = d; }
  ErrorDetails GetCommandInfoError(int id) override { return infos.Search(id)->details; }
  int InsertErrorCommandInfo(int id, const ErrorDetails& d) override {
    auto f = std::make_unique<FakeInfo>();
    f->commandId = id;
    f->details = d;
    return infos.Insert(std::move(f));
  }
  void RemoveCommandInfo(int id) override { infos.Remove(id).reset(); }
};

// Registers one client id; installed as the process lookup while it lives.
class FakeRegistry : public ClientLookup {
 public:
  explicit FakeRegistry(int clientId) : clientId_(clientId), client_(std::make_shared<FakeClient>()) {
    Error::SetClientLookup(this);
  }
  ~FakeRegistry() override { Error::SetClientLookup(nullptr); }
  std::shared_ptr<ErrorClientContext> ValidateDataCenter(int clientId) override {
    return clientId == clientId_ ? client_ : nullptr;
  }
  FakeClient& client() { return *client_; }

 private:
  int clientId_;
  std::shared_ptr<FakeClient> client_;
};

// One delivered pre-11.1 report.
struct Report {
  int clientId, code, severity, mapped, source;
  std::string message;
  int functionId;
};

// Collects the pre-11.1 reports of the current test.
inline std::vector<Report>& Reports() {
  static std::vector<Report> reports;
  return reports;
}

inline int RecordReport(int clientId, int code, int severity, int mapped, int source,
                        const char* message, int functionId) {
  Reports().push_back({clientId, code, severity, mapped, source, message, functionId});
  return 0;
}

// A registered pre-11.1 reporter whose reports land in Reports().
struct RecordingReporter {
  FakeRegistry registry{7};
  Error error{VKL_API_VER_PRE11_1};
  RecordingReporter() {
    Reports().clear();
    error.SetClientId(7);
    error.SetErrorHandler(static_cast<VKL_ERROR_CALLBACK>(&RecordReport));
  }
};
