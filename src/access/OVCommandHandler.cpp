#include "src/access/OVCommandHandler.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "src/access/ErrorBundle.h"
#include "src/access/ResultTable.h"
#include "src/core/Error.h"
#include "src/core/Trace.h"

namespace {

// The item kind that holds a value of the given value type; 0 for none.
int ItemKindOfValueType(int valueType) {
    switch (valueType) {
        case VALUE_T_LONG: return OV_ITEM_LONG;
        case VALUE_T_DOUBLE: return OV_ITEM_DOUBLE;
        case VALUE_T_STRING: return OV_ITEM_STRING;
        case VALUE_T_DATETIME: return OV_ITEM_DATETIME;
        default: return 0;
    }
}

// Column j of the table from a fetched column, cell by cell as the rows
// would give them: a null cell keeps the item's initial value.
void FillColumn(VKLTable& table, uint32_t j, const FetchedColumn& column, int rows) {
    const size_t n = std::min(column.isNull.size(), static_cast<size_t>(rows > 0 ? rows : 0));
    const auto count = static_cast<uint32_t>(n);
    if (column.type == VALUE_T_LONG && column.longs.size() >= n) {
        table.FillLongColumn(j, column.longs.data(), column.isNull.data(), count);
        return;
    }
    if (column.type == VALUE_T_STRING && column.texts.size() >= n) {
        table.FillStringColumn(j, column.texts.data(), column.isNull.data(), count);
        return;
    }
    for (size_t r = 0; r < n; ++r) {
        if (column.isNull[r] != 0) continue;
        const uint32_t ur = static_cast<uint32_t>(r);
        switch (column.type) {
            case VALUE_T_LONG:
                if (r < column.longs.size()) table.SetLongItem(ur, j, column.longs[r]);
                break;
            case VALUE_T_DOUBLE:
                if (r < column.doubles.size()) table.SetDoubleItem(ur, j, column.doubles[r]);
                break;
            case VALUE_T_STRING:
                if (r < column.texts.size()) table.SetStringItem(ur, j, column.texts[r].c_str());
                break;
            case VALUE_T_DATETIME:
                if (r < column.dates.size()) {
                    VKL_DATETIME dt;
                    static_assert(sizeof(dt) == sizeof(DateTimeBytes));
                    std::memcpy(&dt, column.dates[r].data(), sizeof(dt));
                    table.SetDateTimeItem(ur, j, &dt);
                }
                break;
            default:
                break;
        }
    }
}

}  // namespace

OVCommandHandler::OVCommandHandler(Error* error) : Base(error) {
    trace(TRACE_MSG, "MSG: Inside OVCommandHandler::OVCommandHandler");
}

OVCommandHandler::~OVCommandHandler() = default;

void OVCommandHandler::notifyError(std::unique_ptr<ErrorBundle> bundle) {
    trace(TRACE_MSG, "MSG: Inside OVCommandHandler::notifyError");
    state_ = CMD_STATE_ERROR;
    if (bundle) bundle->print();
}

void OVCommandHandler::DestroyTables() {
    trace(TRACE_MSG, "MSG: Inside OVCommandHandler::DestroyTables");
    // The view ids belong to the command just cleaned even when it left no
    // tables; kept, they would pair the next command's tables with the
    // wrong views.
    viewIds_.ClearAndDestroy();
    tables_.clear();
}

void OVCommandHandler::commandCompleted(std::unique_ptr<Sequence> sequence) {
    trace(TRACE_MSG, "MSG: Inside OVCommandHandler::commandCompleted");
    // Tables a previous command left behind are not this command's.
    tables_.clear();
    state_ = CMD_STATE_COMPLETED;
    if (!sequence) return;
    if (sequence->failed()) {
        // A failed fetch or a failed command leaves results that only look
        // whole; the message that said why has reached the connection's
        // handler.
        state_ = CMD_STATE_ERROR;
        return;
    }
    if (Build(*sequence) != 0) {
        // Results that could not be read (a column of a kind the library
        // does not read, a table without columns) fail the command as a
        // failed fetch would; Build has said why.
        tables_.clear();
        state_ = CMD_STATE_ERROR;
    }
    // the sequence and its tables are deleted here in every case
}

int OVCommandHandler::Build(const Sequence& sequence) {
    const int count = sequence.tableCount();
    if (count <= 0) return 0;
    for (int i = 0; i < count; ++i) {
        if (sequence.table(i)->columnCount() == 0) {
            ReportError(VKL_ERR_INTERNAL, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_COMMAND_COMPLETED);
            return 1;
        }
    }
    tables_.reserve(count);
    for (int i = 0; i < count; ++i) {
        const ResultTable& result = *sequence.table(i);
        std::unique_ptr<VKLTable> table(new (std::nothrow) VKLTable(
            static_cast<uint32_t>(result.rowCount()), static_cast<uint32_t>(result.columnCount()), GetPtrError()));
        if (!table) {
            ReportError(VKL_ERR_NO_MEMORY, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_COMMAND_COMPLETED);
            return 1;
        }
        tables_.push_back(std::move(table));
    }
    for (int i = 0; i < count; ++i) {
        const ResultTable& result = *sequence.table(i);
        const int cols = result.columnCount();
        std::vector<int> kinds(static_cast<size_t>(cols));
        for (int j = 0; j < cols; ++j) {
            kinds[j] = ItemKindOfValueType(result.columnType(j));
            if (kinds[j] == 0) {
                ReportError(VKL_ERR_INTERNAL, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_COMMAND_COMPLETED);
                return 1;
            }
        }
        if (tables_[static_cast<size_t>(i)]->Populate(kinds.data()) != 0) return 1;
    }
    for (int i = 0; i < count; ++i) {
        const ResultTable& result = *sequence.table(i);
        VKLTable& table = *tables_[static_cast<size_t>(i)];
        const int cols = result.columnCount();
        for (int j = 0; j < cols; ++j) table.SetColDef(static_cast<uint32_t>(j), result.columnName(j).c_str());
        const int rows = result.rowCount();
        if (result.onlyFetched()) {
            for (int j = 0; j < cols; ++j) {
                const FetchedColumn* column = result.fetchedColumn(j);
                if (column != nullptr) FillColumn(table, static_cast<uint32_t>(j), *column, rows);
            }
            continue;
        }
        for (int r = 0; r < rows; ++r) {
            const Row* row = result.row(r);
            if (row == nullptr) continue;
            const uint32_t ur = static_cast<uint32_t>(r);
            for (int j = 0; j < cols && j < row->valueCount(); ++j) {
                const Value* v = row->value(j);
                if (v == nullptr) continue;
                const uint32_t uj = static_cast<uint32_t>(j);
                switch (v->getType()) {
                    case VALUE_T_LONG: table.SetLongItem(ur, uj, v->getLong()); break;
                    case VALUE_T_DOUBLE: table.SetDoubleItem(ur, uj, v->getDouble()); break;
                    case VALUE_T_STRING: table.SetStringItem(ur, uj, v->getString().c_str()); break;
                    case VALUE_T_DATETIME: {
                        const DateTimeBytes bytes = v->getDateTime();
                        VKL_DATETIME dt;
                        static_assert(sizeof(dt) == sizeof(bytes));
                        std::memcpy(&dt, bytes.data(), sizeof(dt));
                        table.SetDateTimeItem(ur, uj, &dt);
                        break;
                    }
                    default: break;  // a null cell keeps the item's initial value
                }
            }
        }
    }
    return 0;
}

int OVCommandHandler::AddTable(std::unique_ptr<VKLTable> table) {
    if (!table) return 1;
    try {
        tables_.push_back(std::move(table));
    } catch (const std::bad_alloc&) {
        return 1;
    }
    return 0;
}
