// OVContext: one library context of the client connection library (which is
// also the common-services context). It configures deferred I/O, installs
// the message routines that turn every message into an error bundle, keeps
// its asynchronous connections and hands each polled completion to its
// connection.
#ifndef VKL_ACCESS_OVCONTEXT_H
#define VKL_ACCESS_OVCONTEXT_H

#include <cstdint>
#include <string>
#include <vector>

#include "platform/nr/nr.h"

class AsyncConnection;
class ErrorHub;
class OVContextHandler;

class OVContext {
 public:
  using CompletionRoutine = void (*)();

  static constexpr int32_t kPollTimeoutMs = 1000;
  static constexpr const char *kInitErrorText =
      "Server access initialization error.\nCheck for missing interfaces file or improperly "
      "set ORVANE environment variable.\n";

  explicit OVContext(ErrorHub *hub);
  // Drops every connection still listed, then the library context.
  ~OVContext();
  OVContext(const OVContext &) = delete;
  OVContext &operator=(const OVContext &) = delete;

  // 0, or the number of the step that failed with kInitErrorText in
  // errorText.
  int init(OVContextHandler *handler, std::string &errorText, int32_t ioMode = NR_IO_DEFERRED,
           CompletionRoutine completion = nullptr);
  // One nr_poll over all connections; returns its return code.
  int32_t poll();

  // nr_config 9115; true when the library took it.
  bool setInterfacesFile(const char *path);
  // nr_config 9116 in seconds; true when the library took it.
  bool setLoginTimeout(int32_t seconds);
  void setPacketSize(int32_t size) { packetSize_ = size; }
  int32_t packetSize() const { return packetSize_; }
  // 1 when the character set became the context's, else the failing
  // step's return code.
  int setCharset(const char *name);

  NR_CONTEXT *handle() const { return ctx_; }
  OVContextHandler *handler() const { return handler_; }
  ErrorHub *hub() const { return hub_; }
  void addConnection(AsyncConnection *conn);
  void removeConnection(AsyncConnection *conn);
  const std::vector<AsyncConnection *> &connections() const { return connections_; }

  // The context a library context belongs to, or null.
  static OVContext *fromHandle(NR_CONTEXT *ctx);

 private:
  ErrorHub *hub_;                           // not owned
  NR_CONTEXT *ctx_ = nullptr;               // owned
  OVContextHandler *handler_ = nullptr;     // not owned
  std::vector<AsyncConnection *> connections_;  // not owned
  int32_t ioMode_ = NR_IO_DEFERRED;
  CompletionRoutine completion_ = nullptr;
  int32_t packetSize_ = 0;
  bool nrReady_ = false;
  bool registered_ = false;
};

#endif  // VKL_ACCESS_OVCONTEXT_H
