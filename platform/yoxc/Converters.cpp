// The converters by id: the character set each stands for, by its name in
// the C library's iconv. A handle is a row of this table.
#include "platform/yoxc/Converters.h"

namespace yoxc {

namespace {

constexpr yoxconv_handle_s kConverters[] = {
    {1, "ISO-8859-1"},
    {2, "CP850"},
    {3, "CP437"},
    {4, "HP-ROMAN8"},
    {6, "SHIFT_JIS"},
    {7, "EUC-JP"},
    {9, "EUC-TW"},
    {10, "EUC-CN"},
    {11, "CP932"},
    {13, "ISO-8859-5"},
    {14, "ISO-8859-6"},
    {15, "ISO-8859-7"},
    {16, "ISO-8859-8"},
    {17, "ISO-8859-9"},
    {32, "KOI8-R"},
    {33, "TIS-620"},
    {36, "EUC-KR"},
    {855, "CP855"},
    {857, "CP857"},
    {860, "CP860"},
    {864, "IBM864"},
    {866, "CP866"},
    {869, "CP869"},
    {874, "CP874"},
    {936, "CP936"},
    {949, "CP949"},
    {950, "CP950"},
    {1250, "CP1250"},
    {1251, "CP1251"},
    {1252, "CP1252"},
    {1253, "CP1253"},
    {1254, "CP1254"},
    {1255, "CP1255"},
    {1256, "CP1256"},
    {1258, "CP1258"},
};

}  // namespace

const yoxconv_handle_s* FindConverter(int id) {
  for (const yoxconv_handle_s& c : kConverters)
    if (c.id == id) return &c;
  return nullptr;
}

}  // namespace yoxc
