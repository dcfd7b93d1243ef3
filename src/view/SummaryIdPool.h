// SummaryIdPool: the summary ids of one Velkor Server connection. The
// server cannot switch a summary off, so an id is never thrown away: the
// summary a dropped view enabled stays under its id, and the next view that
// asks for the same summary takes that id and enables it afresh, which
// starts it again from nothing. A connection thus holds at most as many
// summaries as its views needed at one time, however many come and go.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class SummaryIdPool {
public:
    // A new id: 0, 1, 2 ...; 0 once they are exhausted.
    int32_t TakeNew();
    // An id given back for this summary (the enable command's text apart
    // from its id), else a new one.
    int32_t Take(const std::string& summary);
    // The id is free again for the same summary. Without memory to keep it
    // the id is simply not taken again.
    void Give(const std::string& summary, int32_t id) noexcept;

private:
    int32_t next_ = 0;
    std::unordered_map<std::string, std::vector<int32_t>> free_;
};
