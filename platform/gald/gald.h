/*
 * gald.h - the answer to the security challenge of the probe login.
 *
 * The answer is HMAC-SHA256 over the challenge bytes, keyed with the
 * configured probe key (environment variable VKL_PROBE_KEY). Without a key
 * there is no answer, so a probe login cannot succeed. The server side checks
 * an answer with gald_check_answer and the same key.
 */
#ifndef GALD_GALD_H
#define GALD_GALD_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define GALD_KEY_ENV "VKL_PROBE_KEY"
#define GALD_ANSWER_LEN 32

/* Computes the answer to challenge/challengelen into answer; *answerlen holds
 * the buffer's capacity on entry and the answer's length on return. The
 * connection is not used. Returns 1, or 0 when no key is configured, an
 * argument is missing or the buffer is shorter than GALD_ANSWER_LEN. */
int gald_uninitialize_tds_text(void *connection, const uint8_t *challenge, int32_t challengelen,
                               uint8_t *answer, int32_t *answerlen);

/* 1 when answer is the right answer to challenge under the configured key
 * (compared in constant time), else 0; always 0 without a key. */
int gald_check_answer(const uint8_t *challenge, int32_t challengelen, const uint8_t *answer,
                      int32_t answerlen);

#ifdef __cplusplus
}
#endif

#endif /* GALD_GALD_H */
