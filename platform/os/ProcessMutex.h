// ProcessMutex.h - the per-process lock that serialises the library's
// one-time set-up, found by name like a named kernel mutex: every open of
// the same name within the process gives the same lock.
#ifndef VKL_OS_PROCESSMUTEX_H
#define VKL_OS_PROCESSMUTEX_H

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace vkl::os {

// The id of the running process.
int32_t CurrentProcessId();

class ProcessMutex {
 public:
  // Creates the lock of that name, or opens it when it exists already; it
  // stays until the process ends. Null when it cannot be made.
  static ProcessMutex *Open(const std::string &name);

  // Waits without a time limit until the calling thread owns the lock. The
  // owner may wait again; each wait needs its own release.
  bool Wait();
  // Gives up one wait of the calling thread; false when it does not own it.
  bool Release();

  ProcessMutex(const ProcessMutex &) = delete;
  ProcessMutex &operator=(const ProcessMutex &) = delete;

 private:
  ProcessMutex() = default;

  std::mutex lock_;
  std::condition_variable freed_;
  std::thread::id owner_;
  int depth_ = 0;
};

}  // namespace vkl::os

#endif
