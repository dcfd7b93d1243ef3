// A registered pre-11.1 client whose error callback records the last report,
// for tests of what an operation reports.
#pragma once

#include <memory>
#include <string>

#include "src/core/Error.h"

struct RecordedReport {
    int code = -1;
    int severity = -1;
    int source = -1;
    int functionId = -1;
    std::string message;
    int count = 0;
};

class RecordingReporter {
public:
    static constexpr int kClientId = 7;

    RecordingReporter() : error_(VKL_API_VER_PRE11_1)
    {
        Error::SetClientLookup(&registry_);
        error_.SetClientId(kClientId);
        error_.SetErrorHandler(static_cast<VKL_ERROR_CALLBACK>(&Record));
        Last() = {};
    }
    ~RecordingReporter() { Error::SetClientLookup(nullptr); }

    Error* error() { return &error_; }
    static RecordedReport& Last()
    {
        static RecordedReport last;
        return last;
    }

private:
    class Client : public ErrorClientContext {
    public:
        void* GetErrorUserData() override { return nullptr; }
        bool ContainsCommandInfo(int) override { return false; }
        int GetCommandInfoKind(int) override { return 0; }
        void SetCommandInfoKind(int, int) override {}
        void SetCommandInfoError(int, const ErrorDetails&) override {}
        int InsertErrorCommandInfo(int, const ErrorDetails&) override { return 0; }
        void RemoveCommandInfo(int) override {}
    };
    class Registry : public ClientLookup {
    public:
        std::shared_ptr<ErrorClientContext> ValidateDataCenter(int clientId) override
        {
            return clientId == kClientId ? std::make_shared<Client>() : nullptr;
        }
    };
    static int Record(int, int code, int severity, int, int source, const char* message,
                      int functionId)
    {
        RecordedReport& last = Last();
        last = {code, severity, source, functionId, message != nullptr ? message : "",
                last.count + 1};
        return 0;
    }

    Registry registry_;
    Error error_;
};
