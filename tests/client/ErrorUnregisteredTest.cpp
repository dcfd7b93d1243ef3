// The error reporter's delivery before its client is registered: only a
// pre-11.1 reporter with client id 0 that was allowed to deliver reaches its
// callback, with every value of the report.
#include <gtest/gtest.h>

#include "src/core/Error.h"
#include "tests/client/ClientTestSupport.h"

using namespace clienttest;

TEST(ErrorUnregistered, OnlyAnAllowedPre11ReporterWithoutIdDelivers) {
  struct Case {
    const char* name;
    int apiVersion;
    int clientId;
    bool allowed;
    bool delivered;
  } cases[] = {
      {"allowed, before 11.1, no id", VKL_API_VER_PRE11_1, 0, true, true},
      {"not allowed", VKL_API_VER_PRE11_1, 0, false, false},
      {"allowed, 11.1", VKL_API_VER_11_1, 0, true, false},
      {"allowed, an id nobody registered", VKL_API_VER_PRE11_1, 5, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Error error(c.apiVersion);
    error.SetErrorHandler(PreCallback);
    error.SetErrorHandler(ExCallback);
    error.SetClientId(c.clientId);
    error.SetDeliverUnregistered(c.allowed);
    error.SetMessage("Login failed.");
    ClearReports();
    EXPECT_EQ(error.DoErrCallback(4002, 14, 4, 51), c.delivered ? 0 : 1);
    const auto seen = Reports();
    if (!c.delivered) {
      EXPECT_TRUE(seen.empty());
      EXPECT_EQ(error.GetMessage(), "Login failed.");  // kept for a later report
      continue;
    }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (Told{0, 4002, 14, 3, 4, "Login failed.", 51}));
    EXPECT_EQ(error.GetMessage(), "");
    // Without a specific text the table's text goes.
    ClearReports();
    EXPECT_EQ(error.DoErrCallback(7, 3, 2, 110), 0);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].message, "Invalid username/password specified.");
  }
}
