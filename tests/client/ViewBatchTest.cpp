// The refresh's batch of Zarnex Server statements: every view's statements
// in view order, each after one blank, and one view id per statement, so
// that each view finds its own result tables.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "src/client/DataCenter.h"
#include "src/view/StatementGroup.h"
#include "src/view/View.h"

namespace {

// A view whose Zarnex Server group holds the given statements.
class StatementView : public View {
 public:
  explicit StatementView(std::vector<std::string> statements) : View(nullptr) {
    if (!statements.empty())
      group_ = std::make_unique<StatementGroup>(3, std::move(statements), SG_QUERY_SQL,
                                                std::vector<VKL_dataitem_members_struct>{}, nullptr);
  }
  StatementGroup* GetPtrStatementGroup(int32_t serverType) override {
    return serverType == 3 ? group_.get() : nullptr;
  }

 private:
  std::unique_ptr<StatementGroup> group_;
};

std::vector<int> Ids(IntList& list) {
  std::vector<int> out;
  for (uint32_t i = 0; i < list.GetCount(); ++i) out.push_back(*list[i]);
  return out;
}

TEST(ViewBatch, HoldsEveryStatementAfterABlankAndItsViewId) {
  ViewList views;
  ASSERT_EQ(views.Insert(std::make_unique<StatementView>(std::vector<std::string>{"s1", "s2"})), 0);
  ASSERT_EQ(views.Insert(std::make_unique<StatementView>(std::vector<std::string>{})), 0);
  ASSERT_EQ(views.Insert(std::make_unique<StatementView>(std::vector<std::string>{"s3"})), 0);
  std::string batch;
  IntList ids;
  ASSERT_EQ(DataCenter::BuildStatementBatch(&views, batch, &ids), 0);
  EXPECT_EQ(batch, " s1 s2 s3");
  EXPECT_EQ(Ids(ids), (std::vector<int>{1, 1, 3}));
}

TEST(ViewBatch, ViewsWithoutStatementsBuildNothing) {
  ViewList views;
  ASSERT_EQ(views.Insert(std::make_unique<StatementView>(std::vector<std::string>{})), 0);
  std::string batch;
  IntList ids;
  ASSERT_EQ(DataCenter::BuildStatementBatch(&views, batch, &ids), 0);
  EXPECT_EQ(batch, "");
  EXPECT_EQ(ids.GetCount(), 0u);
}

}  // namespace
