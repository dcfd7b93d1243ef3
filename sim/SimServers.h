// The simulated Velkor, Zarnex and Corvath Servers as endpoints of the client
// connection library, selected by the interfaces-file kinds velkor-sim,
// zarnex-sim and corvath-sim. Keys their lines may carry:
//   logins=USER:PASSWORD[:ROLE+ROLE...][,...]   accounts the server accepts
//   seed=N                                      the model's seed (default 1)
//   processes=N databases=N objects=N devices=N engines=N caches=N
//                    (zarnex-sim) the size of the model; objects per database
//   steady=1         (zarnex-sim) the live process count holds steady: the
//                    slot that empties at a clock step fills again at the next
//   zarnex=NAME      (velkor-sim, corvath-sim)  the monitored Zarnex Server
//   version=X.Y.Z    (zarnex-sim)               its version number
//   data=DIR         (corvath-sim)              the folder of its data files
//   probe_user=, probe_password=, probe_roles=  (zarnex-sim) the probe account,
//                    by default "probe", the empty password and sa_role
//   log=FILE         every command text the server receives is appended to
//                    FILE, one line each (see sim/README.md)
// A text a server does not know is answered with a server error message and
// a failed result, and logged as unknown; character results are char.
#ifndef VKL_SIM_SIMSERVERS_H
#define VKL_SIM_SIMSERVERS_H

#include <map>
#include <string>

#include "platform/nr/endpoint.h"
#include "sim/World.h"

namespace sim {

inline constexpr const char* kVelkorKind = "velkor-sim";
inline constexpr const char* kZarnexKind = "zarnex-sim";
inline constexpr const char* kCorvathKind = "corvath-sim";

// The message number each server answers a text it does not know with.
inline constexpr int32_t kVelkorUnknownCommand = 20004;
inline constexpr int32_t kZarnexUnknownCommand = 2812;
inline constexpr int32_t kCorvathUnknownCommand = 30001;
inline constexpr int32_t kUnknownCommandSeverity = 16;

using Params = std::map<std::string, std::string>;

// Factories for a kind; params given here win over those of the server's
// line (so a test can register a server in code with a line of its own).
nr::EndpointFactory velkorFactory(World& world, Params params = {});
nr::EndpointFactory zarnexFactory(World& world, Params params = {});
nr::EndpointFactory corvathFactory(World& world, Params params = {});

// Registers the three kinds, served from world.
void registerKinds(World& world);
// Makes the three kinds, served from the default world, nr's built-in
// kinds: registered the first time nr needs a kind (at once when it already
// has). The library's process set-up calls it; so may a program or test
// that reaches nr without it. Calling it again does nothing.
void installBuiltinKinds();

}  // namespace sim

#endif
