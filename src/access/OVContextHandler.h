// OVContextHandler: the library's handler of the access layer's context.
// Every message goes to its connection's handler, so this one only prints
// and drops a bundle should one ever reach it.
#ifndef VKL_ACCESS_OVCONTEXTHANDLER_H
#define VKL_ACCESS_OVCONTEXTHANDLER_H

#include "src/access/CallbackHandler.h"
#include "src/core/Base.h"

class OVContextHandler : public CallbackHandler, public Base {
public:
    explicit OVContextHandler(Error* error);
    ~OVContextHandler() override;

    void notifyError(std::unique_ptr<ErrorBundle> bundle) override;
};

#endif
