/*
 * Turns member records into owned DataItems and keeps the statements beside them. The constructor
 * cannot return a failure, so it stops at the first item that fails and leaves ok_ at 0; a caller
 * has to test IsOk() before using the group.
 */
#include "src/view/StatementGroup.h"

#include <new>

#include "src/core/Error.h"
#include "src/core/Trace.h"
#include "src/view/DataItem.h"

StatementGroup::StatementGroup(int32_t serverType, std::vector<std::string> queries,
                               int32_t queryType,
                               const std::vector<VKL_dataitem_members_struct>& members,
                               Error* error)
    : Base(error), queries_(std::move(queries)), queryType_(queryType), serverType_(serverType)
{
    trace(TRACE_MSG, "MSG: Inside StatementGroup::StatementGroup");
    for (const VKL_dataitem_members_struct& m : members) {
        std::unique_ptr<DataItem> item(new (std::nothrow)
                                           DataItem(m.name, m.stat, m.source, m.level, error));
        if (!item) {
            ReportError(VKL_ERR_NO_MEMORY, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, 0);
            return;
        }
        // An item that did not initialise has reported why.
        if (item->IsValid() != 1) return;
        if (members_.Insert(std::move(item)) != 0) {
            ReportError(VKL_ERR_INTERNAL, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_STATEMENTGROUP);
            return;
        }
    }
    // Reached only when each record has its item; an empty member list gets here too and counts as
    // success.
    ok_ = 1;
}

StatementGroup::~StatementGroup() { members_.ClearAndDestroy(); }

const char* StatementGroup::GetQuery(int32_t index) const
{
    // The sign is tested first because the cast would turn -1 into a huge index.
    if (index < 0 || index >= GetQueryCount()) return nullptr;
    return queries_[static_cast<size_t>(index)].c_str();
}
