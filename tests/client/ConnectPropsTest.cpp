/*
 * Drives vkl_connect_props through each mix of client kind, property number, action and optional
 * argument, and holds the outcome against the rules written down in Expected. A round makes a
 * fresh client, presets it, empties the shared report list, makes one call, and then compares the
 * result and the reports; after a success CheckEffect inspects what was stored or handed out.
 * Stored state is read through the DataCenter getters, so a faulty get cannot hide a faulty set.
 * Narrower tests follow for text lengths, the password, and the callback with its user data.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/client/ClientTestSupport.h"

using namespace clienttest;

namespace {

// A callback distinct from ExCallback, so a set can be told from the callback the client began
// with. It records nothing.
int AltCallback(int, int, void*) { return 0; }

// Text properties go through a char pointer and, unlike the others, may be read or cleared with
// just a length. Expected and the choice of buffer both depend on this split.
bool IsText(int p) {
  return p == VKL_PROP_APPNAME || p == VKL_PROP_IFILE || p == VKL_PROP_PASSWORD ||
         p == VKL_PROP_SERVERNAME || p == VKL_PROP_USERNAME;
}

// Both halves of each value are nonzero and differ between the two, so a pointer cut to 32 bits on
// its way through would compare unequal.
void* const kBigPointer = reinterpret_cast<void*>(static_cast<uintptr_t>(0x7edcba9876543210ull));
void* const kOtherPointer = reinterpret_cast<void*>(static_cast<uintptr_t>(0x0123456789abcdefull));

// The severity is compared only when a report is expected, so its value beside a code of -1 has no
// effect.
struct Expect {
  int result;
  int reportCode;  // -1: nothing reported
  int reportSeverity;
};

// What each combination must give, written from the rules of the
// properties rather than from the code.
Expect Expected(Kind kind, int action, int property, bool buffer, bool length) {
  // Without a callback the results stay the same, but nothing is recorded, hence -1 in place of 8
  // below.
  const bool cb = kind != Kind::Api11NoCallback;
  // The kind is judged first: even a request that is valid for 11.1 gives 31 here.
  if (kind == Kind::Pre11) return {1, 31, 3};
  // This comes before the range check, so property 12 with neither argument is reported as 8,
  // while property 12 with a buffer fails silently.
  if (!buffer && !length) return {1, cb ? 8 : -1, 2};
  if (!buffer && !IsText(property)) return {1, -1, 0};
  if (property < 1 || property > 11 || action < 0 || action > 2) return {1, -1, 0};
  // Only text properties get this far without a buffer, and a set that brings just a length has
  // nothing to store.
  if (action == VKL_ACTION_SET) return {buffer ? 0 : 1, -1, 0};
  // Refused whichever argument is given, so not even the length of the password comes out.
  if (action == VKL_ACTION_GET && property == VKL_PROP_PASSWORD) return {1, cb ? 8 : -1, 2};
  // Reached only with a buffer; with a length alone this clear has already failed silently above.
  if (action == VKL_ACTION_CLEAR && property == VKL_PROP_ERROR_CALLBACK)
    return {1, cb ? 8 : -1, 2};
  return {0, -1, 0};
}

// Gives every property of an 11.1 client a value other than its default.
void Preset(int id, Kind kind) {
  const char* texts[] = {"abcdef"};
  for (int p : {1, 3, 6, 8, 11})
    ASSERT_EQ(vkl_connect_props(id, VKL_ACTION_SET, p, &texts[0], -1, nullptr), 0);
  // 77 differs from the 5 that a set writes and the 0 that a clear leaves, so either change shows.
  int value = 77;
  for (int p : {4, 5}) ASSERT_EQ(vkl_connect_props(id, VKL_ACTION_SET, p, &value, 0, nullptr), 0);
  // A cleared mode reads 1 rather than 0, so the preset must not be 1.
  int mode = 2;
  ASSERT_EQ(vkl_connect_props(id, VKL_ACTION_SET, VKL_PROP_SERVERMODE, &mode, 0, nullptr), 0);
  void* p = kBigPointer;
  for (int q : {9, 10}) ASSERT_EQ(vkl_connect_props(id, VKL_ACTION_SET, q, &p, 0, nullptr), 0);
  (void)kind;
}

// Checks what a successful action left, and what a get handed out.
void CheckEffect(DataCenter* dc, Kind kind, int action, int property, bool buffer, bool length,
                 char* textOut, int intOut, void* ptrOut, VKL_CALLBACK cbOut, int outLength) {
  std::string* none = nullptr;
  (void)none;
  // Called for text properties only, so the default case can only mean property 11.
  auto textOf = [&](int p) -> std::string {
    switch (p) {
      case 1: return dc->GetApplicationName();
      case 3: return dc->GetInterfacesFile();
      case 6: return dc->GetPassword();
      case 8: return dc->GetServerName();
      default: return dc->GetUserName();
    }
  };
  if (action == VKL_ACTION_SET) {
    if (IsText(property)) {
      EXPECT_EQ(textOf(property), "xyz");
    } else if (property == 2) {
      EXPECT_EQ(dc->GetPtrError()->GetErrorHandlerEx(), &AltCallback);
    } else if (property == 4) {
      EXPECT_EQ(dc->GetLoginTimeout(), 5);
    } else if (property == 5) {
      EXPECT_EQ(dc->GetPacketSize(), 5);
    } else if (property == 7) {
      EXPECT_EQ(dc->GetServerMode(), 5);
    } else if (property == 9) {
      EXPECT_EQ(dc->GetSpare(), kOtherPointer);
    } else if (property == 10) {
      EXPECT_EQ(dc->GetUserData(), kOtherPointer);
    }
  } else if (action == VKL_ACTION_GET) {
    if (IsText(property)) {
      // With a length alone no text is handed out and textOut stays null, so the two outputs are
      // checked separately.
      if (buffer) {
        ASSERT_NE(textOut, nullptr);
        EXPECT_STREQ(textOut, "abcdef");
      }
      if (length) {
        // The six letters of "abcdef"; the terminator is not counted.
        EXPECT_EQ(outLength, 6);
      }
    } else if (property == 2) {
      // MakeClient took the callback away from the other 11.1 kind, so a get must hand out null
      // there.
      EXPECT_EQ(cbOut, kind == Kind::Api11WithCallback ? &ExCallback : nullptr);
    } else if (property == 4 || property == 5) {
      EXPECT_EQ(intOut, 77);
    } else if (property == 7) {
      EXPECT_EQ(intOut, 2);
    } else if (property == 9 || property == 10) {
      EXPECT_EQ(ptrOut, kBigPointer);
    }
  } else if (action == VKL_ACTION_CLEAR) {
    // Property 2 has no branch here because clearing it is refused, and this function runs only
    // after a success.
    if (IsText(property)) {
      EXPECT_EQ(textOf(property), "");
    } else if (property == 4) {
      EXPECT_EQ(dc->GetLoginTimeout(), 0);
    } else if (property == 5) {
      EXPECT_EQ(dc->GetPacketSize(), 0);
    } else if (property == 7) {
      EXPECT_EQ(dc->GetServerMode(), 1);
    } else if (property == 9) {
      EXPECT_EQ(dc->GetSpare(), nullptr);
    } else if (property == 10) {
      EXPECT_EQ(dc->GetUserData(), nullptr);
    }
  }
}

}  // namespace

TEST(ConnectProps, EveryPropertyActionBufferAndClientKind) {
  for (Kind kind : {Kind::Api11WithCallback, Kind::Api11NoCallback, Kind::Pre11}) {
    // Property 12 and action 3 lie just past the valid ranges and exercise the refusals.
    for (int property = 1; property <= 12; ++property) {
      for (int action = 0; action <= 3; ++action) {
        for (int presence = 0; presence < 4; ++presence) {
          // Two bits choose the arguments: 0 passes neither, 1 only the buffer, 2 only the length,
          // 3 both.
          const bool buffer = (presence & 1) != 0;
          const bool length = (presence & 2) != 0;
          SCOPED_TRACE(testing::Message() << KindName(kind) << " property " << property
                                          << " action " << action << " buffer " << buffer
                                          << " length " << length);
          // A new client each round keeps a set or clear from colouring the next combination.
          const int id = MakeClient(kind);
          ASSERT_NE(id, 0);
          if (kind != Kind::Pre11) Preset(id, kind);
          DataCenter* dc = Context(id);
          ASSERT_NE(dc, nullptr);

          // The buffer points at a variable of the property's own type.
          const char* textIn = "xyz";
          char* textOut = nullptr;
          // For a get, -1 is a marker the call must overwrite with the preset 77 or 2.
          int intValue = action == VKL_ACTION_SET ? 5 : -1;
          void* ptrValue = action == VKL_ACTION_SET ? kOtherPointer : nullptr;
          VKL_CALLBACK cbValue = action == VKL_ACTION_SET ? &AltCallback : nullptr;
          void* target = nullptr;
          if (IsText(property)) {
            target = action == VKL_ACTION_SET ? static_cast<void*>(&textIn)
                                              : static_cast<void*>(&textOut);
          } else if (property == 2) {
            target = &cbValue;
          } else if (property == 9 || property == 10) {
            target = &ptrValue;
          } else {
            // Property 12 lands here too; its calls are refused, so the type behind the pointer
            // does not matter.
            target = &intValue;
          }
          int outLength = -1;

          // Has to follow the setup calls, so that only reports of the call under test are
          // counted.
          ClearReports();
          const Expect want = Expected(kind, action, property, buffer, length);
          // The -1 makes a set take the text up to its terminator.
          const int got = vkl_connect_props(id, action, property, buffer ? target : nullptr, -1,
                                            length ? &outLength : nullptr);
          EXPECT_EQ(got, want.result);
          const auto seen = Reports();
          if (want.reportCode < 0) {
            EXPECT_TRUE(seen.empty());
          } else {
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_EQ(seen[0].clientId, id);
            EXPECT_EQ(seen[0].code, want.reportCode);
            EXPECT_EQ(seen[0].severity, want.reportSeverity);
            EXPECT_EQ(seen[0].source, 2);
            EXPECT_EQ(seen[0].functionId, 9);
          }
          if (got == 0) {
            CheckEffect(dc, kind, action, property, buffer, length, textOut, intValue, ptrValue,
                        cbValue, outLength);
          } else {
            // A refused get must not leave the caller with a block to free.
            EXPECT_EQ(textOut, nullptr);
            if (!length) {
              EXPECT_EQ(outLength, -1);
            }
          }
          // The caller owns a text it was handed. In the other rounds this frees null, which does
          // nothing.
          std::free(textOut);
        }
      }
    }
  }
}

// A length of 3 stores "abc", -1 takes the whole text, 0 stores an empty one, 100 stops at the
// terminator, and -2 is refused with 8.
TEST(ConnectProps, TextLengthsCopyNoFurtherThanTheText) {
  const int id = MakeClient(Kind::Api11WithCallback);
  DataCenter* dc = Context(id);
  struct Case {
    int length;
    int result;
    const char* stored;
  } cases[] = {
      {3, 0, "abc"}, {-1, 0, "abcdef"}, {0, 0, ""}, {100, 0, "abcdef"}, {-2, 1, "keep"},
  };
  const char* keep = "keep";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    // Restored each round, so "keep" after the -2 case proves the old value survived, and "" after
    // the 0 case proves it was replaced.
    ASSERT_EQ(vkl_connect_props(id, VKL_ACTION_SET, VKL_PROP_SERVERNAME, &keep, -1, nullptr), 0);
    // A text whose block ends right after its terminator: reading past it
    // would show under the address sanitizer.
    char* text = static_cast<char*>(std::malloc(7));
    std::memcpy(text, "abcdef", 7);
    const char* in = text;
    ClearReports();
    EXPECT_EQ(vkl_connect_props(id, VKL_ACTION_SET, VKL_PROP_SERVERNAME, &in, c.length, nullptr),
              c.result);
    EXPECT_EQ(dc->GetServerName(), c.stored);
    if (c.result != 0) {
      ASSERT_EQ(Reports().size(), 1u);
      EXPECT_EQ(Reports()[0].code, 8);
    }
    std::free(text);
  }
  // A null text is refused and changes nothing.
  const char* null = nullptr;
  // The buffer argument itself is not null here; the pointer it holds is.
  EXPECT_EQ(vkl_connect_props(id, VKL_ACTION_SET, VKL_PROP_USERNAME, &null, -1, nullptr), 1);
  EXPECT_EQ(dc->GetUserName(), "");
}

TEST(ConnectProps, PasswordIsStoredButNeverHandedOut) {
  const int id = MakeClient(Kind::Api11WithCallback);
  DataCenter* dc = Context(id);
  const char* secret = "s3cret";
  ASSERT_EQ(vkl_connect_props(id, VKL_ACTION_SET, VKL_PROP_PASSWORD, &secret, -1, nullptr), 0);
  EXPECT_EQ(dc->GetPassword(), "s3cret");
  char* out = nullptr;
  int length = -1;
  ClearReports();
  EXPECT_EQ(vkl_connect_props(id, VKL_ACTION_GET, VKL_PROP_PASSWORD, &out, 0, &length), 1);
  EXPECT_EQ(out, nullptr);
  // The length keeps its marker too, since a refused get must not reveal how long the password is.
  EXPECT_EQ(length, -1);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0].code, 8);
  EXPECT_EQ(Reports()[0].severity, 2);
  // The length is passed only because a call with neither argument would be refused; a text can be
  // cleared without a buffer.
  ASSERT_EQ(vkl_connect_props(id, VKL_ACTION_CLEAR, VKL_PROP_PASSWORD, nullptr, 0, &length), 0);
  EXPECT_EQ(dc->GetPassword(), "");
}

TEST(ConnectProps, CallbackAndUserDataReachTheReporter) {
  const int id = MakeClient(Kind::Api11WithCallback);
  // Static because the lambda below must capture nothing to convert to a plain function pointer.
  static void* seenUserData = nullptr;
  VKL_CALLBACK recorder = [](int, int, void* userData) {
    seenUserData = userData;
    return 0;
  };
  void* data = kBigPointer;
  ASSERT_EQ(vkl_connect_props(id, VKL_ACTION_SET, VKL_PROP_USERDATA, &data, 0, nullptr), 0);
  // From here on ExCallback no longer hears of errors, so the test looks at seenUserData instead
  // of Reports.
  ASSERT_EQ(vkl_connect_props(id, VKL_ACTION_SET, VKL_PROP_ERROR_CALLBACK, &recorder, 0, nullptr),
            0);
  // Connecting without a user name is reported (code 32) to the new callback.
  EXPECT_EQ(vkl_connect_ex(id), 1);
  EXPECT_EQ(seenUserData, kBigPointer);
}
