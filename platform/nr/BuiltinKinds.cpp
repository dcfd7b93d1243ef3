// The endpoint kinds that come with the system. nr knows kinds, not what
// serves them: the code above it that brings kinds along installs their
// registrar, and nr runs it once, the first time it needs a kind.
#include <mutex>

#include "platform/nr/endpoint.h"

namespace {

struct Builtins {
  std::mutex mu;
  void (*registrar)() = nullptr;
  bool wanted = false;  // nr has needed a kind
  bool registered = false;
};

Builtins &State() {
  static Builtins *state = new Builtins;  // lives as long as the process
  return *state;
}

// The registrar to run now, if it is due and has not run; marks it run.
void (*TakeDue(Builtins &b))() {
  if (!b.wanted || b.registrar == nullptr || b.registered) return nullptr;
  b.registered = true;
  return b.registrar;
}

}  // namespace

void nr_set_builtin_kinds(void (*registrar)()) {
  void (*due)() = nullptr;
  {
    Builtins &b = State();
    std::lock_guard<std::mutex> lock(b.mu);
    if (b.registrar == nullptr) b.registrar = registrar;
    due = TakeDue(b);
  }
  // Installed after nr first needed a kind: the kinds register at once.
  if (due != nullptr) due();
}

void nr_register_builtin_kinds() {
  void (*due)() = nullptr;
  {
    Builtins &b = State();
    std::lock_guard<std::mutex> lock(b.mu);
    b.wanted = true;
    due = TakeDue(b);
  }
  if (due != nullptr) due();
}
