// A registered client for the tests of this folder: reports made through
// its Error reach a pre-11.1 callback that records them.
#ifndef VKL_TESTS_ACCESS_REPORTCAPTURE_H
#define VKL_TESTS_ACCESS_REPORTCAPTURE_H

#include <functional>
#include <string>
#include <vector>

#include "tests/support/RegisteredPre11Client.h"

struct Report {
    int code;
    int severity;
    int mapped;
    int source;
    std::string message;
    int functionId;
};

class ReportCapture : public vkltest::RegisteredPre11Client {
public:
    static constexpr int kClientId = 1;

    ReportCapture() : RegisteredPre11Client(kClientId, &ReportCapture::Callback) {
        Reports().clear();
        During() = nullptr;
    }
    ~ReportCapture() override { During() = nullptr; }

    static std::vector<Report>& Reports() {
        static std::vector<Report> reports;
        return reports;
    }
    // Run from inside the callback after the report was recorded, if set
    // (cleared before it runs, so it runs once).
    static std::function<void()>& During() {
        static std::function<void()> during;
        return during;
    }

private:
    static int Callback(int, int code, int severity, int mapped, int source, const char* message, int functionId) {
        Reports().push_back(Report{code, severity, mapped, source, message != nullptr ? message : "", functionId});
        if (std::function<void()> during = std::move(During())) {
            During() = nullptr;
            during();
        }
        return 0;
    }
};

#endif
