// A registered pre-11.1 client whose error callback records the last report,
// for tests of what an operation reports.
#pragma once

#include <string>

#include "tests/support/RegisteredPre11Client.h"

struct RecordedReport {
    int code = -1;
    int severity = -1;
    int source = -1;
    int functionId = -1;
    std::string message;
    int count = 0;
};

class RecordingReporter : public vkltest::RegisteredPre11Client {
public:
    static constexpr int kClientId = 7;

    RecordingReporter() : RegisteredPre11Client(kClientId, &Record) { Last() = {}; }

    static RecordedReport& Last()
    {
        static RecordedReport last;
        return last;
    }

private:
    static int Record(int, int code, int severity, int, int source, const char* message,
                      int functionId)
    {
        RecordedReport& last = Last();
        last = {code, severity, source, functionId, message != nullptr ? message : "",
                last.count + 1};
        return 0;
    }
};
