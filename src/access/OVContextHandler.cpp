/*
 * Prints a bundle that reaches the context's handler and frees it on return; a null bundle is
 * ignored.
 */
#include "src/access/OVContextHandler.h"

#include "src/access/ErrorBundle.h"
#include "src/core/Trace.h"

OVContextHandler::OVContextHandler(Error* error) : Base(error) {
    trace(TRACE_MSG, "MSG: Inside OVContextHandler::OVContextHandler");
}

OVContextHandler::~OVContextHandler() = default;

void OVContextHandler::notifyError(std::unique_ptr<ErrorBundle> bundle) {
    trace(TRACE_MSG, "MSG: Inside OVContextHandler::notifyError");
    if (bundle) bundle->print();
}
