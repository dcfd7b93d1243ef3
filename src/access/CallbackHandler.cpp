/*
 * Gives every callback an empty body, so a subclass overrides just what it needs; a sequence or
 * bundle that arrives here is destroyed.
 */
#include "src/access/CallbackHandler.h"

#include "src/access/ErrorBundle.h"
#include "src/access/ResultTable.h"

CallbackHandler::~CallbackHandler() = default;

void CallbackHandler::commandCompleted(std::unique_ptr<Sequence>) {}

void CallbackHandler::notifyError(std::unique_ptr<ErrorBundle>) {}

void CallbackHandler::connectionDropped(OVConnection*) {}

void CallbackHandler::connectionIsIdle(OVConnection*) {}

void CallbackHandler::ctnIsOnLine(OVConnection*) {}
