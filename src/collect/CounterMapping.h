// CounterMapping: the Velkor Server's ids of its counter groups and of the
// counters in each, as one connection's server listed them; it translates
// the names the library knows the counters by into the ids of a sample.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/core/Base.h"

// One counter of a group.
class SubGroupInfo : public Base {
 public:
  int32_t id = 0;
  std::string name;
};

// One counter group and its counters.
class GroupInfo : public Base {
 public:
  int32_t id = 0;
  std::string name;
  int32_t GetCounterCount() const { return static_cast<int32_t>(ptrSubGroupInfoSet.size()); }
  std::vector<SubGroupInfo> ptrSubGroupInfoSet;
};

class CounterMapping : public Base {
 public:
  // Takes the groups; never changes after.
  CounterMapping(std::vector<GroupInfo> groups, Error* error);

  // Exact (case and length) name lookups, first match; 0 found, 1 not
  // (reported with "Internal error.").
  int GetGroupId(const std::string& groupName, int32_t* groupId) const;
  int GetSubGroupId(int32_t groupId, const std::string& counterName, int32_t* counterId) const;

  const std::vector<GroupInfo>& GetGroups() const { return ptrGroupInfoSet_; }

 private:
  int Fail() const;

  std::vector<GroupInfo> ptrGroupInfoSet_;
};
