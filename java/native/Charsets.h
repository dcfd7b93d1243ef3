// The client character sets the bridge knows, by name, and the converter
// the bridge uses for all its texts.
#pragma once

#include "platform/yoxc/yoxc.h"

// The converter id of a client character set name (compared without regard
// to case); YOXCONV_ID_ISO_1 for a name the table lacks or no name.
int CharsetConverterId(const char* name);

// The converter of the library's default client character set, made on
// first use and kept for the life of the process; iso_1's when that
// character set has no conversion here. Null only when even iso_1 has none.
const YOXCONV_HANDLE* ClientConverter();
