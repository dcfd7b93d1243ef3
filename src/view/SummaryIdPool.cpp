#include "src/view/SummaryIdPool.h"

#include <new>

int32_t SummaryIdPool::TakeNew()
{
    if (next_ == INT32_MAX) return 0;
    return next_++;
}

int32_t SummaryIdPool::Take(const std::string& summary)
{
    const auto it = free_.find(summary);
    if (it == free_.end() || it->second.empty()) return TakeNew();
    const int32_t id = it->second.back();
    it->second.pop_back();
    return id;
}

void SummaryIdPool::Give(const std::string& summary, int32_t id) noexcept
{
    try {
        free_[summary].push_back(id);
    } catch (const std::bad_alloc&) {
    }
}
