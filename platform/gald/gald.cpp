// The probe login's challenge answer: HMAC-SHA256 keyed from configuration.
#include "platform/gald/gald.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdlib>
#include <cstring>

namespace {

// The key is read at every use, so a process that sets or clears it sees the
// change; an empty value counts as no key.
const char *ProbeKey() {
  const char *key = std::getenv(GALD_KEY_ENV);
  return key != nullptr && key[0] != '\0' ? key : nullptr;
}

bool Answer(const uint8_t *challenge, int32_t challengelen, uint8_t out[GALD_ANSWER_LEN]) {
  const char *key = ProbeKey();
  if (key == nullptr || challengelen < 0 || (challenge == nullptr && challengelen > 0)) {
    return false;
  }
  static const uint8_t kEmpty = 0;
  unsigned int len = 0;
  const uint8_t *data = challengelen > 0 ? challenge : &kEmpty;
  if (HMAC(EVP_sha256(), key, static_cast<int>(std::strlen(key)), data,
           static_cast<size_t>(challengelen), out, &len) == nullptr) {
    return false;
  }
  return len == GALD_ANSWER_LEN;
}

}  // namespace

extern "C" {

int gald_uninitialize_tds_text(void * /*connection*/, const uint8_t *challenge,
                               int32_t challengelen, uint8_t *answer, int32_t *answerlen) {
  if (answer == nullptr || answerlen == nullptr || *answerlen < GALD_ANSWER_LEN) return 0;
  uint8_t mac[GALD_ANSWER_LEN];
  if (!Answer(challenge, challengelen, mac)) return 0;
  std::memcpy(answer, mac, GALD_ANSWER_LEN);
  OPENSSL_cleanse(mac, sizeof mac);
  *answerlen = GALD_ANSWER_LEN;
  return 1;
}

int gald_check_answer(const uint8_t *challenge, int32_t challengelen, const uint8_t *answer,
                      int32_t answerlen) {
  if (answer == nullptr || answerlen != GALD_ANSWER_LEN) return 0;
  uint8_t mac[GALD_ANSWER_LEN];
  if (!Answer(challenge, challengelen, mac)) return 0;
  const int same = CRYPTO_memcmp(mac, answer, GALD_ANSWER_LEN) == 0;
  OPENSSL_cleanse(mac, sizeof mac);
  return same;
}

}  // extern "C"
