#include "src/collect/Cache.h"

#include <cstdlib>
#include <new>

#include "src/access/ServerControl.h"
#include "src/collect/CacheBatches.h"
#include "src/collect/CacheCells.h"
#include "src/core/Error.h"
#include "src/core/Trace.h"
#include "src/core/VKLTable.h"
#include "src/view/SummaryIdPool.h"
#include "vkl.h"

namespace {

// VersionCodeOf compares the prefix for equality with the first four characters of the token, so
// an entry of another length would not match a full version number. That is why "4.9." carries its
// trailing dot.
struct VersionPrefix {
  const char* prefix;
  int32_t code;
};
// The first four characters of the version token; anything else is 10.
constexpr VersionPrefix kVersionCodes[] = {
    {"4.9.", 2}, {"10.0", 4}, {"11.0", 6}, {"11.1", 8}, {"11.5", 8}, {"11.9", 10}, {"12.0", 10},
};

// The atol rule for a configuration cell: leading blanks, an optional sign,
// digits; anything else gives 0.
int32_t AtolRule(const char* text) {
  while (*text == ' ' || *text == '\t' || *text == '\n') ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  int64_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    // The cap one above INT32_MAX keeps the 64-bit value from overflowing however many digits
    // follow, and still leaves room for INT32_MIN: "-2147483648" stops at 2147483648 and is
    // negated exactly, while "2147483648" is cut to 2147483647 at the return.
    value = value * 10 + (*text - '0');
    if (value > static_cast<int64_t>(INT32_MAX) + 1) value = static_cast<int64_t>(INT32_MAX) + 1;
  }
  if (negative) value = -value;
  return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

}  // namespace

// Severity is fixed to failure here. The loaders ignore the returned value and give their own 1.
int Cache::Report(int code, int source, int functionId) const {
  return ReportError(code, ERR_SEV_FAILURE, source, functionId);
}

int32_t Cache::GetNewSumId() {
  const std::shared_ptr<SummaryIdPool> pool = GetSummaryIdPool();
  return pool ? pool->TakeNew() : 0;
}

std::shared_ptr<SummaryIdPool> Cache::GetSummaryIdPool() {
  if (!summaryIds_) {
    try {
      summaryIds_ = std::make_shared<SummaryIdPool>();
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }
  return summaryIds_;
}

int Cache::SetProperty(int property, const int* value) {
  if (property != CACHE_PROPERTY_FAKE_DATA || value == nullptr) {
    Report(VKL_ERR_INTERNAL, ERR_SRC_LIBRARY, FID_CACHE);
    return 1;
  }
  // Any value but 1, such as 2 or -1, switches the sample data off.
  fakeData_ = *value == 1 ? 1 : 0;
  return 0;
}

int Cache::GetProperty(int property) {
  if (property != CACHE_PROPERTY_FAKE_DATA) {
    Report(VKL_ERR_INTERNAL, ERR_SRC_LIBRARY, FID_CACHE);
    return 0;
  }
  return fakeData_;
}

// Works on the stored control, not on one passed in, and leaves the results in place so that the
// caller can still read them.
int Cache::SendBatch(const std::string& text) {
  if (serverControl_ == nullptr) return 1;
  if (serverControl_->SetServerCommand(VKL_SERVER_T_ZN, text.c_str()) != 0) return 1;
  return serverControl_->SendCommandToServer(VKL_SERVER_T_ZN, VKL_COMMAND_T_BLOCKING) != 0 ? 1 : 0;
}

// Accepts null so that a loader can call it unconditionally, even after SendAndRead has refused a
// missing control.
void Cache::FreeResults(ServerControl* control) {
  if (control != nullptr) control->CleanupCommandResults(VKL_SERVER_T_ZN, VKL_COMMAND_T_BLOCKING);
}

// The table is set to null first, so it stays null on each failing path and callers may touch it
// only after a 0. A missing control or a failed send returns 1 without a report from here; a
// finished command without a first table is reported under the caller's function id.
int Cache::SendAndRead(ServerControl* control, const std::string& text, int functionId, VKLTable** table) {
  *table = nullptr;
  if (control == nullptr) return 1;
  if (control->SetServerCommand(VKL_SERVER_T_ZN, text.c_str()) != 0) return 1;
  // The server control reports a failed send itself.
  if (control->SendCommandToServer(VKL_SERVER_T_ZN, VKL_COMMAND_T_BLOCKING) != 0) return 1;
  OVCommandHandler* handler = control->GetServerCmdHandler(VKL_SERVER_T_ZN, VKL_COMMAND_T_BLOCKING);
  if (handler == nullptr) return 1;
  if (handler->GetTableCount() == 0 || handler->GetTable(0) == nullptr) {
    trace(TRACE_ERR, "ERR: CRT expected but not received\n");
    Report(VKL_ERR_NO_RESULT_TABLE, ERR_SRC_ZARNEX, functionId);
    return 1;
  }
  *table = handler->GetTable(0);
  return 0;
}

int Cache::LoadClockData(ServerControl* control) {
  trace(TRACE_MSG, "MSG: Inside Cache::LoadClockData()\n");
  VKLTable* table = nullptr;
  int rc = SendAndRead(control, kBatchClock, FID_CACHE_CLOCK, &table);
  if (rc == 0) {
    VKL_DATETIME raw{};
    if (!CellDateTime(table, 0, 0, &raw)) {
      Report(VKL_ERR_INTERNAL, ERR_SRC_LIBRARY, FID_CACHE_CLOCK);
      rc = 1;
    } else {
      bool crackFailed = false;
      if (clock_.Update(raw, &crackFailed) != 0) {
        // crackFailed tells which side is named as the source of the error: the server library
        // when splitting the raw date failed, this library for other failures of the update.
        Report(VKL_ERR_INTERNAL, crackFailed ? ERR_SRC_ZARNEX : ERR_SRC_LIBRARY, FID_CACHE_CLOCK);
        rc = 1;
      }
    }
  }
  FreeResults(control);
  return rc;
}

// For "Zarnex Server/11.5.2/P" the tokens are "Zarnex Server" and "11.5.2"; the prefix "11.5"
// gives 8. A text without a second token leaves an empty prefix, matches no entry and gives 10.
int32_t Cache::VersionCodeOf(const std::string& text, std::string* versionToken) {
  // Runs of "/" are one separator; leading ones are skipped.
  std::string tokens[2];
  int n = 0;
  std::size_t i = 0;
  while (i < text.size() && n < 2) {
    while (i < text.size() && text[i] == '/') ++i;
    if (i >= text.size()) break;
    std::size_t end = text.find('/', i);
    if (end == std::string::npos) end = text.size();
    tokens[n++] = text.substr(i, end - i);
    // The position stays on the "/" that ended the token; the next round skips it together with
    // any that follow.
    i = end;
  }
  if (versionToken != nullptr) *versionToken = tokens[1];
  const std::string prefix = tokens[1].substr(0, 4);
  for (const VersionPrefix& v : kVersionCodes)
    if (prefix == v.prefix) return v.code;
  return 10;
}

int Cache::LoadVersionData(ServerControl* control) {
  trace(TRACE_MSG, "MSG: Inside Cache::LoadVersionData()\n");
  // Clearing the code first means a failed read leaves 0, not the code of an earlier load.
  // VersionCodeOf never returns 0, so 0 reliably means unread.
  versionCode_ = 0;
  VKLTable* table = nullptr;
  int rc = SendAndRead(control, kBatchVersion, FID_CACHE_VERSION, &table);
  if (rc == 0) {
    std::string text;
    if (!CellText(table, 0, 0, &text)) {
      Report(VKL_ERR_INTERNAL, ERR_SRC_LIBRARY, FID_CACHE_VERSION);
      rc = 1;
    } else {
      try {
        versionCode_ = VersionCodeOf(text, &versionText_);
      } catch (const std::bad_alloc&) {
        Report(VKL_ERR_NO_MEMORY, ERR_SRC_LIBRARY, FID_CACHE);
        rc = 1;
      }
    }
  }
  // The server control learns the code also when it could not be read.
  if (control != nullptr) control->SetVersionCode(versionCode_);
  FreeResults(control);
  return rc == 0 && versionCode_ != 0 ? 0 : 1;
}

int Cache::LoadDeviceData(ServerControl* control) {
  trace(TRACE_MSG, "MSG: Inside Cache::LoadDeviceData()\n");
  // The old devices go before the batch is sent, so after a failure the list is empty or holds
  // just the rows read before the bad one.
  deviceList_.ClearAndDestroy();
  VKLTable* table = nullptr;
  int rc = SendAndRead(control, kBatchDevices, FID_CACHE_DEVICES, &table);
  if (rc == 0 && !HasColumns(table, 2)) {
    Report(VKL_ERR_INTERNAL, ERR_SRC_LIBRARY, FID_CACHE_DEVICES);
    rc = 1;
  }
  // rc is tested before the table is used, because the table is null when SendAndRead failed.
  for (uint32_t r = 0; rc == 0 && r < table->GetRowCount(); ++r) {
    std::string name;
    int32_t id = 0;
    if (!CellText(table, r, 0, &name) || !CellLong(table, r, 1, &id)) {
      Report(VKL_ERR_INTERNAL, ERR_SRC_LIBRARY, FID_CACHE_DEVICES);
      rc = 1;
      break;
    }
    // The absolute value of INT32_MIN does not exist; such a number is no
    // device number either.
    const int32_t number = id == INT32_MIN ? INT32_MAX : (id < 0 ? -id : id);
    // The sign is dropped for the stored number, so a device id of -3 is listed as 3.
    if (AppendNewMember<CacheMember>(deviceList_, number, name) != 0) {
      Report(VKL_ERR_NO_MEMORY, ERR_SRC_LIBRARY, FID_CACHE);
      rc = 1;
    }
  }
  FreeResults(control);
  return rc;
}

int Cache::LoadEngineData(ServerControl* control) {
  trace(TRACE_MSG, "MSG: Inside Cache::LoadEngineData()\n");
  engineList_.ClearAndDestroy();
  VKLTable* table = nullptr;
  int rc = SendAndRead(control, kBatchEngines, FID_CACHE_ENGINES, &table);
  if (rc == 0 && !HasColumns(table, 1)) {
    Report(VKL_ERR_INTERNAL, ERR_SRC_LIBRARY, FID_CACHE_ENGINES);
    rc = 1;
  }
  for (uint32_t r = 0; rc == 0 && r < table->GetRowCount(); ++r) {
    int32_t number = 0;
    if (!CellLong(table, r, 0, &number)) {
      Report(VKL_ERR_INTERNAL, ERR_SRC_LIBRARY, FID_CACHE_ENGINES);
      rc = 1;
      break;
    }
    // The server gives no name here, so one is built from the number: 0 becomes "engine_0".
    if (AppendNewMember<CacheMember>(engineList_, number, "engine_" + std::to_string(number)) != 0) {
      Report(VKL_ERR_NO_MEMORY, ERR_SRC_LIBRARY, FID_CACHE);
      rc = 1;
    }
  }
  FreeResults(control);
  return rc;
}

int Cache::LoadMemUsageData(ServerControl* control) {
  trace(TRACE_MSG, "MSG: Inside Cache::LoadMemUsageData()\n");
  // Both conditions are needed: a later refresh still loads when no earlier one set a value. The
  // test comes before the null check, so a skipped load succeeds even without a control.
  if (refreshCount >= 2 && memUsage_.AnySet()) {
    trace(TRACE_WRN, "WRN: don't refresh MemUsage Data more than once!\n");
    return 0;
  }
  if (control == nullptr) return 1;
  if (control->SetServerCommand(VKL_SERVER_T_ZN, kBatchMemUsage) != 0) return 1;
  // The flag has to be on the control before the send. The figures are then taken from the
  // connection handler, not from a result table, so SendAndRead does not fit here.
  control->SetMemUsageCommandFlag();
  const int sent = control->SendCommandToServer(VKL_SERVER_T_ZN, VKL_COMMAND_T_BLOCKING);
  if (sent == 0) memUsage_.LoadMembers(control->GetServerConnHandler(VKL_SERVER_T_ZN));
  FreeResults(control);
  return sent != 0 ? 1 : 0;
}

// Reads the fifth column of the first row, hence the demand for at least five columns. Text such
// as " 4096" goes through AtolRule and numbers are taken as they are. On failure the value is left
// untouched, so an earlier reading survives.
int Cache::LoadConfigValue(ServerControl* control, const char* text, int32_t* value) {
  VKLTable* table = nullptr;
  int rc = SendAndRead(control, text, FID_CACHE, &table);
  if (rc == 0) {
    OVItem* cell = nullptr;
    if (table->GetRowCount() < 1 || table->GetColCount() < 5 || table->GetPtrItem(0, 4, &cell) != 0 ||
        cell == nullptr) {
      Report(VKL_ERR_INTERNAL, ERR_SRC_LIBRARY, FID_CACHE);
      rc = 1;
    } else if (cell->GetItemTypeVal() == OV_ITEM_STRING) {
      *value = AtolRule(cell->GetOVStringItem());
    } else if (cell->GetItemTypeVal() == OV_ITEM_LONG) {
      *value = cell->GetOVLongItem();
    } else if (cell->GetItemTypeVal() == OV_ITEM_INT) {
      *value = cell->GetOVIntItem();
    } else {
      Report(VKL_ERR_INTERNAL, ERR_SRC_LIBRARY, FID_CACHE);
      rc = 1;
    }
  }
  FreeResults(control);
  return rc;
}

int Cache::LoadPacketSizeData(ServerControl* control) {
  trace(TRACE_MSG, "MSG: Inside Cache::LoadPacketSizeData()\n");
  // One non-zero size is enough to skip both reads, so a size still at 0 is not asked for again
  // from the second refresh on.
  if (refreshCount >= 2 && (defaultPacketSize != 0 || maxPacketSize != 0)) return 0;
  // The second value is read even when the first could not be.
  const int first = LoadConfigValue(control, kBatchDefaultPacketSize, &defaultPacketSize);
  const int second = LoadConfigValue(control, kBatchMaxPacketSize, &maxPacketSize);
  return first != 0 || second != 0 ? 1 : 0;
}

int Cache::LoadMaxSqlTextData(ServerControl* control) {
  trace(TRACE_MSG, "MSG: Inside Cache::LoadMaxSqlTextData()\n");
  return LoadConfigValue(control, kBatchMaxSqlText, &maxSqlText);
}

// Sends no batch: the name is copied from what the control already holds, and a null name is
// stored as empty text.
int Cache::LoadZNNameData(ServerControl* control) {
  trace(TRACE_MSG, "MSG: Inside Cache::LoadZNNameData()\n");
  if (control == nullptr) return 1;
  const char* name = control->GetServerName(VKL_SERVER_T_ZN);
  try {
    serverName_ = name != nullptr ? name : "";
  } catch (const std::bad_alloc&) {
    Report(VKL_ERR_NO_MEMORY, ERR_SRC_LIBRARY, FID_CACHE);
    return 1;
  }
  return 0;
}

// A null control keeps the stored one, yet the loaders still receive the null and those that need
// a control fail.
int Cache::Load(ServerControl* control) {
  trace(TRACE_MSG, "MSG: Inside Cache::Load()\n");
  auto on = [this](CacheLoad f) { return GetLoadFlag(f) == 1; };
  // The loaders that send through the stored control use this one.
  if (control != nullptr) serverControl_ = control;
  if (on(CacheLoad::Clock) && LoadClockData(control) != 0) return 1;
  if (on(CacheLoad::ZNVersion) && LoadVersionData(control) != 0) return 1;
  if (on(CacheLoad::CacheList) && LoadCacheData(control) != 0) return 1;
  if (on(CacheLoad::DbList) && LoadDbData(control) != 0) return 1;
  // Database objects need the database list as well. The model objects are loaded whenever both
  // flags are on, the objects of all databases only with the third flag.
  if (on(CacheLoad::DbList) && on(CacheLoad::DbObjList)) {
    if (on(CacheLoad::AllDbObjects) && LoadDbObjData(control) != 0) return 1;
    if (LoadModelData() != 0) return 1;
  }
  if (on(CacheLoad::DeviceList) && LoadDeviceData(control) != 0) return 1;
  if (on(CacheLoad::EngineList) && LoadEngineData(control) != 0) return 1;
  if (on(CacheLoad::MemUsage) && LoadMemUsageData(control) != 0) return 1;
  if (on(CacheLoad::PacketSize) && LoadPacketSizeData(control) != 0) return 1;
  if (on(CacheLoad::MaxSqlText)) {
    if (LoadMaxSqlTextData(control) != 0) return 1;
    // Switched off after a successful read, so later loads skip it until the flag is set again;
    // after a failure it stays on and the next Load retries.
    SetLoadMaxSqlTextData(0);
  }
  if (on(CacheLoad::ProcessList) && LoadProcessData(control) != 0) return 1;
  if (on(CacheLoad::AppList) && LoadAppData(control) != 0) return 1;
  if (on(CacheLoad::ZNName) && LoadZNNameData(control) != 0) return 1;
  // Sample data is loaded last, after each enabled loader has succeeded, and is given the current
  // refresh count.
  if (fakeData_ == 1 && sampleData_.Load(refreshCount) != 0) return 1;
  return 0;
}
