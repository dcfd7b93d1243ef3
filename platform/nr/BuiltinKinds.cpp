// The endpoint kinds that come with the system, registered the first time nr
// needs a kind.
#include "platform/nr/endpoint.h"

void nr_register_builtin_kinds() {}
