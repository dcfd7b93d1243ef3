/*
 * Translates counter names into server ids in two steps over a list fixed at construction.
 * GetGroupId turns a group name into an id, and GetSubGroupId takes that id with a counter name to
 * find the counter inside the group. Both scan linearly, and each failure traces its cause before
 * going through Fail for the report and the return value of 1.
 */
#include "src/collect/CounterMapping.h"

#include <utility>

#include "src/core/Error.h"
#include "src/core/Trace.h"

CounterMapping::CounterMapping(std::vector<GroupInfo> groups, Error* error)
    : Base(error), ptrGroupInfoSet_(std::move(groups)) {}

int CounterMapping::Fail() const {
  ReportError(VKL_ERR_INTERNAL, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, 0);
  return 1;
}

int CounterMapping::GetGroupId(const std::string& groupName, int32_t* groupId) const {
  if (ptrGroupInfoSet_.empty()) {
    trace(TRACE_ERR, "ERR: ptrGroupInfoSet is empty.\n");
    return Fail();
  }
  if (groupName.empty()) {
    trace(TRACE_ERR, "ERR: groupName is NULL.\n");
    return Fail();
  }
  for (const GroupInfo& g : ptrGroupInfoSet_) {
    if (g.name == groupName) {
      // The id is written only on a match, so a failed lookup leaves the caller's variable alone;
      // a null pointer just tests whether the name exists.
      if (groupId != nullptr) *groupId = g.id;
      return 0;
    }
  }
  trace(TRACE_ERR, "ERR: NO MATCH!\n");
  trace(TRACE_ERR, "ERR: groupName = %s\n", groupName.c_str());
  return Fail();
}

int CounterMapping::GetSubGroupId(int32_t groupId, const std::string& counterName,
                                  int32_t* counterId) const {
  if (ptrGroupInfoSet_.empty()) {
    trace(TRACE_ERR, "ERR: GroupInfoSet is empty in CounterMapping::GetSubGroupId().\n");
    return Fail();
  }
  const GroupInfo* group = nullptr;
  for (const GroupInfo& g : ptrGroupInfoSet_) {
    if (g.id == groupId) {
      group = &g;
      // Stopping here means that if two groups shared an id, only the first one's counters would
      // be searched.
      break;
    }
  }
  if (group == nullptr) {
    trace(TRACE_ERR, "ERR: failed to find groupId in CounterMapping::GetSubGroupId()\n");
    trace(TRACE_ERR, "     searching for groupId = %d\n", groupId);
    return Fail();
  }
  if (group->ptrSubGroupInfoSet.empty()) {
    trace(TRACE_ERR, "ERR: ptrSubGroupInfoSet is empty in CounterMapping::GetSubGroupId()\n");
    return Fail();
  }
  for (const SubGroupInfo& c : group->ptrSubGroupInfoSet) {
    // An empty name never matches, even if a listed counter has an empty name itself; it ends in
    // the no-match report below.
    if (!counterName.empty() && c.name == counterName) {
      if (counterId != nullptr) *counterId = c.id;
      return 0;
    }
  }
  trace(TRACE_ERR, "ERR: NO MATCH!\n");
  trace(TRACE_ERR, "     groupId = %d\n", groupId);
  trace(TRACE_ERR, "     subGroupName = %s\n", counterName.c_str());
  trace(TRACE_ERR, "     subGroupId = %d\n", counterId != nullptr ? *counterId : 0);
  return Fail();
}
