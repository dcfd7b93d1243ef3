// The public functions that answer from the catalog alone: no client, no
// registry, no report.
#include <cstdlib>
#include <cstring>

#include "src/core/Catalog.h"
#include "src/core/Trace.h"
#include "vkl.h"

namespace {

// Both ends are valid, so STAT_LAST itself passes.
bool StatInRange(int stat) { return stat >= 0 && stat <= STAT_LAST; }

}  // namespace

extern "C" VKL_API int VKL_Get_Version(char** text) {
  trace(TRACE_MSG, "MSG: Inside VKL_Get_Version\n");
  if (!text) return 1;
  const char* banner = vkl_version_banner();
  // The size counts the terminating zero, so the copy below ends properly. The caller owns the
  // malloc'd copy, and a failure leaves its pointer untouched.
  std::size_t size = std::strlen(banner) + 1;
  char* copy = static_cast<char*>(std::malloc(size));
  if (!copy) return 1;
  std::memcpy(copy, banner, size);
  *text = copy;
  return 0;
}

extern "C" VKL_API int vkl_get_dataitem_type(const VKL_DATAITEM* item, int* type) {
  trace(TRACE_MSG, "MSG: Inside vkl_get_dataitem_type\n");
  if (!item || !type) return 1;
  *type = 0;
  // The type is already 0 here, so a refused item gives 1 with type 0. DI_PUBLIC_LAST is itself
  // allowed.
  if (item->name < 0 || item->name > DI_PUBLIC_LAST || !StatInRange(item->stat)) return 1;
  *type = DataItemType(item->name, item->stat);
  return 0;
}

extern "C" VKL_API int vkl_get_priv_dataitem_type(int name, int stat, int* type) {
  trace(TRACE_MSG, "MSG: Inside vkl_get_priv_dataitem_type\n");
  if (!type) return 1;
  *type = 0;
  // DI_COUNT is one past the last name, hence the stricter comparison. The check also comes before
  // the trace, which looks both numbers up by name.
  if (name < 0 || name >= DI_COUNT || !StatInRange(stat)) return 1;
  trace(TRACE_STMT, "STMT: vkl_get_priv_dataitem_type %s %s\n", DataItemNameLookup(name),
        StatTypeNameLookup(stat));
  *type = DataItemType(name, stat);
  return 0;
}
