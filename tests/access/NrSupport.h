// Test support for the client connection library: virtual time with a
// guard against waits that would never end, a scripted server registered
// under a fresh name, and a context with recording message routines.
#ifndef VKL_TESTS_ACCESS_NRSUPPORT_H
#define VKL_TESTS_ACCESS_NRSUPPORT_H

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/nr/endpoint.h"
#include "platform/nr/nr.h"

namespace nrtest {

// Virtual time never has to pass an hour in these tests; a wait loop that
// would hang is cut by its poll bound and then by this check.
inline constexpr int64_t kVirtualLimitMs = 3600 * 1000;
inline constexpr int kMaxPolls = 50000;

class VirtualTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    nr::useVirtualTime(true);
    start_ = nr::nowMs();
  }
  void TearDown() override {
    EXPECT_LT(nr::nowMs() - start_, kVirtualLimitMs) << "virtual time ran away: a wait hung";
    nr::clearServers();
  }
  int64_t elapsed() const { return nr::nowMs() - start_; }

  // A scripted server registered under name.
  std::shared_ptr<nr::ScriptedEndpoint> server(const std::string &name) {
    auto ep = std::make_shared<nr::ScriptedEndpoint>();
    nr::registerServer(name, ep);
    return ep;
  }

 private:
  int64_t start_ = 0;
};

// One column of int rows.
inline nr::Step IntRows(const std::string &col, const std::vector<int32_t> &values) {
  std::vector<nr::RowCells> rows;
  for (int32_t v : values) rows.push_back({nr::cellInt(v)});
  return nr::Step::rowResult({nr::column(col, NR_TYPE_INT)}, rows);
}

}  // namespace nrtest

#endif  // VKL_TESTS_ACCESS_NRSUPPORT_H
