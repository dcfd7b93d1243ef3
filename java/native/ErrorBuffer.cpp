// The per-thread error buffer and the callback that fills it.
#include "java/native/ErrorBuffer.h"

#include <cstdlib>
#include <new>

#include "vkl.h"

// The buffer is made at a thread's first use and ends with that thread, so the reference must not
// be handed to another thread.
ErrorBuffer& ErrorBuffer::Current() {
  thread_local ErrorBuffer buffer;
  return buffer;
}

BufferedError* ErrorBuffer::Next() {
  if (count_ >= kMaxBufferedErrors) return nullptr;
  // The entry counts from here on, before it is filled. At count_ 9 this hands out index 9 and
  // count_ becomes 10, so the next call gets null.
  BufferedError* entry = &entries_[count_++];
  *entry = BufferedError{};
  return entry;
}

void ErrorBuffer::Clear() {
  for (int i = 0; i < count_; ++i) entries_[i] = BufferedError{};
  count_ = 0;
}

namespace {

// An item that cannot be read stays 0.
int ReadInt(int clientId, int commandId, int infoType) {
  int value = 0;
  if (vkl_get_command_info(clientId, commandId, infoType, &value, nullptr) != 0) return 0;
  return value;
}

}  // namespace

extern "C" int BridgeErrorCallback(int clientId, int commandId, void* /*userData*/) {
  ErrorBuffer& buffer = ErrorBuffer::Current();
  // Tested before Next, so a muted report uses up no entry.
  if (buffer.Muted()) return 0;
  BufferedError* entry = buffer.Next();
  if (entry == nullptr) return 0;
  char* message = nullptr;
  int length = 0;
  if (vkl_get_command_info(clientId, commandId, VKL_INFO_ERROR_MESSAGE, &message, &length) == 0 &&
      message != nullptr) {
    // The exception has to be caught here, as it must not pass through the library that calls this
    // function.
    try {
      entry->message = message;
    } catch (const std::bad_alloc&) {
      entry->message.clear();  // an entry without its message still counts
    }
  }
  // The entry has its own copy by now; message is still null if the library supplied none, and
  // freeing null does nothing.
  std::free(message);
  entry->code = ReadInt(clientId, commandId, VKL_INFO_ERROR_CODE);
  entry->source = ReadInt(clientId, commandId, VKL_INFO_ERROR_SOURCE);
  entry->functionId = ReadInt(clientId, commandId, VKL_INFO_ERROR_FUNCTIONID);
  entry->severity = ReadInt(clientId, commandId, VKL_INFO_ERROR_SEVERITY);
  entry->mappedSeverity = ReadInt(clientId, commandId, VKL_INFO_ERROR_MAPPED_SEVERITY);
  return 0;
}
