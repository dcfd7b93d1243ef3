#include "platform/os/ProcessMutex.h"

#include <unistd.h>

#include <map>
#include <memory>
#include <new>

namespace vkl::os {

int32_t CurrentProcessId() { return static_cast<int32_t>(::getpid()); }

ProcessMutex *ProcessMutex::Open(const std::string &name) {
  // The table of named locks lives until the process ends, like the kernel
  // objects it stands in for; nothing is ever taken out of it.
  static std::mutex tableLock;
  static auto *table = new (std::nothrow) std::map<std::string, std::unique_ptr<ProcessMutex>>;
  if (table == nullptr) return nullptr;
  std::lock_guard<std::mutex> hold(tableLock);
  auto found = table->find(name);
  if (found != table->end()) return found->second.get();
  std::unique_ptr<ProcessMutex> made(new (std::nothrow) ProcessMutex);
  if (!made) return nullptr;
  ProcessMutex *result = made.get();
  try {
    table->emplace(name, std::move(made));
  } catch (...) {
    return nullptr;
  }
  return result;
}

bool ProcessMutex::Wait() {
  std::unique_lock<std::mutex> hold(lock_);
  const std::thread::id me = std::this_thread::get_id();
  if (depth_ > 0 && owner_ == me) {
    ++depth_;
    return true;
  }
  freed_.wait(hold, [this] { return depth_ == 0; });
  owner_ = me;
  depth_ = 1;
  return true;
}

bool ProcessMutex::Release() {
  std::lock_guard<std::mutex> hold(lock_);
  if (depth_ == 0 || owner_ != std::this_thread::get_id()) return false;
  if (--depth_ == 0) {
    owner_ = std::thread::id();
    freed_.notify_one();
  }
  return true;
}

}  // namespace vkl::os
