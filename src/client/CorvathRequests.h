// The request texts sent to the Corvath Server: a request name, one blank and
// the arguments joined by "," with no blanks. Options are written as the
// keywords of the Corvath keyword tables; session ids, intervals, deletion
// ids and sample counts unsigned; every text through CvQuoteText, so a text
// can never add or shift an argument. Each builder gives 0 with the text in
// out, or 1 (out emptied) when an option has no keyword or an argument
// cannot be written; none throws.
#pragma once

#include <string>
#include <string_view>

#include "platform/pw/pw.h"
#include "vkl.h"

// Doubles every ' and "; encloses the result in double quotes when the text
// holds a quote, a blank, a tab, a comma or another control character, or
// when it would read as the keyword NULL (in any case).
std::string CvQuoteText(std::string_view text);

int BuildCvRecordingSession(const char* first, int number, const char* third,
                            const char* fourth, const char* fifth, int protection,
                            int errorOption, int scriptType, std::string& out);
// "cv_list latest_session_id".
int BuildCvLatestSessionId(std::string& out);
// A request without arguments, by its code in the request-name table.
int BuildCvBareRequest(int requestCode, std::string& out);
int BuildCvTerminateRecording(int sessionId, int deletionOption, std::string& out);
// summarization 2 writes the interval in place of a keyword.
int BuildCvPlaybackSession(const int* sessionIds, int count, const char* first,
                           const char* second, int summarization, int interval, int allow,
                           int missingData, int target, const char* third, int protection,
                           int scriptType, int deletionOption, std::string& out);
int BuildCvPlaybackSample(int sampleCount, std::string& out);
// The last id is written only when it differs from the first.
int BuildCvDeleteData(int firstId, int lastId, std::string& out);
// "cv_create_view", or "cv_create_playback_view" in playback: the view
// name, then each pair's data item and statistic display names.
int BuildCvView(bool playback, const char* viewName, const VKL_DATAITEM* pairs, int count,
                std::string& out);
// values is the client's filter array: text pointers (value data type 1),
// VKL_DATETIME (2), double (3), int (4 and 5) or int32_t (6). Date-times
// are broken down with context; one that cannot be (its time of day outside
// 0 to 25 919 999 ticks) gives VKL_ERR_INVALID_PARAMETER, any other failure 1.
int BuildCvFilter(const char* viewName, const VKL_DATAITEM& item, int filterType,
                  const void* values, int valueCount, int valueDataType, PW_CONTEXT* context,
                  std::string& out);
// threshold points at a double (value data type 3) or a 4-byte integer (5
// and 6). A missing or empty action text is written "NULL".
int BuildCvAlarm(const char* viewName, const VKL_DATAITEM& item, int actionType,
                 const char* actionText, const void* threshold, int valueDataType,
                 std::string& out);
