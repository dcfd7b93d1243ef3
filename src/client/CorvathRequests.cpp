#include "src/client/CorvathRequests.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "src/core/Catalog.h"
#include "src/core/Keywords.h"

namespace {

// Codes into the KW_REQUEST_NAME keyword table, from which the Request constructor takes the name;
// they must agree with that table.
constexpr int kRequestCreateRecordingSession = 0;
constexpr int kRequestCreateView = 1;
constexpr int kRequestCreateFilter = 2;
constexpr int kRequestCreateAlarm = 3;
constexpr int kRequestList = 5;
constexpr int kRequestTerminateRecording = 6;
constexpr int kRequestCreatePlaybackSession = 7;
constexpr int kRequestCreatePlaybackView = 8;
constexpr int kRequestPlaybackSample = 10;
constexpr int kRequestDeleteData = 12;
// A code in the KW_LIST_OBJECT table, unrelated to the request code with the same number.
constexpr int kListLatestSessionId = 6;
constexpr int kSummarizationByInterval = 2;
// Codes in the KW_BOUND table, written before the value they qualify in a filter.
constexpr int kBoundLow = 0;
constexpr int kBoundHigh = 1;
// Display-name tables of the catalog.
constexpr int kDisplayItems = 0;
constexpr int kDisplayStats = 1;
// Value data type of a whole-number filter or threshold (top N, integers).
constexpr int kValueTypeInt = 5;

// Takes an unsigned char because a plain char may be signed: bytes from 0x80 up would then be
// negative, pass the test for control characters and force quotes.
bool NeedsQuotes(unsigned char c) {
  return c == '\'' || c == '"' || c == ' ' || c == ',' || c < 0x20 || c == 0x7f;
}

// The server reads a bare NULL, in any case, as "no text": a text that
// spells it must be quoted to stay a text.
bool ReadsAsNull(std::string_view text) {
  constexpr std::string_view kNull = "NULL";
  if (text.size() != kNull.size()) return false;
  for (size_t i = 0; i < kNull.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(text[i])) != kNull[i]) return false;
  return true;
}

// One request being written: its name, then each argument after a ","
// (the first after a blank). Any argument that cannot be written spoils it.
class Request {
 public:
  explicit Request(int requestCode) {
    const char* name = cv_keyword_name_from_code(KW_REQUEST_NAME, requestCode);
    if (name == nullptr) {
      ok_ = false;
      return;
    }
    text_ = name;
  }

  void Raw(std::string_view argument) {
    if (!ok_) return;
    text_ += first_ ? ' ' : ',';
    first_ = false;
    text_ += argument;
  }
  void Text(const char* text) {
    if (text == nullptr) {
      ok_ = false;
      return;
    }
    Raw(CvQuoteText(text));
  }
  void OptionalText(const char* text) {
    if (text == nullptr || *text == '\0') {
      Raw("NULL");
      return;
    }
    Raw(CvQuoteText(text));
  }
  void Keyword(int table, int code) {
    const char* keyword = cv_keyword_name_from_code(table, code);
    if (keyword == nullptr) {
      ok_ = false;
      return;
    }
    Raw(keyword);
  }
  void Unsigned(int value) { Raw(std::to_string(static_cast<uint32_t>(value))); }
  void Signed(int32_t value) { Raw(std::to_string(value)); }
  void Double(double value) {
    // The stream's default form (six significant digits), whatever locale
    // the application has set.
    char buffer[64];
    const auto done = std::to_chars(buffer, buffer + sizeof buffer, value,
                                    std::chars_format::general, 6);
    if (done.ec != std::errc()) {
      ok_ = false;
      return;
    }
    Raw(std::string_view(buffer, static_cast<std::size_t>(done.ptr - buffer)));
  }
  void DateTime(const VKL_DATETIME& value, PW_CONTEXT* context) {
    PW_DATEREC rec{};
    if (context == nullptr) {
      ok_ = false;
      return;
    }
    // A time of day outside the day is the caller's value, not ours.
    if (pw_dt_crack(context, PW_DATETIME_TYPE, &value, &rec) != PW_SUCCEED) {
      ok_ = false;
      badValue_ = true;
      return;
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d %02d:%02d:%02d", rec.dateyear,
                  rec.datemonth + 1, rec.datedmonth, rec.datehour, rec.dateminute,
                  rec.datesecond);
    Raw(buffer);
  }
  // The data item's and the statistic's display names, quoted.
  void Pair(const VKL_DATAITEM& pair) {
    const char* item = keyword_name_from_code(kDisplayItems, pair.name);
    const char* stat = keyword_name_from_code(kDisplayStats, pair.stat);
    if (item == nullptr || stat == nullptr) {
      ok_ = false;
      return;
    }
    Raw(CvQuoteText(item));
    Raw(CvQuoteText(stat));
  }

  int Finish(std::string& out) {
    out.clear();
    if (badValue_) return VKL_ERR_INVALID_PARAMETER;
    if (!ok_) return 1;
    out.swap(text_);
    return 0;
  }

 private:
  std::string text_;
  bool first_ = true;
  bool ok_ = true;
  bool badValue_ = false;
};

// Runs a builder body, turning an allocation failure into 1.
template <typename Body>
int Guarded(std::string& out, Body body) {
  // Strings grow throughout a builder body, so any step may run out of memory. Catching it here
  // gives callers the same result as an argument that cannot be written.
  try {
    return body();
  } catch (const std::bad_alloc&) {
    out.clear();
    return 1;
  }
}

// One filter value of the client's array, by value data type.
void FilterValue(Request& request, const void* values, int index, int valueDataType,
                 PW_CONTEXT* context) {
  // The data type also sets the element size used for indexing, so it must match the array the
  // client really passed.
  switch (valueDataType) {
    case VKL_DI_TYPE_CHARP:
      request.Text(static_cast<const char* const*>(values)[index]);
      break;
    case VKL_DI_TYPE_DATIM:
      request.DateTime(static_cast<const VKL_DATETIME*>(values)[index], context);
      break;
    case VKL_DI_TYPE_DOUBLE:
      request.Double(static_cast<const double*>(values)[index]);
      break;
    // Both types are stored as int in the client's array and written as signed numbers, not as
    // keywords.
    case VKL_DI_TYPE_ENUMS:
    case kValueTypeInt:
      request.Signed(static_cast<const int*>(values)[index]);
      break;
    case VKL_DI_TYPE_LONG:
      request.Signed(static_cast<const int32_t*>(values)[index]);
      break;
    default:
      break;
  }
}

}  // namespace

std::string CvQuoteText(std::string_view text) {
  bool quote = false;
  std::string doubled;
  doubled.reserve(text.size() + 2);
  for (const char c : text) {
    if (NeedsQuotes(static_cast<unsigned char>(c))) quote = true;
    doubled += c;
    if (c == '\'' || c == '"') doubled += c;
  }
  if (!quote && !ReadsAsNull(text)) return doubled;
  return "\"" + doubled + "\"";
}

// Only the first text is required. An empty third, fourth or fifth is written as NULL, and all
// three options must have a keyword.
int BuildCvRecordingSession(const char* first, int number, const char* third,
                            const char* fourth, const char* fifth, int protection,
                            int errorOption, int scriptType, std::string& out) {
  return Guarded(out, [&] {
    Request request(kRequestCreateRecordingSession);
    request.Text(first);
    request.Signed(number);
    request.OptionalText(third);
    request.OptionalText(fourth);
    request.OptionalText(fifth);
    request.Keyword(KW_PROTECTION_LEVEL, protection);
    request.Keyword(KW_ERROR_OPTION, errorOption);
    request.Keyword(KW_SCRIPT_TYPE, scriptType);
    return request.Finish(out);
  });
}

int BuildCvLatestSessionId(std::string& out) {
  return Guarded(out, [&] {
    Request request(kRequestList);
    request.Keyword(KW_LIST_OBJECT, kListLatestSessionId);
    return request.Finish(out);
  });
}

// The code is not checked here; one without a name in the table makes the constructor mark the
// request as failed, and the result is 1.
int BuildCvBareRequest(int requestCode, std::string& out) {
  return Guarded(out, [&] {
    Request request(requestCode);
    return request.Finish(out);
  });
}

int BuildCvTerminateRecording(int sessionId, int deletionOption, std::string& out) {
  return Guarded(out, [&] {
    Request request(kRequestTerminateRecording);
    request.Unsigned(sessionId);
    request.Keyword(KW_DELETION_OPTION, deletionOption);
    return request.Finish(out);
  });
}

int BuildCvPlaybackSession(const int* sessionIds, int count, const char* first,
                           const char* second, int summarization, int interval, int allow,
                           int missingData, int target, const char* third, int protection,
                           int scriptType, int deletionOption, std::string& out) {
  return Guarded(out, [&] {
    // The early return below skips Finish, so out has to be emptied here. The other builders with
    // early returns do the same.
    out.clear();
    if (sessionIds == nullptr || count < 1) return 1;
    Request request(kRequestCreatePlaybackSession);
    request.OptionalText(first);
    request.OptionalText(second);
    // For any other summarization the interval is ignored and the code must have a keyword.
    if (summarization == kSummarizationByInterval)
      request.Unsigned(interval);
    else
      request.Keyword(KW_SUMMARIZATION, summarization);
    request.Keyword(KW_ALLOW_OPTION, allow);
    request.Keyword(KW_MISSING_DATA, missingData);
    request.Keyword(KW_TARGET, target);
    request.OptionalText(third);
    request.Keyword(KW_PROTECTION_LEVEL, protection);
    request.Keyword(KW_SCRIPT_TYPE, scriptType);
    request.Keyword(KW_DELETION_OPTION, deletionOption);
    // The ids come last because their number varies; everything before them has a fixed position.
    for (int i = 0; i < count; ++i) request.Unsigned(sessionIds[i]);
    return request.Finish(out);
  });
}

int BuildCvPlaybackSample(int sampleCount, std::string& out) {
  return Guarded(out, [&] {
    Request request(kRequestPlaybackSample);
    request.Unsigned(sampleCount);
    return request.Finish(out);
  });
}

int BuildCvDeleteData(int firstId, int lastId, std::string& out) {
  return Guarded(out, [&] {
    Request request(kRequestDeleteData);
    request.Unsigned(firstId);
    // Ids 7 and 7 give the single argument 7, while 7 and 9 give 7,9.
    if (lastId != firstId) request.Unsigned(lastId);
    return request.Finish(out);
  });
}

int BuildCvView(bool playback, const char* viewName, const VKL_DATAITEM* pairs, int count,
                std::string& out) {
  return Guarded(out, [&] {
    out.clear();
    if (pairs == nullptr || count < 1) return 1;
    Request request(playback ? kRequestCreatePlaybackView : kRequestCreateView);
    request.Text(viewName);
    // Each pair adds two arguments, so a view with 3 pairs has 7 in all. One pair without display
    // names fails the whole view.
    for (int i = 0; i < count; ++i) request.Pair(pairs[i]);
    return request.Finish(out);
  });
}

int BuildCvFilter(const char* viewName, const VKL_DATAITEM& item, int filterType,
                  const void* values, int valueCount, int valueDataType, PW_CONTEXT* context,
                  std::string& out) {
  return Guarded(out, [&] {
    out.clear();
    int kind = 0;
    // The client's filter type is translated to the server's kind for the keyword only; the checks
    // and the switch below go on using the client's number.
    if (MapFilterTypeToCvFilterType(filterType, &kind) != 0) return 1;
    // Lets through just the types FilterValue can write. Its default case adds nothing, so another
    // type would produce a filter with its value missing.
    if (valueDataType < VKL_DI_TYPE_CHARP || valueDataType > VKL_DI_TYPE_LONG) return 1;
    if (values == nullptr || valueCount < 1) return 1;
    // A range takes its two bounds; a limit and a top N one value.
    if (filterType == 5 && valueCount != 2) return 1;
    if ((filterType == 3 || filterType == 4 || filterType == 6) && valueCount != 1) return 1;
    Request request(kRequestCreateFilter);
    request.Text(viewName);
    request.Pair(item);
    request.Keyword(KW_FILTER_KIND, kind);
    switch (filterType) {
      case 3:
        request.Keyword(KW_BOUND, kBoundLow);
        FilterValue(request, values, 0, valueDataType, context);
        break;
      case 4:
        request.Keyword(KW_BOUND, kBoundHigh);
        FilterValue(request, values, 0, valueDataType, context);
        break;
      // A range names each bound before its value: integers 10 and 20 give the low keyword, 10,
      // the high keyword, 20. The array must therefore hold the low bound first.
      case 5:
        request.Keyword(KW_BOUND, kBoundLow);
        FilterValue(request, values, 0, valueDataType, context);
        request.Keyword(KW_BOUND, kBoundHigh);
        FilterValue(request, values, 1, valueDataType, context);
        break;
      // The single value of type 6 is written here too, along with the value lists, which may have
      // any length from 1 up.
      default:
        for (int i = 0; i < valueCount; ++i)
          FilterValue(request, values, i, valueDataType, context);
        break;
    }
    return request.Finish(out);
  });
}

int BuildCvAlarm(const char* viewName, const VKL_DATAITEM& item, int actionType,
                 const char* actionText, const void* threshold, int valueDataType,
                 std::string& out) {
  return Guarded(out, [&] {
    out.clear();
    if (threshold == nullptr) return 1;
    Request request(kRequestCreateAlarm);
    request.Text(viewName);
    request.Pair(item);
    request.Keyword(KW_ALARM_ACTION, actionType);
    request.OptionalText(actionText);
    switch (valueDataType) {
      case VKL_DI_TYPE_DOUBLE: {
        double value = 0;
        // Copying the bytes reads the threshold without asking for any alignment of the caller's
        // pointer.
        std::memcpy(&value, threshold, sizeof value);
        request.Double(value);
        break;
      }
      case kValueTypeInt:
      case VKL_DI_TYPE_LONG: {
        int32_t value = 0;
        std::memcpy(&value, threshold, sizeof value);
        request.Signed(value);
        break;
      }
      // Thresholds can only be numbers, so text, date-time and enum types end here. The request
      // begun above is dropped and out is still empty.
      default:
        return 1;
    }
    return request.Finish(out);
  });
}
