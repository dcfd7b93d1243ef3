// The probe login's challenge answer: HMAC-SHA256 under the configured key,
// and nothing at all without one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/gald/gald.h"

namespace {

// Checks the keyed answer against a known result, then the cases that must give none. The key
// travels through an environment variable, which the tests set or clear themselves and the fixture
// removes afterwards, so one test's key does not reach the next. Making and checking an answer
// agree only while the same key is set.
class GaldTest : public ::testing::Test {
 protected:
  void TearDown() override { ::unsetenv(GALD_KEY_ENV); }
  static const uint8_t *bytes(const char *s) { return reinterpret_cast<const uint8_t *>(s); }
};

TEST_F(GaldTest, AnswerIsTheKeyedHash) {
  // A published HMAC-SHA256 test vector.
  ::setenv(GALD_KEY_ENV, "Jefe", 1);
  const char *data = "what do ya want for nothing?";
  uint8_t answer[64];
  // Goes in as the buffer's capacity, 64, and comes back as the number of bytes written.
  int32_t len = sizeof answer;
  ASSERT_EQ(gald_uninitialize_tds_text(nullptr, bytes(data), std::strlen(data), answer, &len), 1);
  ASSERT_EQ(len, GALD_ANSWER_LEN);
  std::string hex;
  // Two hex digits and the terminator that snprintf adds.
  char b[3];
  for (int i = 0; i < len; ++i) {
    std::snprintf(b, sizeof b, "%02x", answer[i]);
    hex += b;
  }
  EXPECT_EQ(hex, "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
  EXPECT_EQ(gald_check_answer(bytes(data), std::strlen(data), answer, len), 1);
  // One flipped bit in the sixth byte is enough for the check to fail.
  answer[5] ^= 1;
  EXPECT_EQ(gald_check_answer(bytes(data), std::strlen(data), answer, len), 0);
  EXPECT_EQ(gald_check_answer(bytes(data), std::strlen(data), answer, len - 1), 0);
}

TEST_F(GaldTest, NoKeyNoAnswer) {
  const uint8_t challenge[4] = {1, 2, 3, 4};
  uint8_t answer[GALD_ANSWER_LEN] = {};
  for (const char *key : {static_cast<const char *>(nullptr), ""}) {
    if (key == nullptr) {
      ::unsetenv(GALD_KEY_ENV);
    } else {
      ::setenv(GALD_KEY_ENV, key, 1);
    }
    // Set afresh in each round, because the call receives a pointer to it and can change it.
    int32_t len = sizeof answer;
    EXPECT_EQ(gald_uninitialize_tds_text(nullptr, challenge, 4, answer, &len), 0);
    EXPECT_EQ(gald_check_answer(challenge, 4, answer, GALD_ANSWER_LEN), 0);
  }
}

TEST_F(GaldTest, ShortBufferAndMissingArgumentsFail) {
  ::setenv(GALD_KEY_ENV, "k", 1);
  const uint8_t challenge[4] = {1, 2, 3, 4};
  uint8_t answer[GALD_ANSWER_LEN];
  int32_t len = GALD_ANSWER_LEN - 1;
  EXPECT_EQ(gald_uninitialize_tds_text(nullptr, challenge, 4, answer, &len), 0);
  // Full capacity again, so that a null pointer is the only reason for the next two refusals.
  len = GALD_ANSWER_LEN;
  EXPECT_EQ(gald_uninitialize_tds_text(nullptr, nullptr, 4, answer, &len), 0);
  EXPECT_EQ(gald_uninitialize_tds_text(nullptr, challenge, 4, nullptr, &len), 0);
  // Another key gives another answer.
  ASSERT_EQ(gald_uninitialize_tds_text(nullptr, challenge, 4, answer, &len), 1);
  ::setenv(GALD_KEY_ENV, "other", 1);
  // The check uses the key set now, so an answer made under "k" no longer matches.
  EXPECT_EQ(gald_check_answer(challenge, 4, answer, len), 0);
}

}  // namespace
