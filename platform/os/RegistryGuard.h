// RegistryGuard.h - the reader/writer guard over the client registry.
//
// Lookups are readers; adding or removing a client are writers, each held
// only while the registry's list changes. A writer takes the gate, which
// shuts out new readers and other writers, and then waits until the lookups
// already in progress have left. The thread that holds the writer side may
// enter the reader side and the writer side again (a report made meanwhile
// looks its client up), so nesting on that thread never blocks. A thread
// must not ask for the writer side while it is itself inside the reader side.
#ifndef VKL_OS_REGISTRYGUARD_H
#define VKL_OS_REGISTRYGUARD_H

#include <condition_variable>
#include <mutex>
#include <thread>

namespace vkl::os {

class RegistryGuard {
 public:
  RegistryGuard() = default;
  RegistryGuard(const RegistryGuard &) = delete;
  RegistryGuard &operator=(const RegistryGuard &) = delete;

  void BeginRead();
  void EndRead();
  void BeginWrite();
  void EndWrite();

  // Lookups in progress on threads other than the writer's.
  int ReaderCount();
  // True while some thread holds the writer side.
  bool WriterActive();

  // Holds the reader side for its lifetime.
  class ReadScope {
   public:
    explicit ReadScope(RegistryGuard &guard) : guard_(guard) { guard_.BeginRead(); }
    ~ReadScope() { guard_.EndRead(); }
    ReadScope(const ReadScope &) = delete;
    ReadScope &operator=(const ReadScope &) = delete;

   private:
    RegistryGuard &guard_;
  };

  // Holds the writer side for its lifetime.
  class WriteScope {
   public:
    explicit WriteScope(RegistryGuard &guard) : guard_(guard) { guard_.BeginWrite(); }
    ~WriteScope() { guard_.EndWrite(); }
    WriteScope(const WriteScope &) = delete;
    WriteScope &operator=(const WriteScope &) = delete;

   private:
    RegistryGuard &guard_;
  };

 private:
  bool HeldByMe() const {
    return writerDepth_ > 0 && writer_ == std::this_thread::get_id();
  }

  std::mutex lock_;
  std::condition_variable changed_;
  std::thread::id writer_;
  int writerDepth_ = 0;  // nesting of the writer side on the writer's thread
  int writerReads_ = 0;  // reader entries made by the writer's own thread
  int readers_ = 0;      // lookups in progress on other threads
};

}  // namespace vkl::os

#endif
