// Login data, severity classes and the parts every connection shares.
#include "src/access/OVConnection.h"

#include <algorithm>

#include "src/access/OVContext.h"
#include "src/core/Trace.h"

LoginInfo::LoginInfo(std::string user, std::string password, std::string server,
                     std::string appname, bool probe)
    : user_(std::move(user)),
      password_(std::move(password)),
      server_(std::move(server)),
      appname_(std::move(appname)),
      probe_(probe) {}

LoginInfo::~LoginInfo() {
  // Writing through a volatile pointer keeps the compiler from dropping these stores as dead just
  // before the string is freed.
  volatile char *p = password_.data();
  for (size_t i = 0; i < password_.size(); ++i) p[i] = 0;
}

// Severity 4 gives class 1, 5 to 10 give class 2, and 11 gives class 3. The message number has no
// influence.
int SeverityClassifier::classify(int32_t severity, int32_t /*msgno*/) const {
  if (severity < 5) return 1;
  if (severity > 10) return 3;
  return 2;
}

SeverityClassifier &SeverityClassifier::defaultInstance() {
  // Made on first use, which is thread-safe, and never freed.
  static SeverityClassifier *instance = new SeverityClassifier;
  return *instance;
}

// Only stores the login data; no library handle exists until attach succeeds in allocating one.
OVConnection::OVConnection(OVContext *context, const std::string &user,
                           const std::string &password, const std::string &server,
                           CallbackHandler *handler, SeverityClassifier *classifier,
                           const std::string &appname, bool probe)
    : context_(context),
      login_(std::make_unique<LoginInfo>(user, password, server, appname, probe)),
      handler_(handler),
      classifier_(classifier != nullptr ? classifier : &SeverityClassifier::defaultInstance()) {}

OVConnection::~OVConnection() {
  if (handle_ != nullptr) nr_con_drop(handle_);
}

bool OVConnection::attach() {
  if (context_ == nullptr || context_->handle() == nullptr) return false;
  if (nr_con_alloc(context_->handle(), &handle_) != NR_SUCCEED) {
    // Keeps the destructor from dropping a handle that was never allocated. If only the property
    // call below fails, the handle stays and the destructor drops it.
    handle_ = nullptr;
    return false;
  }
  // The library is given the pointer value held in self. It is stored as an OVConnection pointer,
  // the same type fromHandle casts back to, so the round trip through void also holds for derived
  // connections.
  OVConnection *self = this;
  return nr_con_props(handle_, NR_SET, NR_CPROP_USERDATA, &self, sizeof self, nullptr) ==
         NR_SUCCEED;
}

void OVConnection::bufferErrorBundle(std::unique_ptr<ErrorBundle> bundle) {
  if (bundle) pending_.push_back(std::move(bundle));
}

OVConnection *OVConnection::fromHandle(NR_CONNECTION *conn) {
  if (conn == nullptr) return nullptr;
  void *owner = nullptr;
  int32_t len = 0;
  if (nr_con_props(conn, NR_GET, NR_CPROP_USERDATA, &owner, sizeof owner, &len) != NR_SUCCEED) {
    return nullptr;
  }
  return static_cast<OVConnection *>(owner);
}
