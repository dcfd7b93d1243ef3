// The table of converters: an id and the iconv name of its character set.
#pragma once

// A converter handle: a row of the table, alive for the whole process.
struct yoxconv_handle_s {
  int id;
  const char* charset;
};

namespace yoxc {

// The converter with this id, or null.
const yoxconv_handle_s* FindConverter(int id);

}  // namespace yoxc
