// ErrorHub: the sink of the access layer's internal error codes and the
// registry of its contexts. The most recently constructed hub is the
// process-wide one; codes raised while there is none are dropped.
#ifndef VKL_ACCESS_ERRORHUB_H
#define VKL_ACCESS_ERRORHUB_H

#include <vector>

class OVContext;

// Internal codes.
inline constexpr int HUB_POLL_FAILED = 3;
inline constexpr int HUB_POLL_UNKNOWN_CODE = 5;
inline constexpr int HUB_NO_CONNECTION = 6;
inline constexpr int HUB_RETURN_NO_EVENT = 9;
inline constexpr int HUB_STATUS_NO_EVENT = 11;

class ErrorHub {
 public:
  using Callback = void (*)(int code);

  explicit ErrorHub(Callback callback = nullptr);
  virtual ~ErrorHub();
  ErrorHub(const ErrorHub &) = delete;
  ErrorHub &operator=(const ErrorHub &) = delete;

  // Records the code and calls the callback, if any.
  void notify(int code);
  int lastCode() const { return lastCode_; }
  void addContext(OVContext *context);
  void removeContext(OVContext *context);
  const std::vector<OVContext *> &contexts() const { return contexts_; }

  // The process-wide hub, or null.
  static ErrorHub *instance();
  // Passes a code to the process-wide hub, when there is one.
  static void raise(int code);

 private:
  std::vector<OVContext *> contexts_;  // not owned
  int lastCode_ = 0;
  Callback callback_;
};

#endif  // VKL_ACCESS_ERRORHUB_H
