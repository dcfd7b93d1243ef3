// The endpoint kinds that come with the system, registered the first time nr
// needs a kind: the simulated servers of sim/.
#include "platform/nr/endpoint.h"
#include "sim/SimServers.h"

void nr_register_builtin_kinds() { sim::registerKinds(sim::defaultWorld()); }
