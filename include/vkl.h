/*
 * vkl.h - the programming interface of the monitoring library.
 *
 * Usable from C and C++. Every function returns an error code (0 is success)
 * unless its comment says otherwise. Texts the library hands out are malloc
 * copies that the caller frees.
 */
#ifndef VKL_H
#define VKL_H

#include <stdint.h>

#if defined(VKL_BUILDING_LIBRARY)
#define VKL_API __attribute__((visibility("default")))
#else
#define VKL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- data item names ---------------------------------------------------- */

/* ---- statistic types, data types, API versions, properties -------------- */

/* ---- error codes ---------------------------------------------------------- */

/* ---- types ---------------------------------------------------------------- */

/* ---- functions ------------------------------------------------------------ */

#ifdef __cplusplus
}
#endif

#endif /* VKL_H */
