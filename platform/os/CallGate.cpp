#include "platform/os/CallGate.h"

namespace vkl::os {

namespace {

// Unique per live thread; a thread holds no gate once its calls returned,
// so a marker's address is never seen again as a holder after its thread
// ends.
const void *ThisThread() {
  thread_local const char marker = 0;
  return &marker;
}

}  // namespace

bool CallGate::TryEnter() {
  const void *me = ThisThread();
  if (holder_.load(std::memory_order_relaxed) == me) {
    ++depth_;
    return true;
  }
  const void *expected = nullptr;
  // Acquire: what the last holder did before leaving is seen here.
  if (!holder_.compare_exchange_strong(expected, me, std::memory_order_acquire,
                                       std::memory_order_relaxed))
    return false;
  depth_ = 1;
  return true;
}

void CallGate::Leave() {
  if (--depth_ == 0) holder_.store(nullptr, std::memory_order_release);
}

int CallGate::DepthHere() const {
  return holder_.load(std::memory_order_relaxed) == ThisThread() ? depth_ : 0;
}

}  // namespace vkl::os
