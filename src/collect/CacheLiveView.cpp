#include "src/collect/CacheLiveView.h"

CacheLiveView::CacheLiveView(VKL_DATAITEM* items, int32_t count, Cache* cache, Counters* counters,
                             Error* error)
    : CacheLiveViewSources(cache, counters),
      LiveView(items, count, cache != nullptr ? &classification_ : nullptr, &catalogTables_,
               counters != nullptr ? &counterValues_ : nullptr, error)
{
}
