// OVConnection: one login to one server through the client connection
// library, with its login data, the handler that hears about it, the
// classifier of server-message severities and the bundles waiting for its
// next completion. AsyncConnection is the kind the system uses.
#ifndef VKL_ACCESS_OVCONNECTION_H
#define VKL_ACCESS_OVCONNECTION_H

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "platform/nr/nr.h"
#include "src/access/ErrorBundle.h"

class CallbackHandler;
class OVContext;
class Request;

// What the connection logs in with.
class LoginInfo {
 public:
  LoginInfo(std::string user, std::string password, std::string server, std::string appname,
            bool probe);
  ~LoginInfo();  // wipes the password
  LoginInfo(const LoginInfo &) = delete;
  LoginInfo &operator=(const LoginInfo &) = delete;

  const std::string &user() const { return user_; }
  const std::string &password() const { return password_; }
  const std::string &server() const { return server_; }
  const std::string &appname() const { return appname_; }
  bool probe() const { return probe_; }

 private:
  std::string user_, password_, server_, appname_;
  bool probe_;
};

// Classes of a server message's severity: 1 below 5, 2 from 5 to 10, 3
// above 10.
class SeverityClassifier {
 public:
  virtual ~SeverityClassifier() = default;
  virtual int classify(int32_t severity, int32_t msgno) const;
  // The instance connections share when none is given.
  static SeverityClassifier &defaultInstance();
};

class OVConnection {
 public:
  OVConnection(OVContext *context, const std::string &user, const std::string &password,
               const std::string &server, CallbackHandler *handler,
               SeverityClassifier *classifier, const std::string &appname, bool probe);
  virtual ~OVConnection();
  OVConnection(const OVConnection &) = delete;
  OVConnection &operator=(const OVConnection &) = delete;

  virtual void connectionFailed() {}
  virtual bool isAsyncConnection() const { return false; }
  virtual bool isSyncConnection() const { return false; }
  virtual Request *currentRequest() const { return nullptr; }

  bool isConnected() const { return connected_; }
  void bufferErrorBundle(std::unique_ptr<ErrorBundle> bundle);
  size_t pendingBundleCount() const { return pending_.size(); }

  OVContext *context() const { return context_; }
  NR_CONNECTION *handle() const { return handle_; }
  const LoginInfo &loginInfo() const { return *login_; }
  CallbackHandler *handler() const { return handler_; }
  SeverityClassifier &classifier() const { return *classifier_; }

  // The connection object a library connection belongs to, or null.
  static OVConnection *fromHandle(NR_CONNECTION *conn);

 protected:
  // Allocates the library connection and attaches this object to it.
  bool attach();

  OVContext *context_;                  // not owned
  NR_CONNECTION *handle_ = nullptr;     // dropped with nr_con_drop
  std::unique_ptr<LoginInfo> login_;
  CallbackHandler *handler_;            // not owned
  SeverityClassifier *classifier_;      // not owned
  std::deque<std::unique_ptr<ErrorBundle>> pending_;
  bool connected_ = false;
};

#endif  // VKL_ACCESS_OVCONNECTION_H
