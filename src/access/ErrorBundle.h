// ErrorBundle: one message of a server or of the client connection library
// for a connection, with its category, a fixed explanation for the serious
// library levels and the id of the request that was running.
// Informational bundles reach the connection's handler at once; the others
// wait on the connection until its next completion.
#ifndef VKL_ACCESS_ERRORBUNDLE_H
#define VKL_ACCESS_ERRORBUNDLE_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/nr/nr.h"

class CallbackHandler;
class OVConnection;
class OVContext;

inline constexpr int BUNDLE_SERVER_MESSAGE = 1;
inline constexpr int BUNDLE_CLIENT_MESSAGE = 2;

inline constexpr int BUNDLE_CAT_NONE = 0;
inline constexpr int BUNDLE_CAT_INFORMATIONAL = 1;
inline constexpr int BUNDLE_CAT_SYSTEM = 2;
inline constexpr int BUNDLE_CAT_CONNECTION = 3;
inline constexpr int BUNDLE_CAT_REQUEST = 4;
inline constexpr int BUNDLE_CAT_SERIOUS = 9;

class ErrorBundle {
 public:
  ErrorBundle(OVContext *context, OVConnection *connection, std::string text, int32_t severity,
              int kind, int32_t msgno, std::optional<std::string> explanation);
  virtual ~ErrorBundle() = default;
  ErrorBundle(const ErrorBundle &) = delete;
  ErrorBundle &operator=(const ErrorBundle &) = delete;

  // The bundle for a message, or none: when the library context or the
  // library connection has no object of this layer attached, or for a
  // client message of level 2.
  static std::unique_ptr<ErrorBundle> create(NR_CONTEXT *ctx, NR_CONNECTION *conn,
                                             const char *text, int32_t severity, int kind,
                                             int32_t msgno);
  // Informational bundles are activated at once; the others wait on their
  // connection.
  static void buffer(std::unique_ptr<ErrorBundle> bundle);
  // Hands the bundle to its handler, which owns it from then on.
  static void activate(std::unique_ptr<ErrorBundle> bundle);

  virtual int category() const { return BUNDLE_CAT_NONE; }
  // The category line print traces; none for the plain bundle.
  virtual const char *categoryLine() const { return nullptr; }
  // Writes the text to standard error.
  void print() const;

  OVContext *context() const { return context_; }
  OVConnection *connection() const { return connection_; }
  const std::string &text() const { return text_; }
  int32_t severity() const { return severity_; }
  int kind() const { return kind_; }
  int32_t messageNumber() const { return msgno_; }
  CallbackHandler *handler() const { return handler_; }
  bool hasExplanation() const { return explanation_.has_value(); }
  const std::string &explanation() const;
  int getRequestId() const { return requestId_; }
  void setRequestId(int id) { requestId_ = id; }

 private:
  OVContext *context_;
  OVConnection *connection_;
  std::string text_;
  int32_t severity_;
  int kind_;
  int32_t msgno_;
  CallbackHandler *handler_;
  std::optional<std::string> explanation_;
  int requestId_ = -1;
};

class InformationalErrorBundle : public ErrorBundle {
 public:
  using ErrorBundle::ErrorBundle;
  int category() const override { return BUNDLE_CAT_INFORMATIONAL; }
  const char *categoryLine() const override {
    return "\tBundle Category:  Informational Error\n";
  }
};

class SystemErrorBundle : public ErrorBundle {
 public:
  using ErrorBundle::ErrorBundle;
  int category() const override { return BUNDLE_CAT_SYSTEM; }
  const char *categoryLine() const override { return "\tBundle Category:  System Error\n"; }
};

class ConnectionErrorBundle : public ErrorBundle {
 public:
  using ErrorBundle::ErrorBundle;
  int category() const override { return BUNDLE_CAT_CONNECTION; }
  const char *categoryLine() const override { return "\tBundle Category:  Connection Error\n"; }
};

class RequestErrorBundle : public ErrorBundle {
 public:
  using ErrorBundle::ErrorBundle;
  int category() const override { return BUNDLE_CAT_REQUEST; }
  const char *categoryLine() const override { return "\tBundle Category:  Request Error\n"; }
};

class SeriousErrorBundle : public ErrorBundle {
 public:
  using ErrorBundle::ErrorBundle;
  int category() const override { return BUNDLE_CAT_SERIOUS; }
  const char *categoryLine() const override { return "\tBundle Category:  Serious Error\n"; }
};

#endif  // VKL_ACCESS_ERRORBUNDLE_H
