// A client's live view over its catalog cache and counter set. The live
// view reads both only through interfaces of its own; this is where the
// cache's and the counters' answers to them are made, before the view
// classifies its items, and kept for as long as the view lives.
#pragma once

#include <cstdint>

#include "src/collect/CacheCatalog.h"
#include "src/collect/CacheLiveViewCatalog.h"
#include "src/view/LiveView.h"

class Cache;
class Counters;

// The answers a CacheLiveView reads; a base so that they exist before the
// live view's construction reads them.
class CacheLiveViewSources {
protected:
    CacheLiveViewSources(Cache* cache, Counters* counters)
        : sourceCache_(cache), classification_(cache), catalogTables_(cache), counterValues_(counters)
    {
    }

    Cache* sourceCache_;  // not owned; may be null
    CacheLiveViewCatalog classification_;  // read only while sourceCache_ is not null
    CacheCatalog catalogTables_;
    CountersSource counterValues_;
};

class CacheLiveView : private CacheLiveViewSources, public LiveView {
public:
    // cache and counters are the client's and are not owned; either may be
    // null (no counters: the view reads none).
    CacheLiveView(VKL_DATAITEM* items, int32_t count, Cache* cache, Counters* counters, Error* error);

    Cache* GetPtrCache() const { return sourceCache_; }
};
