// Inside nr: finding a server's endpoint by name, and waiting on nr's clock.
#ifndef NR_DIRECTORY_H
#define NR_DIRECTORY_H

#include <cstdint>
#include <memory>
#include <string>

#include "platform/nr/endpoint.h"

namespace nr::detail {

// The endpoint for a server name: one registered in code, else the line of
// the interfaces file (ifile; empty means $ORVANE/interfaces). On failure
// returns null with the client message number and text to raise.
std::shared_ptr<Endpoint> resolve(const std::string &name, const std::string &ifile,
                                  int32_t &msgno, std::string &text);

// Waits ms on nr's clock: virtual time moves on, real time sleeps.
void waitMs(int64_t ms);

}  // namespace nr::detail

#endif  // NR_DIRECTORY_H
