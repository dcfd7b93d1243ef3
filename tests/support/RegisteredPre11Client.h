// A registered pre-11.1 client for tests below the client registry: while it
// lives it answers the reporter's client look-up for its one id, so reports
// made through its Error reach the pre-11.1 callback it was given.
#pragma once

#include <memory>

#include "src/core/Error.h"

namespace vkltest {

class RegisteredPre11Client : public ClientLookup {
public:
    RegisteredPre11Client(int clientId, VKL_ERROR_CALLBACK callback)
        : clientId_(clientId), error_(VKL_API_VER_PRE11_1), client_(std::make_shared<Client>())
    {
        error_.SetClientId(clientId);
        error_.SetErrorHandler(callback);
        previous_ = Error::GetClientLookup();
        Error::SetClientLookup(this);
    }
    ~RegisteredPre11Client() override { Error::SetClientLookup(previous_); }
    RegisteredPre11Client(const RegisteredPre11Client&) = delete;
    RegisteredPre11Client& operator=(const RegisteredPre11Client&) = delete;

    std::shared_ptr<ErrorClientContext> ValidateDataCenter(int clientId) override
    {
        return clientId == clientId_ ? client_ : nullptr;
    }

    Error* error() { return &error_; }

private:
    // Only the 11.1 convention reads these; the pre-11.1 callback needs none.
    struct Client : ErrorClientContext {
        void* GetErrorUserData() override { return nullptr; }
        bool ContainsCommandInfo(int) override { return false; }
        int GetCommandInfoKind(int) override { return 0; }
        void SetCommandInfoKind(int, int) override {}
        void SetCommandInfoError(int, const ErrorDetails&) override {}
        ErrorDetails GetCommandInfoError(int) override { return {}; }
        int InsertErrorCommandInfo(int, const ErrorDetails&) override { return 0; }
        void RemoveCommandInfo(int) override {}
    };

    int clientId_;
    Error error_;
    std::shared_ptr<Client> client_;
    ClientLookup* previous_ = nullptr;
};

}  // namespace vkltest
