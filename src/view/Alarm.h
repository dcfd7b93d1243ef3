// Alarm: a threshold watch on one data item of a live view. This is the part
// a data item's alarm list relies on (the alarm id it hands out); the
// threshold and the callbacks are built on top of it.
#pragma once

#include <cstdint>

#include "src/core/Base.h"
#include "src/core/MemberLists.h"

class Alarm : public Base {
public:
    explicit Alarm(Error* error) : Base(error) {}
    Alarm(const Alarm&) = delete;
    Alarm& operator=(const Alarm&) = delete;

    int32_t GetAlarmId() const { return alarmId_; }
    void SetAlarmId(int32_t id) { alarmId_ = id; }

private:
    int32_t alarmId_ = 0;
};

template <>
struct ListIdTraits<Alarm> {
    static int32_t GetId(const Alarm& alarm) { return alarm.GetAlarmId(); }
    static void SetId(Alarm& alarm, int32_t id) { alarm.SetAlarmId(id); }
};
