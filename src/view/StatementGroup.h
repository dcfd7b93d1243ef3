// StatementGroup: what one source of a live view sends and receives. The
// statements (SQL for the Zarnex Server, "vkr_enable" commands for the
// Velkor Server, none for the library), in sending order, and one DataItem
// per item that the source serves, with its source and level.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "src/core/Base.h"
#include "src/core/MemberLists.h"
#include "src/view/ViewTable.h"

// Query types of a statement group.
inline constexpr int32_t SG_QUERY_VELKOR_NONE = 0;  // Velkor Server group with neither kind
inline constexpr int32_t SG_QUERY_NONE = 1;         // the library's group
inline constexpr int32_t SG_QUERY_COUNTERS = 2;     // counter commands only
inline constexpr int32_t SG_QUERY_SUMMARIES = 3;    // summary commands only
inline constexpr int32_t SG_QUERY_BOTH = 4;         // summary and counter commands
inline constexpr int32_t SG_QUERY_SQL = 5;          // SQL statements

// Function id of a member that cannot be inserted.
inline constexpr int32_t FID_STATEMENTGROUP = 118;

class StatementGroup : public Base {
public:
    // Takes the statements; makes one DataItem (name, statistic, source,
    // level) per member record. IsOk() tells whether all of them are in.
    StatementGroup(int32_t serverType, std::vector<std::string> queries, int32_t queryType,
                   const std::vector<VKL_dataitem_members_struct>& members, Error* error);
    ~StatementGroup();
    StatementGroup(const StatementGroup&) = delete;
    StatementGroup& operator=(const StatementGroup&) = delete;

    int32_t GetServerType() const { return serverType_; }
    int32_t GetQueryType() const { return queryType_; }
    int32_t GetQueryCount() const { return static_cast<int32_t>(queries_.size()); }
    // The n-th statement, or null past the last.
    const char* GetQuery(int32_t index) const;
    const std::vector<std::string>& GetQueries() const { return queries_; }
    DataItemList* GetPtrDataItemList() { return &members_; }
    const DataItemList* GetPtrDataItemList() const { return &members_; }
    int32_t IsOk() const { return ok_; }

private:
    DataItemList members_;
    std::vector<std::string> queries_;
    int32_t queryType_;
    int32_t serverType_;
    int32_t ok_ = 0;
};
