// The process-wide hub pointer is guarded so that clients on different
// threads may construct and destroy their hubs while others raise codes.
#include "src/access/ErrorHub.h"

#include <algorithm>
#include <mutex>

namespace {

std::recursive_mutex &HubMutex() {
  static std::recursive_mutex mu;
  return mu;
}

ErrorHub *g_hub = nullptr;  // guarded by HubMutex()

}  // namespace

ErrorHub::ErrorHub(Callback callback) : callback_(callback) {
  std::lock_guard<std::recursive_mutex> lock(HubMutex());
  g_hub = this;
}

ErrorHub::~ErrorHub() {
  std::lock_guard<std::recursive_mutex> lock(HubMutex());
  if (g_hub == this) g_hub = nullptr;
}

void ErrorHub::notify(int code) {
  lastCode_ = code;
  if (callback_ != nullptr) callback_(code);
}

void ErrorHub::addContext(OVContext *context) {
  if (context != nullptr && std::find(contexts_.begin(), contexts_.end(), context) == contexts_.end()) {
    contexts_.push_back(context);
  }
}

void ErrorHub::removeContext(OVContext *context) {
  contexts_.erase(std::remove(contexts_.begin(), contexts_.end(), context), contexts_.end());
}

ErrorHub *ErrorHub::instance() {
  std::lock_guard<std::recursive_mutex> lock(HubMutex());
  return g_hub;
}

void ErrorHub::raise(int code) {
  // Held while the hub is told, so it cannot be destroyed meanwhile; the
  // lock is recursive because a callback may raise again.
  std::lock_guard<std::recursive_mutex> lock(HubMutex());
  if (g_hub != nullptr) g_hub->notify(code);
}
