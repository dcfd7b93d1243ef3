#include "platform/os/RegistryGuard.h"

namespace vkl::os {

void RegistryGuard::BeginRead() {
  std::unique_lock<std::mutex> hold(lock_);
  if (HeldByMe()) {
    // The writer's own lookups pass: it already excludes everyone else.
    ++writerReads_;
    return;
  }
  changed_.wait(hold, [this] { return writerDepth_ == 0; });
  ++readers_;
}

void RegistryGuard::EndRead() {
  std::lock_guard<std::mutex> hold(lock_);
  if (HeldByMe() && writerReads_ > 0) {
    --writerReads_;
    return;
  }
  if (readers_ > 0 && --readers_ == 0) changed_.notify_all();
}

void RegistryGuard::BeginWrite() {
  std::unique_lock<std::mutex> hold(lock_);
  if (HeldByMe()) {
    ++writerDepth_;
    return;
  }
  changed_.wait(hold, [this] { return writerDepth_ == 0; });
  writer_ = std::this_thread::get_id();
  writerDepth_ = 1;
  // The gate is ours: no new lookup starts; wait for those in progress.
  changed_.wait(hold, [this] { return readers_ == 0; });
}

void RegistryGuard::EndWrite() {
  std::lock_guard<std::mutex> hold(lock_);
  if (!HeldByMe()) return;
  if (--writerDepth_ == 0) {
    writer_ = std::thread::id();
    writerReads_ = 0;
    changed_.notify_all();
  }
}

int RegistryGuard::ReaderCount() {
  std::lock_guard<std::mutex> hold(lock_);
  return readers_;
}

bool RegistryGuard::WriterActive() {
  std::lock_guard<std::mutex> hold(lock_);
  return writerDepth_ > 0;
}

}  // namespace vkl::os
