// Filter: a row test on one data item of a live view. This is the part a
// data item relies on (ownership through its two filter slots and the
// filter id it is found by); the tests themselves are built on top of it.
#pragma once

#include <cstdint>

#include "src/core/Base.h"

class Filter : public Base {
public:
    explicit Filter(Error* error) : Base(error) {}
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    int32_t GetFilterId() const { return filterId_; }
    void SetFilterId(int32_t id) { filterId_ = id; }

private:
    int32_t filterId_ = 0;
};
