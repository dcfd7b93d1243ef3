// A registered client for the tests of this folder: reports made through
// its Error reach a pre-11.1 callback that records them.
#ifndef VKL_TESTS_ACCESS_REPORTCAPTURE_H
#define VKL_TESTS_ACCESS_REPORTCAPTURE_H

#include <memory>
#include <string>
#include <vector>

#include "src/core/Error.h"

struct Report {
    int code;
    int severity;
    int mapped;
    int source;
    std::string message;
    int functionId;
};

class ReportCapture : public ClientLookup {
public:
    static constexpr int kClientId = 1;

    ReportCapture() : error_(VKL_API_VER_PRE11_1), client_(std::make_shared<Client>()) {
        error_.SetClientId(kClientId);
        error_.SetErrorHandler(&ReportCapture::Callback);
        previous_ = Error::GetClientLookup();
        Error::SetClientLookup(this);
        Reports().clear();
    }
    ~ReportCapture() override { Error::SetClientLookup(previous_); }

    std::shared_ptr<ErrorClientContext> ValidateDataCenter(int clientId) override {
        return clientId == kClientId ? client_ : nullptr;
    }

    Error* error() { return &error_; }
    static std::vector<Report>& Reports() {
        static std::vector<Report> reports;
        return reports;
    }

private:
    // Only the 11.1 convention reads these; the pre-11.1 callback needs none.
    struct Client : ErrorClientContext {
        void* GetErrorUserData() override { return nullptr; }
        bool ContainsCommandInfo(int) override { return false; }
        int GetCommandInfoKind(int) override { return 0; }
        void SetCommandInfoKind(int, int) override {}
        void SetCommandInfoError(int, const ErrorDetails&) override {}
        int InsertErrorCommandInfo(int, const ErrorDetails&) override { return 0; }
        void RemoveCommandInfo(int) override {}
    };

    static int Callback(int, int code, int severity, int mapped, int source, const char* message, int functionId) {
        Reports().push_back(Report{code, severity, mapped, source, message != nullptr ? message : "", functionId});
        return 0;
    }

    Error error_;
    std::shared_ptr<Client> client_;
    ClientLookup* previous_ = nullptr;
};

#endif
