/*
 * yoxc.h - character-set conversion for the Java bridge: texts in a client
 * character set, in UTF-8 and in UTF-16 (the units of a Java String, in the
 * machine's byte order), converted with the C library's iconv.
 *
 * A converter is chosen by its id (yoxconv_HandleGet); a handle names a
 * character set and stays valid for the life of the process. Conversions
 * keep no state between calls, so one handle may serve several threads.
 *
 * A character the target cannot hold becomes '?' (client character set) and
 * a byte sequence the source does not allow becomes U+FFFD (UTF-16), so a
 * conversion never stops half way through a text.
 *
 * Every call returns YOX_SUCCEED (1) on success and YOX_FAIL (0) otherwise;
 * a buffer too small for the result fails.
 */
#ifndef YOXC_YOXC_H
#define YOXC_YOXC_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define YOX_SUCCEED 1
#define YOX_FAIL 0

/* The converter of ISO 8859-1, the one every client has. */
#define YOXCONV_ID_ISO_1 1

typedef struct yoxconv_handle_s YOXCONV_HANDLE;

/* The converter with this id in *handle; fails for an id this machine has
 * no conversion for. */
int yoxconv_HandleGet(int converterId, const YOXCONV_HANDLE **handle);

/* The converter's id and its character set's name in the C library. */
int yoxconv_HandleId(const YOXCONV_HANDLE *handle);
const char *yoxconv_HandleCharset(const YOXCONV_HANDLE *handle);

/* inBytes bytes of client text to UTF-16 units in out (room for capacity
 * units); *outUnits gets the number written. */
int yoxconv_yoxstrFromS(const YOXCONV_HANDLE *handle, const char *in, size_t inBytes,
                        uint16_t *out, size_t capacity, size_t *outUnits);

/* inUnits UTF-16 units to client text in out (room for capacity bytes);
 * *outBytes gets the number written. No terminator is added. */
int yoxconv_yoxstrToS(const YOXCONV_HANDLE *handle, const uint16_t *in, size_t inUnits,
                      char *out, size_t capacity, size_t *outBytes);

/* The same between UTF-8 and UTF-16. */
int yoxutf8_yoxstrFromUTF8(const char *in, size_t inBytes, uint16_t *out, size_t capacity,
                           size_t *outUnits);
int yoxutf8_yoxstrToUTF8(const uint16_t *in, size_t inUnits, char *out, size_t capacity,
                         size_t *outBytes);

#ifdef __cplusplus
}
#endif

#endif /* YOXC_YOXC_H */
