// The errors the library reports during one call of a native method, kept
// for the call's result object. Each thread has its own buffer, so two Java
// threads never see each other's errors.
#pragma once

#include <string>

// The most errors one call keeps; later ones are dropped.
constexpr int kMaxBufferedErrors = 10;

struct BufferedError {
  std::string message;  // in the client character set
  int code = 0;
  int source = 0;
  int functionId = 0;
  int severity = 0;
  int mappedSeverity = 0;
};

class ErrorBuffer {
 public:
  // The calling thread's buffer.
  static ErrorBuffer& Current();

  int Count() const { return count_; }
  const BufferedError& Entry(int index) const { return entries_[index]; }
  // The next free entry, or null when the buffer is full.
  BufferedError* Next();
  void Clear();

  // While a Mute lives, reports are not kept: the clean-up after a failed
  // step reports errors the caller has no use for.
  class Mute {
   public:
    Mute() : buffer_(Current()) { ++buffer_.muted_; }
    ~Mute() { --buffer_.muted_; }
    Mute(const Mute&) = delete;
    Mute& operator=(const Mute&) = delete;

   private:
    ErrorBuffer& buffer_;
  };
  bool Muted() const { return muted_ > 0; }

 private:
  BufferedError entries_[kMaxBufferedErrors];
  int count_ = 0;
  int muted_ = 0;
};

// The error callback of every client the bridge makes: reads the error's
// details with vkl_get_command_info into the calling thread's buffer.
extern "C" int BridgeErrorCallback(int clientId, int commandId, void* userData);
