// What the catalog tests share: a reporter that keeps every report, and a
// recording stand-in for the Zarnex Server's side of a server control that
// answers scripted texts with result tables and keeps every text it was
// sent, in order.
#pragma once

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/pw/pw.h"
#include "src/access/OVCommandHandler.h"
#include "src/access/OVConnectionHandler.h"
#include "src/access/ResultTable.h"
#include "src/access/ServerControl.h"
#include "src/collect/Cache.h"
#include "tests/support/RegisteredPre11Client.h"

namespace collecttest {

struct Reported {
  int code;
  int source;
  int functionId;
  bool operator==(const Reported&) const = default;
};

inline std::vector<Reported>& Reports() {
  static std::vector<Reported> reports;
  return reports;
}

class Reporter : public vkltest::RegisteredPre11Client {
 public:
  Reporter() : RegisteredPre11Client(5, &Record) { Reports().clear(); }

 private:
  static int Record(int, int code, int, int, int source, const char*, int functionId) {
    Reports().push_back({code, source, functionId});
    return 0;
  }
};

// One result table of a scripted answer.
struct Table {
  std::vector<std::string> names;
  std::vector<int> types;  // VALUE_T_*
  std::vector<std::vector<std::shared_ptr<Value>>> rows;
};

inline std::shared_ptr<Value> L(int32_t v) { return std::make_shared<LongValue>(v); }
inline std::shared_ptr<Value> S(const std::string& v) { return std::make_shared<StringValue>(v); }
inline std::shared_ptr<Value> N() { return std::make_shared<NullValue>(); }
inline std::shared_ptr<Value> D(int32_t days, int32_t ticks) {
  const PW_DATETIME dt{days, ticks};
  DateTimeBytes bytes{};
  static_assert(sizeof dt == sizeof bytes);
  std::memcpy(bytes.data(), &dt, sizeof dt);
  return std::make_shared<DateTimeValue>(bytes);
}

// Values are shared by a script and copied into each answer.
inline std::unique_ptr<Value> Copy(const Value& v) {
  switch (v.getType()) {
    case VALUE_T_LONG: return std::make_unique<LongValue>(v.getLong());
    case VALUE_T_DOUBLE: return std::make_unique<DoubleValue>(v.getDouble());
    case VALUE_T_STRING: return std::make_unique<StringValue>(v.getString());
    case VALUE_T_DATETIME: return std::make_unique<DateTimeValue>(v.getDateTime());
    default: return std::make_unique<NullValue>();
  }
}

class FakeZarnex : public ServerControl {
 public:
  explicit FakeZarnex(Error* error)
      : ServerControl(VKL_SERVER_MODE_LIVE, "VELKOR", "user", "", "test", "", error, 0, 0),
        handler_(error),
        connHandler_(VKL_SERVER_T_ZN, error) {}

  // The answer to an exact text: its tables (none: a command that gives no
  // table). A text with no answer fails to send.
  void On(const std::string& text, std::vector<Table> tables) { answers_[text] = std::move(tables); }
  void Fail(const std::string& text) { answers_.erase(text); }
  // Lines the memory-usage report delivers to the connection handler.
  std::vector<std::string> memUsageLines;
  std::string serverName = "ZARNEX_FAKE";

  int SetServerCommand(int serverType, const char* text) override {
    pending_ = serverType == VKL_SERVER_T_ZN && text != nullptr ? text : "";
    return 0;
  }
  int SendCommandToServer(int serverType, int) override {
    handler_.DestroyTables();
    if (serverType != VKL_SERVER_T_ZN) return 1;
    sent.push_back(pending_);
    if (auto hook = onSend) hook(pending_);
    auto it = answers_.find(pending_);
    if (it == answers_.end()) return 1;
    auto seq = std::make_unique<Sequence>();
    for (const Table& t : it->second) {
      auto table = std::make_unique<ResultTable>(std::make_unique<Header>(t.names, t.types));
      for (const auto& cells : t.rows) {
        auto row = std::make_unique<Row>();
        for (const auto& v : cells) row->append(Copy(*v));
        table->addRow(std::move(row));
      }
      seq->append(std::move(table));
    }
    handler_.SetState(CMD_STATE_LOADED);
    handler_.commandCompleted(std::move(seq));
    if (connHandler_.GetProcessingMemUsage()) {
      for (const std::string& line : memUsageLines) {
        HandlerMessage m;
        m.number = 0;
        m.text = line;
        connHandler_.HandleMessage(m);
      }
      connHandler_.SetProcessingMemUsage(false);
    }
    return 0;
  }
  OVCommandHandler* GetServerCmdHandler(int serverType, int) override {
    return serverType == VKL_SERVER_T_ZN && handlerPresent ? &handler_ : nullptr;
  }
  int CleanupCommandResults(int, int) override {
    ++cleanups;
    handler_.DestroyTables();
    return 0;
  }
  OVConnectionHandler* GetServerConnHandler(int) override { return &connHandler_; }
  void SetMemUsageCommandFlag() override { connHandler_.SetProcessingMemUsage(true); }
  const char* GetServerName(int) override { return serverName.c_str(); }

  std::vector<std::string> sent;
  int cleanups = 0;
  bool handlerPresent = true;
  std::function<void(const std::string&)> onSend;

 private:
  std::map<std::string, std::vector<Table>> answers_;
  std::string pending_;
  OVCommandHandler handler_;
  OVConnectionHandler connHandler_;
};

// The process-wide common-services context the clock breaks dates down with.
class PwContext {
 public:
  PwContext() {
    pw_ctx_alloc(PW_VERSION_112, &ctx_);
    Base::SetPwContext(ctx_);
  }
  ~PwContext() {
    Base::SetPwContext(nullptr);
    pw_ctx_drop(ctx_);
  }

 private:
  PW_CONTEXT* ctx_ = nullptr;
};

}  // namespace collecttest
