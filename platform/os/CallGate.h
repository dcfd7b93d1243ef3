// CallGate.h - lets one thread at a time inside an object's calls.
//
// The thread that holds the gate may pass it again any number of times (a
// callback of its call calling back in); any other thread is turned away at
// once instead of waiting. Nobody ever blocks on a gate, so gates cannot
// deadlock against each other or against what an application's callback
// waits for.
#ifndef VKL_OS_CALLGATE_H
#define VKL_OS_CALLGATE_H

#include <atomic>

namespace vkl::os {

class CallGate {
 public:
  CallGate() = default;
  CallGate(const CallGate &) = delete;
  CallGate &operator=(const CallGate &) = delete;

  // True when the calling thread now holds the gate (it was free, or this
  // thread already held it); false, changing nothing, when another thread
  // holds it.
  bool TryEnter();
  // Ends one TryEnter that returned true on this thread.
  void Leave();
  // How many times the calling thread holds the gate; 0 when it does not.
  int DepthHere() const;

 private:
  // The holder, as the address of a per-thread marker; null when free.
  std::atomic<const void *> holder_{nullptr};
  int depth_ = 0;  // touched only by the holder
};

}  // namespace vkl::os

#endif
