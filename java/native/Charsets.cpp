// The character-set table: client character set names and the converter
// ids they stand for.
#include "java/native/Charsets.h"

#include <cstdlib>

#include "vkl.h"

namespace {

// The id is what yoxconv_HandleGet takes. It can't be derived from the name: cp866 has 866, but
// cp850 has 2 and cp932 has 11.
struct CharsetRow {
  const char* name;
  int converterId;
};

constexpr CharsetRow kCharsets[] = {
    {"cp437", 3},
    {"cp850", 2},
    {"cp855", 855},
    {"cp857", 857},
    {"cp860", 860},
    {"cp864", 864},
    {"cp866", 866},
    {"cp869", 869},
    {"cp874", 874},
    {"cp932", 11},
    {"cp936", 936},
    {"cp949", 949},
    {"cp950", 950},
    {"cp1250", 1250},
    {"cp1251", 1251},
    {"cp1252", 1252},
    {"cp1253", 1253},
    {"cp1254", 1254},
    {"cp1255", 1255},
    {"cp1256", 1256},
    {"cp1258", 1258},
    {"euccns", 9},
    {"eucgb", 10},
    {"eucjis", 7},
    {"eucksc", 36},
    {"koi8", 32},
    {"iso_1", 1},
    {"iso88595", 13},
    {"iso88596", 14},
    {"iso88597", 15},
    {"iso88598", 16},
    {"iso88599", 17},
    {"roman8", 4},
    {"sjis", 6},
    {"tis620", 33},
};

// ASCII only: the names are ASCII, and the process's locale (which the
// virtual machine sets) must not change what matches.
bool SameName(const char* a, const char* b) {
  // Both pointers move in step and stop at the first difference, so neither text is read past its
  // end: "cp85" against "cp850" differs at index 4, where one has its terminator and the other
  // '0'.
  for (;; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
    if (x == '\0') return true;
  }
}

const YOXCONV_HANDLE* MakeClientConverter() {
  // Starts as null so that the free below is harmless when the call sets nothing; the name is
  // freed only after the lookup has read it.
  char* name = nullptr;
  const int id = vkl_get_charset(&name) == 0 ? CharsetConverterId(name) : YOXCONV_ID_ISO_1;
  std::free(name);
  const YOXCONV_HANDLE* handle = nullptr;
  if (yoxconv_HandleGet(id, &handle) == YOX_SUCCEED) return handle;
  if (yoxconv_HandleGet(YOXCONV_ID_ISO_1, &handle) == YOX_SUCCEED) return handle;
  return nullptr;
}

}  // namespace

int CharsetConverterId(const char* name) {
  if (name == nullptr) return YOXCONV_ID_ISO_1;
  for (const CharsetRow& row : kCharsets)
    if (SameName(row.name, name)) return row.converterId;
  return YOXCONV_ID_ISO_1;
}

const YOXCONV_HANDLE* ClientConverter() {
  // C++ runs this initializer once, even when several threads arrive together. A null outcome is
  // kept as well and not tried again.
  static const YOXCONV_HANDLE* const handle = MakeClientConverter();
  return handle;
}
