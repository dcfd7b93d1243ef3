// Filters with arbitrary values on a view of a connected client: any data
// item, filter type, value count and value data type, the values' bytes
// from the input (text values as the input's own strings, or null), then a
// refresh that applies them and reads the rows back. Values always hold the
// count of slots the call is given, since a caller that breaks that
// contract breaks it on its own side.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gald/gald.h"
#include "tests/fuzz/FuzzInput.h"
#include "vkl.h"

#ifndef VKL_SOURCE_DIR_DEFAULT
#define VKL_SOURCE_DIR_DEFAULT "."
#endif

namespace {

int Quiet(int, int, void*) { return 0; }

// One live client of the simulated servers, made once.
int Client() {
  static const int id = [] {
    setenv(GALD_KEY_ENV, "fuzz-key", 1);
    const char* src = std::getenv("VKL_SOURCE_DIR");
    const std::string ifile = std::string(src != nullptr ? src : VKL_SOURCE_DIR_DEFAULT) + "/sim/interfaces";
    int made = 0;
    if (vkl_connect_alloc(Quiet, &made) != 0) return 0;
    const char* text = "VELKOR_SIM";
    vkl_connect_props(made, VKL_ACTION_SET, VKL_PROP_SERVERNAME, &text, -1, nullptr);
    text = "monitor";
    vkl_connect_props(made, VKL_ACTION_SET, VKL_PROP_USERNAME, &text, -1, nullptr);
    vkl_connect_props(made, VKL_ACTION_SET, VKL_PROP_PASSWORD, &text, -1, nullptr);
    text = ifile.c_str();
    vkl_connect_props(made, VKL_ACTION_SET, VKL_PROP_IFILE, &text, -1, nullptr);
    int mode = VKL_SERVER_MODE_LIVE;
    vkl_connect_props(made, VKL_ACTION_SET, VKL_PROP_SERVERMODE, &mode, 0, nullptr);
    if (vkl_connect_ex(made) != 0) std::abort();
    return made;
  }();
  return id;
}

// Items a filter means something on, and now and then any name and stat.
VKL_DATAITEM Item(vklfuzz::Input& in) {
  static const int names[] = {VKL_NAME_SPID,     VKL_NAME_LOGIN_NAME, VKL_NAME_CPU_PCT, VKL_NAME_PAGE_IO,
                              VKL_NAME_DB_NAME,  VKL_NAME_OBJ_NAME,   VKL_NAME_DB_ID,   VKL_NAME_LOCK_STATUS,
                              VKL_NAME_XACT,     VKL_NAME_ENGINE_NUM};
  const uint8_t b = in.byte();
  if (b < 240) return {names[b % 10], 1 + in.byte() % 6};
  return {in.number(), in.number()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int id = Client();
  vklfuzz::Input in(data, size);
  std::vector<VKL_DATAITEM> items;
  const int itemCount = 1 + in.byte() % 4;
  for (int i = 0; i < itemCount; ++i) items.push_back(Item(in));
  int view = 0;
  if (vkl_create_view(id, items.data(), itemCount, nullptr, &view) != 0) return 0;

  for (int f = 0; f < 4 && !in.empty(); ++f) {
    const VKL_DATAITEM item = in.byte() < 200 ? items[in.byte() % items.size()] : Item(in);
    const int filterType = in.byte() % 8;
    const int dataType = in.byte() % 8;
    const int count = in.byte() % 6;
    // The slots, one more than the count when the count is read as zero.
    std::vector<std::string> texts(static_cast<size_t>(count) + 1);
    std::vector<VKL_VALUE> values(static_cast<size_t>(count) + 1);
    for (int v = 0; v < count; ++v) {
      if (dataType == VKL_DI_TYPE_CHARP) {
        const uint8_t b = in.byte();
        texts[v] = in.text(40);
        values[v].s = b == 0 ? nullptr : texts[v].data();
      } else {
        const int32_t lo = in.number();
        values[v].datetime = VKL_DATETIME{lo, in.number()};
      }
    }
    int filter = 0;
    const bool nullValues = in.byte() == 0xee;
    vkl_create_filter(id, view, &item, filterType, nullValues ? nullptr : values.data(), count, dataType,
                      &filter);
  }

  if (vkl_refresh_ex(id, 0) == 0) {
    int rows = 0;
    if (vkl_get_row_count(id, view, &rows) == 0) {
      for (int r = 0; r < rows; ++r) {
        for (VKL_DATAITEM item : items) {
          VKL_VALUE v{};
          int type = 0;
          if (vkl_get_dataitem_type(&item, &type) == 0 &&
              vkl_get_dataitem_value(id, view, &item, r, &v) == 0 && type == VKL_DI_TYPE_CHARP)
            std::free(v.s);
        }
      }
    }
  }
  vkl_drop_view(id, view);
  return 0;
}
