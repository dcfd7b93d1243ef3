// CallbackHandler: how the server-access layer tells its owner what happened
// on a connection or a command. The layer holds handlers by plain pointer and
// never owns them; every bundle and sequence it hands over belongs to the
// handler from then on.
#ifndef VKL_ACCESS_CALLBACKHANDLER_H
#define VKL_ACCESS_CALLBACKHANDLER_H

#include <memory>

class ErrorBundle;
class Sequence;
class OVConnection;

class CallbackHandler {
public:
    CallbackHandler() = default;
    virtual ~CallbackHandler();
    CallbackHandler(const CallbackHandler&) = delete;
    CallbackHandler& operator=(const CallbackHandler&) = delete;

    // A command finished; the sequence of its result tables is the handler's.
    virtual void commandCompleted(std::unique_ptr<Sequence> sequence);
    // A message arrived; the bundle is the handler's (the default drops it).
    virtual void notifyError(std::unique_ptr<ErrorBundle> bundle);
    virtual void connectionDropped(OVConnection* connection);
    virtual void connectionIsIdle(OVConnection* connection);
    virtual void ctnIsOnLine(OVConnection* connection);
};

#endif
