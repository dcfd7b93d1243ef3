// The Zarnex Server statement of a live view: its SQL items' master rows
// sorted by FROM table and column, then one plain select over one table or
// one select joining the process and lock tables.
#include <string>
#include <vector>

#include "src/core/DataItemIds.h"
#include "src/core/Error.h"
#include "src/core/Trace.h"
#include "src/view/LiveView.h"

namespace {

constexpr const char* kTablePrefix = "master..";
constexpr const char* kLockJoin = "p.spid = l.spid";

// A where, group-by or order-by clause as it grows row by row.
struct Clause {
    std::string text;
    int32_t pieces = 0;  // texts joined so far
};

// Where texts: a row's index 0 adds nothing, and a later different index
// joins with " or " (the whole chain is bracketed when it is assembled, so
// that a join condition or a later clause cannot split it).
void AddWhere(Clause& where, const MasterRow& row, const MasterRow* previous)
{
    if (row.where == 0) return;
    if (where.text.empty()) {
        where.text = MasterTable::Where(row.where);
        where.pieces = 1;
        return;
    }
    if (previous != nullptr && row.where != previous->where) {
        where.text += MasterTable::Separator(3);
        where.text += MasterTable::Where(row.where);
        ++where.pieces;
    }
}

// Group-by and order-by texts: a different, non-empty index of a later row
// is added after ", ".
void AddListed(Clause& clause, int32_t index, int32_t previousIndex, const char* text)
{
    if (clause.text.empty()) {
        clause.text = text;
        return;
    }
    if (index != 0 && index != previousIndex) {
        clause.text += MasterTable::Separator(1);
        clause.text += text;
    }
}

std::string WhereText(const Clause& where)
{
    return where.pieces > 1 ? "(" + where.text + ")" : where.text;
}

std::string ClauseSuffix(const char* prefix, const std::string& text)
{
    return text.empty() ? std::string() : prefix + text;
}

// The row with this item and column item, or null.
const MasterRow* FindRow(const LiveRowTable& rows, int32_t item, int32_t columnItem)
{
    for (const MasterRow& r : rows) {
        if (r.item == item && r.columnItem == columnItem) return &r;
    }
    return nullptr;
}

}  // namespace

void LiveView::SortZNTable(LiveRowTable& rows)
{
    // Exchange sorts: the order of rows that compare equal follows from the
    // swaps, and the statements' texts depend on it.
    const size_t n = rows.size();
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = i + 1; j < n; ++j) {
            if (rows[j].tailStatement < rows[i].tailStatement) std::swap(rows[i], rows[j]);
        }
    }
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = i + 1; j < n; ++j) {
            if (rows[j].tailStatement == rows[i].tailStatement &&
                rows[j].columnItem < rows[i].columnItem) {
                std::swap(rows[i], rows[j]);
            }
        }
    }
}

int32_t LiveView::CountZNQueries(const LiveRowTable& rows)
{
    if (rows.empty()) return 0;
    int32_t runs = 1;
    for (size_t i = 1; i < rows.size(); ++i) {
        if (rows[i].tailStatement != rows[i - 1].tailStatement) ++runs;
    }
    return runs;
}

int32_t LiveView::ConstructZNQuery(const LiveRowTable& rows, std::vector<std::string>& statements)
{
    trace(TRACE_MSG, "MSG: Inside LiveView::ConstructZNQuery");
    size_t first = 0;
    while (first < rows.size()) {
        size_t end = first + 1;
        while (end < rows.size() && rows[end].tailStatement == rows[first].tailStatement) ++end;

        const MasterRow& head = rows[first];
        std::string select = MasterTable::ColumnItem(head.columnItem);
        Clause where, groupBy, orderBy;
        AddWhere(where, head, nullptr);
        groupBy.text = MasterTable::GroupBy(head.groupBy);
        orderBy.text = MasterTable::OrderBy(head.orderBy);
        const std::string table = MasterTable::TailStatement(head.tailStatement);
        for (size_t i = first + 1; i < end; ++i) {
            const MasterRow& r = rows[i];
            const MasterRow& previous = rows[i - 1];
            const std::string column = MasterTable::ColumnItem(r.columnItem);
            if (!column.empty()) select += MasterTable::Separator(1) + column;
            AddWhere(where, r, &previous);
            AddListed(groupBy, r.groupBy, previous.groupBy, MasterTable::GroupBy(r.groupBy));
            AddListed(orderBy, r.orderBy, previous.orderBy, MasterTable::OrderBy(r.orderBy));
        }
        if (table.empty() && end - first > 1) {
            trace(TRACE_ERR, "ERR: no FROM table in LiveView::ConstructZNQuery");
            ReportError(VKL_ERR_INTERNAL, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_LIVEVIEW_ZNQUERY);
            return 1;
        }
        const std::string from =
            table.empty() ? std::string() : MasterTable::TailStatement(1) + (kTablePrefix + table);
        std::string statement = MasterTable::HeadStatement(rows[end - 1].headStatement) + select +
                                from + ClauseSuffix(MasterTable::Where(1), WhereText(where)) +
                                ClauseSuffix(MasterTable::GroupBy(1), groupBy.text) +
                                ClauseSuffix(MasterTable::OrderBy(1), orderBy.text);
        // A statement without text would still be sent and answered, and
        // shift every later view's results onto the wrong view.
        if (!statement.empty()) {
            trace(TRACE_STMT, "STMT: %s", statement.c_str());
            statements.push_back(std::move(statement));
        }
        first = end;
    }
    return 0;
}

int32_t LiveView::ConstructZNJoin(const LiveRowTable& rows, std::string& statement)
{
    trace(TRACE_MSG, "MSG: Inside LiveView::ConstructZNJoin");
    statement.clear();
    if (rows.empty()) {
        ReportError(VKL_ERR_INTERNAL, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_LIVEVIEW_ZNJOIN);
        return 1;
    }

    // The join condition: an item read from two tables equates the two
    // rows' join columns; the lock-status count always joins on the process.
    struct Entry {
        int32_t item;
        int32_t columnItem;
    };
    std::vector<Entry> entries;
    entries.reserve(rows.size());
    bool lockStatusCount = false;
    for (const MasterRow& r : rows) {
        entries.push_back({r.item, r.columnItem});
        if (r.item == DI_LOCK_STATUS_CNT) lockStatusCount = true;
    }
    for (size_t i = 1; i < entries.size(); ++i) {  // stable insertion sort by item
        const Entry moving = entries[i];
        size_t j = i;
        while (j > 0 && entries[j - 1].item > moving.item) {
            entries[j] = entries[j - 1];
            --j;
        }
        entries[j] = moving;
    }
    std::string join;
    if (lockStatusCount) {
        join = kLockJoin;
    } else {
        for (size_t i = 1; i < entries.size(); ++i) {
            if (entries[i].item != entries[i - 1].item) continue;
            const MasterRow* self = FindRow(rows, entries[i].item, entries[i].columnItem);
            const MasterRow* other = FindRow(rows, entries[i - 1].item, entries[i - 1].columnItem);
            if (self == nullptr || other == nullptr) continue;
            if (!join.empty()) join += MasterTable::Separator(4);
            join += MasterTable::Join(self->join);
            join += MasterTable::Separator(2);
            join += MasterTable::Join(other->join);
        }
    }

    const MasterRow& head = rows[0];
    std::string select = MasterTable::ColumnItem(head.columnItem);
    std::string tables = MasterTable::TailStatement(head.tailStatement);
    Clause where, groupBy, orderBy;
    AddWhere(where, head, nullptr);
    groupBy.text = MasterTable::GroupBy(head.groupBy);
    orderBy.text = MasterTable::OrderBy(head.orderBy);
    for (size_t i = 1; i < rows.size(); ++i) {
        const MasterRow& r = rows[i];
        const MasterRow& previous = rows[i - 1];
        bool repeated = false;
        for (size_t k = 0; k < i; ++k) {
            if (rows[k].item == r.item || rows[k].columnItem == r.columnItem) repeated = true;
        }
        const std::string column = MasterTable::ColumnItem(r.columnItem);
        if (!repeated && !column.empty()) select += MasterTable::Separator(1) + column;
        AddWhere(where, r, &previous);
        AddListed(groupBy, r.groupBy, previous.groupBy, MasterTable::GroupBy(r.groupBy));
        AddListed(orderBy, r.orderBy, previous.orderBy, MasterTable::OrderBy(r.orderBy));
        const std::string table = MasterTable::TailStatement(r.tailStatement);
        if (tables.empty()) {
            // The FROM text puts the prefix before the first table.
            tables = table;
        } else if (r.tailStatement != previous.tailStatement && !table.empty()) {
            tables += MasterTable::Separator(1) + (kTablePrefix + table);
        }
    }
    if (tables.empty() || join.empty()) {
        trace(TRACE_ERR, "ERR: no %s in LiveView::ConstructZNJoin",
              tables.empty() ? "FROM table" : "join condition");
        ReportError(VKL_ERR_INTERNAL, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_LIVEVIEW_ZNJOIN);
        return 1;
    }
    std::string whereClause = MasterTable::Where(1) + join;
    if (!where.text.empty()) whereClause += MasterTable::Separator(4) + WhereText(where);
    const MasterRow& last = rows.back();
    statement = MasterTable::HeadStatement(last.headStatement) + select +
                MasterTable::TailStatement(1) + kTablePrefix + tables + whereClause +
                ClauseSuffix(MasterTable::GroupBy(1), groupBy.text) +
                ClauseSuffix(MasterTable::OrderBy(1), orderBy.text);
    if (last.headStatement == MasterTable::kHeadSelectLocks) statement += MasterTable::Where(6);
    trace(TRACE_STMT, "STMT: %s", statement.c_str());
    return 0;
}
