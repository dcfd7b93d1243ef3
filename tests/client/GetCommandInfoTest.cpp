/*
 * Checks the code and the value vkl_get_command_info gives for each information type, with and
 * without its two output pointers. Expected holds the rules for the code, and CheckAllTypes
 * compares real calls with it for the entry under command id 0. The tests arrange that entry: a
 * failing connect makes an error entry that can be read while the callback runs, and AlarmEntry is
 * put into the client's list by hand.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "tests/client/ClientTestSupport.h"

using namespace clienttest;

namespace {

enum class Entry { Error, Alarm, OtherKind };

const char* EntryName(Entry e) {
  switch (e) {
    case Entry::Error: return "error";
    case Entry::Alarm: return "alarm";
    case Entry::OtherKind: return "other kind";
  }
  return "?";
}

// These types give a string, so they are the ones that may be asked for the length alone.
bool IsTextInfo(int t) { return t == 1 || t == 7 || t == 12; }

// What each combination must give, from the rules of the information types.
int Expected(Entry entry, int type, bool buffer, bool length) {
  // The order of the checks decides which code wins. Type 12 on an alarm entry gives 8 with no
  // pointers at all, but 33 once a length is passed.
  if (!buffer && !length) return 8;
  if (!buffer && !IsTextInfo(type)) return 8;
  if (entry == Entry::Alarm && type >= 11 && type <= 16) return 33;
  if (entry == Entry::Error && type >= 1 && type <= 9) return 33;
  // Type 10 is in neither range above, so both alarm and error entries answer it.
  if (entry == Entry::OtherKind) return 37;
  if (type < 1 || type > 16) return 37;
  return 0;
}

VKL_VALUE DoubleValue(double d) {
  VKL_VALUE v{};
  v.d = d;
  return v;
}

// 91.5 and 90.0 have exact binary forms, so the checks can compare doubles for equality.
std::unique_ptr<CommandInfo> AlarmEntry() {
  return std::make_unique<CommandInfo>(0, "page me", 4, DoubleValue(91.5),
                                       VKL_DATAITEM{VKL_NAME_CPU_PCT, VKL_STAT_VALUE_SAMPLE}, 3,
                                       DoubleValue(90.0), "2026/12/18 23:59:01", 3, 2);
}

// Reads every information type in every buffer/length form from the entry
// under command id 0 and checks the code and what was handed out.
void CheckAllTypes(int id, Entry entry) {
  // 0 and 17 lie just outside the valid range of 1 to 16 and test both edges.
  for (int type = 0; type <= 17; ++type) {
    // Bit 0 stands for the buffer and bit 1 for the length: 0 passes neither, 1 the buffer, 2 the
    // length, 3 both.
    for (int presence = 0; presence < 4; ++presence) {
      const bool buffer = (presence & 1) != 0;
      const bool length = (presence & 2) != 0;
      SCOPED_TRACE(testing::Message() << EntryName(entry) << " type " << type << " buffer "
                                      << buffer << " length " << length);
      // Large enough for any form: an int, 8 bytes or a pointer.
      union {
        int i;
        VKL_VALUE v;
        char* text;
        VKL_DATAITEM* pair;
      } out;
      // A non-zero fill keeps an untouched buffer from passing as an expected 0, as with type 10.
      std::memset(&out, 0xAB, sizeof out);
      int outLength = -1;
      const int got = vkl_get_command_info(id, 0, type, buffer ? &out : nullptr,
                                           length ? &outLength : nullptr);
      EXPECT_EQ(got, Expected(entry, type, buffer, length));
      if (got != 0) continue;
      if (IsTextInfo(type)) {
        const char* want = entry == Entry::Error ? "Invalid Property."
                           : type == 1          ? "page me"
                                                : "2026/12/18 23:59:01";
        if (buffer) {
          EXPECT_STREQ(out.text, want);
          // The string is allocated for the caller, who must free it; a call for the length alone
          // hands out nothing to free.
          std::free(out.text);
        }
        if (length) {
          EXPECT_EQ(outLength, static_cast<int>(std::strlen(want)));
        }
        continue;
      }
      // Types that aren't text leave the length alone even when its pointer is given.
      EXPECT_EQ(outLength, -1);
      if (entry == Entry::Error) {
        // Indexed by type. An error entry gets here with 10, 11 and 13 to 16; the other slots are
        // padding.
        const int want[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 32, 3, 2, 8};
        EXPECT_EQ(out.i, want[type]);
      } else if (type == 3 || type == 6) {
        EXPECT_EQ(out.v.d, type == 3 ? 91.5 : 90.0);
      } else if (type == 4) {
        ASSERT_NE(out.pair, nullptr);
        EXPECT_EQ(out.pair->name, VKL_NAME_CPU_PCT);
        EXPECT_EQ(out.pair->stat, VKL_STAT_VALUE_SAMPLE);
        std::free(out.pair);
      } else {
        // Also indexed by type: 2, 5, 8, 9 and 10 get here, and 2 must give the 4 that AlarmEntry
        // passed.
        const int want[] = {0, 0, 4, 0, 0, 3, 0, 0, 3, 2, 0};
        EXPECT_EQ(out.i, want[type]);
      }
    }
  }
}

}  // namespace

TEST(GetCommandInfo, ErrorEntryReadDuringTheErrorCallback) {
  const int id = MakeClient(Kind::Api11WithCallback);
  int calls = 0;
  duringCallback = [&](int clientId) {
    ++calls;
    CheckAllTypes(clientId, Entry::Error);
    // No entry has command id 5. The call counter serves as the buffer, so a value written despite
    // code 11 would normally upset the count checked below.
    EXPECT_EQ(vkl_get_command_info(clientId, 5, VKL_INFO_ERROR_CODE, &calls, nullptr), 11);
  };
  // No user name: the connect reports code 32 (severity 3, function id 8).
  EXPECT_EQ(vkl_connect_ex(id), 1);
  duringCallback = nullptr;
  EXPECT_EQ(calls, 1);
  // The entry lived only while its callback ran.
  int code = 0;
  EXPECT_EQ(vkl_get_command_info(id, 0, VKL_INFO_ERROR_CODE, &code, nullptr), 11);
  EXPECT_FALSE(Context(id)->GetPtrCommandInfoList()->Contains(0));
}

TEST(GetCommandInfo, AlarmAndUnknownKindEntries) {
  const int id = MakeClient(Kind::Api11WithCallback);
  CommandInfoList* list = Context(id)->GetPtrCommandInfoList();
  ASSERT_EQ(list->Insert(AlarmEntry()), 0);
  CheckAllTypes(id, Entry::Alarm);
  // Kind 5 is neither alarm nor error, so the same entry now answers 37 wherever the pointers
  // suffice.
  list->Search(0)->SetKind(5);
  CheckAllTypes(id, Entry::OtherKind);
}

TEST(GetCommandInfo, ErrorInsideAnAlarmCallbackBorrowsTheAlarmEntry) {
  const int id = MakeClient(Kind::Api11WithCallback);
  CommandInfoList* list = Context(id)->GetPtrCommandInfoList();
  // The alarm entry takes command id 0 first, so the error raised by the connect finds that id in
  // use.
  ASSERT_EQ(list->Insert(AlarmEntry()), 0);
  int codeDuring = 0;
  duringCallback = [&](int clientId) {
    vkl_get_command_info(clientId, 0, VKL_INFO_ERROR_CODE, &codeDuring, nullptr);
  };
  EXPECT_EQ(vkl_connect_ex(id), 1);
  duringCallback = nullptr;
  EXPECT_EQ(codeDuring, 32);
  // Afterwards the alarm entry is back with its error values cleared.
  ASSERT_EQ(list->GetCount(), 1u);
  // The kind must be restored as well, or the alarm id below would be refused with 33.
  EXPECT_EQ(list->Search(0)->GetKind(), CMDINFO_KIND_ALARM);
  int alarmId = 0;
  EXPECT_EQ(vkl_get_command_info(id, 0, VKL_INFO_ALARM_ID, &alarmId, nullptr), 0);
  EXPECT_EQ(alarmId, 4);
  EXPECT_EQ(list->Search(0)->GetErrorCode(), 0);
  EXPECT_EQ(list->Search(0)->GetMessage(), "");
}

TEST(GetCommandInfo, ClientChecksComeFirst) {
  int code = 0;
  // No client was ever made.
  EXPECT_EQ(vkl_get_command_info(1, 0, VKL_INFO_ERROR_CODE, &code, nullptr), 10);
  const int id = MakeClient(Kind::Api11WithCallback);
  EXPECT_EQ(vkl_get_command_info(id + 1, 0, VKL_INFO_ERROR_CODE, &code, nullptr), 10);
  EXPECT_EQ(vkl_get_command_info(id, 0, VKL_INFO_ERROR_CODE, &code, nullptr), 11);
  // A client before 11.1 has no use for the details: 31 while an entry exists.
  const int pre = MakeClient(Kind::Pre11);
  // The missing entry is noticed before the client's version: the same client gets 11 here and 31
  // once an entry is inserted.
  EXPECT_EQ(vkl_get_command_info(pre, 0, VKL_INFO_ERROR_CODE, &code, nullptr), 11);
  ASSERT_EQ(Context(pre)->GetPtrCommandInfoList()->Insert(AlarmEntry()), 0);
  EXPECT_EQ(vkl_get_command_info(pre, 0, VKL_INFO_ALARM_ID, &code, nullptr), 31);
}

TEST(CommandInfo, InternalDataItemNamesReadAsZero) {
  auto entry = std::make_unique<CommandInfo>(0, "", 1, DoubleValue(0), VKL_DATAITEM{153, 1}, 0,
                                             DoubleValue(0), "", 3, 1);
  // The limit lies between 152, which passes unchanged, and 153, which becomes 0; the statistic is
  // kept either way.
  EXPECT_EQ(entry->GetDataItem().name, 0);
  EXPECT_EQ(entry->GetDataItem().stat, 1);
  EXPECT_EQ(CommandInfo::PopulateDataItemName(152), 152);
}
