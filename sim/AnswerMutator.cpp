#include "sim/AnswerMutator.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <utility>

namespace sim {

namespace {

// These limits are tested only before something is added. An answer that arrives above them is not
// cut down; it merely stops growing.
constexpr size_t kMaxRows = 256;
constexpr size_t kMaxColumns = 64;
constexpr size_t kMaxSteps = 32;
constexpr int kMaxRewrites = 16;

std::mutex hookMu;
std::shared_ptr<const AnswerHook> hook;

std::string bytesOf(const void* data, size_t len) { return std::string(static_cast<const char*>(data), len); }

// The pointers lead into steps itself, so they hold only until a step is inserted or erased.
// rewriteRows changes the inside of one step, which leaves them valid.
std::vector<nr::Step*> rowSteps(nr::Steps& steps) {
    std::vector<nr::Step*> out;
    for (nr::Step& s : steps)
        if (s.kind == nr::Step::Kind::Rows) out.push_back(&s);
    return out;
}

}  // namespace

void setAnswerHook(AnswerHook h) {
    std::shared_ptr<const AnswerHook> next;
    // An empty function leaves next null, which is what rewriteAnswer tests; calling an empty
    // std::function would throw instead.
    if (h) next = std::make_shared<const AnswerHook>(std::move(h));
    std::lock_guard<std::mutex> lock(hookMu);
    hook = std::move(next);
}

void rewriteAnswer(const std::string& server, const std::string& text, nr::Steps& steps) {
    std::shared_ptr<const AnswerHook> h;
    {
        std::lock_guard<std::mutex> lock(hookMu);
        // The copied pointer keeps this hook alive through the call below, even when another
        // thread replaces it meanwhile.
        h = hook;
    }
    // Run outside the lock, so a hook may set another.
    if (h) (*h)(server, text, steps);
}

AnswerMutator::AnswerMutator(const uint8_t* data, size_t size) : data_(data), size_(size) { plan(); }

// The gap counts from answers_, which next() has already raised by then. With answers_ at 3, a gap
// byte of 2 makes answer 5 due and lets 3 and 4 pass; a gap of 0 makes the very next answer due.
void AnswerMutator::plan() { due_ = done() ? -1 : answers_ + byte(); }

int32_t AnswerMutator::int32() {
    uint32_t v = 0;
    // Lowest byte first, whatever the machine's own order: 01 02 00 00 gives 513. Bytes missing at
    // the end of the stream count as 0.
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(byte()) << (8 * i);
    return static_cast<int32_t>(v);
}

std::string AnswerMutator::text(size_t max) {
    // The length byte is capped at max, and the text also ends early when the stream does, so the
    // result can be shorter than the length asked for.
    const size_t n = std::min<size_t>(byte(), max);
    std::string out;
    while (out.size() < n && !done()) out.push_back(static_cast<char>(byte()));
    return out;
}

// With 2 answers counted, skip(3) covers answers 2 to 4. Rewrites due at 4 are given up for good,
// since only next() plans again and only on reaching due_; rewrites due at 5 stay.
void AnswerMutator::skip(int32_t count) {
    if (count <= 0) return;
    // The sum is compared by subtraction first, because adding near the largest int32 would
    // overflow; the count stops at that value instead.
    const int32_t end = count > std::numeric_limits<int32_t>::max() - answers_ ? std::numeric_limits<int32_t>::max()
                                                                               : answers_ + count;
    // Rewrites due for a skipped answer end the program.
    if (due_ >= answers_ && due_ < end) due_ = -1;
    answers_ = end;
}

void AnswerMutator::next(nr::Steps& steps) {
    const int32_t index = answers_;
    if (answers_ < std::numeric_limits<int32_t>::max()) ++answers_;
    if (due_ != index) return;
    // Gives 1 to 16 rewrites. The loop also ends with the stream, so a program whose last byte is
    // a gap applies nothing to the answer it names.
    const int count = 1 + byte() % kMaxRewrites;
    bool any = false;
    // rewrite() stands left of || so that it runs on every turn; the other way round, the first
    // success would suppress the remaining rewrites.
    for (int i = 0; i < count && !done(); ++i) any = rewrite(steps) || any;
    if (any) ++rewritten_;
    // The next gap follows directly after the bytes the rewrites used.
    plan();
}

// A cell for a column: of its own kind with extreme values, or of another
// size or kind altogether.
nr::Cell AnswerMutator::cell(const nr::Column& column) {
    const uint8_t how = byte();
    // The clamp is needed because rewriteRows can give a column a negative or huge maxlength. It
    // keeps the strings built from width to at most 4096 + 1 + 255 bytes.
    const size_t width = static_cast<size_t>(std::clamp(column.maxlength, 0, 4096));
    switch (how % 12) {
        case 0: return nr::cellNull();
        case 1: return std::string();
        case 2: return std::string(width, static_cast<char>(byte()));  // exactly full, no terminator
        case 3: return std::string(width + 1 + byte(), 'x');           // overlong
        case 4: return std::string(300 + byte() * 16, static_cast<char>(0x80 | byte()));
        case 5: {
            static const int32_t values[] = {0, -1, 1, std::numeric_limits<int32_t>::min(),
                                             std::numeric_limits<int32_t>::max(), -2147483647, 65536};
            const uint8_t b = byte();
            // Bytes below 224 pick one of the seven values evenly; the top 32 read four more bytes
            // for an arbitrary number. A byte of 9 gives values[2], which is 1.
            return nr::cellInt(b < 7 * 32 ? values[b % 7] : int32());
        }
        case 6: return byte() % 2 ? nr::cellSmallInt(static_cast<int16_t>(int32())) : nr::cellTinyInt(byte());
        case 7: {
            static const double values[] = {std::numeric_limits<double>::quiet_NaN(),
                                            std::numeric_limits<double>::infinity(),
                                            -std::numeric_limits<double>::infinity(),
                                            std::numeric_limits<double>::max(),
                                            -std::numeric_limits<double>::max(),
                                            std::numeric_limits<double>::denorm_min(),
                                            -0.0,
                                            1e19};
            const uint8_t b = byte();
            if (b < 8 * 30) return nr::cellFloat(values[b % 8]);
            // The inner cast to uint32_t prevents sign extension; without it a negative low half
            // would fill the upper 32 bits with ones.
            uint64_t bits = static_cast<uint32_t>(int32());
            bits |= static_cast<uint64_t>(static_cast<uint32_t>(int32())) << 32;
            return bytesOf(&bits, sizeof bits);
        }
        case 8: {
            const float v = byte() % 2 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::max();
            return nr::cellReal(v);
        }
        case 9: {
            const int32_t days = int32();
            const int32_t time = int32();
            char raw[8];
            // Both halves go in as read, with no range check, so day and time values that match no
            // real date can occur.
            std::memcpy(raw, &days, 4);
            std::memcpy(raw + 4, &time, 4);
            return bytesOf(raw, sizeof raw);
        }
        case 10: {
            // Lengths of 0 to 16 bytes, so a value can fall just short of, match or exceed the
            // size of a fixed-width type.
            std::string out(byte() % 17, '\0');
            for (char& c : out) c = static_cast<char>(byte());
            return out;
        }
        default: return text(64);  // any bytes, NULs and all
    }
}

bool AnswerMutator::rewriteRows(nr::Rows& r) {
    const uint8_t op = byte();
    const size_t cols = r.columns.size();
    const size_t rows = r.rows.size();
    switch (op % 12) {
        case 0: {  // a column of another kind, some kinds nr does not define
            if (cols == 0) return false;
            nr::Column& c = r.columns[byte() % cols];
            const int32_t kind = byte() % 24;
            c = byte() % 2 ? nr::column(c.name, kind) : nr::Column{c.name, kind, c.maxlength};
            return true;
        }
        case 1: {  // a column of another width
            if (cols == 0) return false;
            static const int32_t widths[] = {0, -1, 1, 2, 3, 7, 255, 256, 65536,
                                             std::numeric_limits<int32_t>::max(),
                                             std::numeric_limits<int32_t>::min()};
            const uint8_t b = byte();
            r.columns[byte() % cols].maxlength = b < 11 * 20 ? widths[b % 11] : b - 240;
            return true;
        }
        case 2:
        case 3: {  // one cell
            if (rows == 0) return false;
            nr::RowCells& row = r.rows[byte() % rows];
            if (row.empty()) return false;
            const size_t c = byte() % row.size();
            const nr::Column column = c < cols ? r.columns[c] : nr::column("", NR_TYPE_CHAR);
            row[c] = cell(column);
            return true;
        }
        case 4:  // a row dropped
            if (rows == 0) return false;
            r.rows.erase(r.rows.begin() + byte() % rows);
            return true;
        case 5: {  // a row twice, or many times
            if (rows == 0 || rows >= kMaxRows) return false;
            const nr::RowCells copy = r.rows[byte() % rows];
            const size_t times = std::min<size_t>(1 + byte() % 64, kMaxRows - rows);
            r.rows.insert(r.rows.begin() + byte() % (rows + 1), times, copy);
            return true;
        }
        case 6: {  // a row of new cells
            if (rows >= kMaxRows) return false;
            nr::RowCells row;
            for (const nr::Column& c : r.columns) row.push_back(cell(c));
            r.rows.insert(r.rows.begin() + byte() % (rows + 1), std::move(row));
            return true;
        }
        case 7: {  // a column dropped, with its cells
            if (cols == 0) return false;
            const size_t c = byte() % cols;
            r.columns.erase(r.columns.begin() + c);
            if (byte() % 4 != 0)  // now and then the cells stay
                for (nr::RowCells& row : r.rows)
                    if (c < row.size()) row.erase(row.begin() + c);
            return true;
        }
        case 8: {  // a column added, with cells
            if (cols >= kMaxColumns) return false;
            const size_t at = byte() % (cols + 1);
            nr::Column c = nr::column(std::string("x").append(std::to_string(byte())), byte() % 24);
            r.columns.insert(r.columns.begin() + at, c);
            for (nr::RowCells& row : r.rows) row.insert(row.begin() + std::min(at, row.size()), cell(c));
            return true;
        }
        case 9: {  // a row with a cell too few or too many
            if (rows == 0) return false;
            nr::RowCells& row = r.rows[byte() % rows];
            if (byte() % 2 && !row.empty()) {
                row.pop_back();
            } else if (row.size() < kMaxColumns) {
                row.push_back(cell(nr::column("", NR_TYPE_CHAR)));
            }
            return true;
        }
        case 10: {  // a failed fetch, or the connection lost, mid-result
            const int32_t at = static_cast<int32_t>(byte() % (rows + 1));
            const uint8_t b = byte();
            if (b % 3 == 0) {
                r.dropAtRow = at;
            } else {
                r.failAtRow = at;
                r.failStatus = b % 3 == 1 ? NR_ROW_FAIL : NR_FAIL;
            }
            return true;
        }
        default:  // no rows at all
            if (rows == 0) return false;
            r.rows.clear();
            return true;
    }
}

bool AnswerMutator::rewrite(nr::Steps& steps) {
    // Four of the ten choices go to the row results, the others to the list of steps.
    const uint8_t op = byte();
    switch (op % 10) {
        case 0:
        case 1:
        case 2:
        case 3: {
            std::vector<nr::Step*> tables = rowSteps(steps);
            if (tables.empty()) return false;
            return rewriteRows(tables[byte() % tables.size()]->rows);
        }
        case 4: {  // a server message, anywhere
            if (steps.size() >= kMaxSteps) return false;
            const size_t at = byte() % (steps.size() + 1);
            // The number is either a multiple of 100 up to 25500 or any int32, negative ones
            // included.
            const int32_t number = byte() < 128 ? byte() * 100 : int32();
            const int32_t severity = byte() % 30;
            const std::string t = text(255);
            steps.insert(steps.begin() + static_cast<std::ptrdiff_t>(at), nr::Step::serverMsg(number, severity, t));
            return true;
        }
        case 5: {  // a message of the library itself
            if (steps.size() >= kMaxSteps) return false;
            const size_t at = byte() % (steps.size() + 1);
            const int32_t level = byte() % 9;
            const int32_t number = byte();
            const std::string t = text(255);
            steps.insert(steps.begin() + static_cast<std::ptrdiff_t>(at), nr::Step::clientMsg(level, number, t));
            return true;
        }
        case 6: {  // two steps swapped, or one twice
            if (steps.empty()) return false;
            const size_t a = byte() % steps.size();
            const size_t b = byte() % steps.size();
            // A full list falls back to the swap, so this operation never adds a step beyond
            // kMaxSteps.
            if (byte() % 2 && steps.size() < kMaxSteps) {
                const nr::Step copy = steps[a];
                steps.insert(steps.begin() + static_cast<std::ptrdiff_t>(b), copy);
            } else {
                std::swap(steps[a], steps[b]);
            }
            return true;
        }
        case 7:  // a step left out
            if (steps.empty()) return false;
            steps.erase(steps.begin() + byte() % steps.size());
            return true;
        case 8: {  // another status, or a status where none was
            // Bytes below 200 give a status of 0 to 3. Only the first status step is changed; one
            // is appended when the answer has none.
            const int32_t status = byte() < 200 ? byte() % 4 : int32();
            for (nr::Step& s : steps)
                if (s.kind == nr::Step::Kind::Status) {
                    s.status = status;
                    return true;
                }
            if (steps.size() >= kMaxSteps) return false;
            steps.push_back(nr::Step::statusResult(status));
            return true;
        }
        default: {  // a bare result of any type, or the connection lost
            if (steps.size() >= kMaxSteps) return false;
            const size_t at = byte() % (steps.size() + 1);
            const uint8_t b = byte();
            // Remainders 0 and 8 of b % 16 go to the lost connection, so the types run from
            // NR_RES_FIRST - 1 to NR_RES_FIRST + 13, without + 6.
            const nr::Step s = b % 8 == 0 ? nr::Step::drop() : nr::Step::bareResult(NR_RES_FIRST - 2 + b % 16);
            steps.insert(steps.begin() + static_cast<std::ptrdiff_t>(at), s);
            return true;
        }
    }
}

}  // namespace sim
