/*
 * Answers a batch of select statements over two in-memory tables, one of processes and one of
 * locks. Tokenize cuts the text into tokens, Parser turns these into Statement records whose
 * columns are resolved to positions, and Evaluator filters, joins, groups and sorts rows by
 * position before it builds the cells. The whole batch is parsed before the first statement is
 * evaluated, so a fault anywhere gives one message and a failed result, and no rows. The tables
 * themselves come from sqlTablesOf, which derives them from live processes and a clock step.
 */
#include "sim/ZarnexSql.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <unordered_map>
#include <utility>

namespace sim {

namespace {

constexpr int kProcessTable = 0;
constexpr int kLockTable = 1;

struct ColumnDef {
    const char* name;
    bool text;
    int32_t width;
};

// The columns of each table, in the order Value() reads them.
constexpr ColumnDef kProcessColumns[] = {
    {"spid", false, 4},         {"kpid", false, 4},     {"program_name", true, 30}, {"status", true, 12},
    {"enginenum", false, 4},    {"execlass", true, 30}, {"blocked", false, 4},      {"time_blocked", false, 4},
};
// A column's position here and in the process list is the case number that Evaluator::Int and Text
// switch on, so the lists and the switches must change together. No lock column is text, and Text
// relies on that: it reads only process rows.
constexpr ColumnDef kLockColumns[] = {
    {"spid", false, 4}, {"dbid", false, 4}, {"id", false, 4}, {"type", false, 4}, {"page", false, 4},
};
constexpr int kProcessColumnCount = static_cast<int>(sizeof kProcessColumns / sizeof kProcessColumns[0]);
constexpr int kLockColumnCount = static_cast<int>(sizeof kLockColumns / sizeof kLockColumns[0]);

const ColumnDef& DefOf(int table, int column) {
    return table == kProcessTable ? kProcessColumns[column] : kLockColumns[column];
}

// ---- tokens ------------------------------------------------------------------

struct Token {
    enum class Kind { Word, Number, Punct, End };
    Kind kind = Kind::End;
    std::string text;
};

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// Splits a batch into tokens; false (with the offending text) at a
// character no view statement uses.
bool Tokenize(const std::string& text, std::vector<Token>& out, std::string& bad) {
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            ++i;
            continue;
        }
        Token t;
        if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
            size_t j = i;
            while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])) != 0) ++j;
            if (j < text.size() && IsWordChar(text[j])) {
                while (j < text.size() && IsWordChar(text[j])) ++j;
                bad = text.substr(i, j - i);
                return false;
            }
            t.kind = Token::Kind::Number;
            t.text = text.substr(i, j - i);
            i = j;
        } else if (IsWordChar(c)) {
            size_t j = i;
            while (j < text.size() && IsWordChar(text[j])) ++j;
            t.kind = Token::Kind::Word;
            t.text = text.substr(i, j - i);
            i = j;
        } else if (c == '.' && i + 1 < text.size() && text[i + 1] == '.') {
            t.kind = Token::Kind::Punct;
            t.text = "..";
            i += 2;
        } else if (c == ',' || c == '=' || c == '(' || c == ')' || c == '*' || c == '.') {
            t.kind = Token::Kind::Punct;
            t.text = std::string(1, c);
            ++i;
        } else {
            bad = std::string(1, c);
            return false;
        }
        out.push_back(std::move(t));
    }
    return true;
}

// ---- statements --------------------------------------------------------------

struct ColRef {
    std::string qualifier;  // "p", "l" or empty
    std::string name;
    int table = -1;  // after resolution
    int column = -1;
    // Compares what the names resolved to, not their spelling, so 'p.spid' and 'spid' are equal
    // when both mean the process column.
    bool operator==(const ColRef& o) const { return table == o.table && column == o.column; }
};

struct Item {
    enum class Kind { Column, Count, Rtrim, Literal };
    Kind kind = Kind::Column;
    std::string alias;
    bool aliased = false;
    ColRef col;
    int32_t literal = 0;
};

// One select, as parsed. The where pairs are equalities that must all hold. The tables are only
// flagged by index, so the order in which the from list names them has no effect on the rows.
struct Statement {
    std::vector<Item> items;
    bool tables[2] = {false, false};
    std::vector<std::pair<ColRef, ColRef>> where;
    std::vector<ColRef> groupBy;
    std::vector<ColRef> orderBy;
};

// Starts out as a syntax error, so the tokenizer and the parser need to fill in only the text;
// column faults overwrite number and severity.
struct Failure {
    int32_t number = kZarnexSyntaxError;
    int32_t severity = kZarnexSyntaxSeverity;
    std::string text;
};

Failure SyntaxNear(const Token& t) {
    Failure f;
    f.text = t.kind == Token::Kind::End ? std::string("Incorrect syntax near the end of the batch.")
                                        : "Incorrect syntax near '" + t.text + "'.";
    return f;
}

// A recursive-descent parser with one cursor, pos_. A method that returns false has already
// recorded the reason in failure_, and its callers return at once without parsing on, so the
// failure reported is the first one met.
class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

    // Every statement of the batch; false with the failure at the first
    // fault.
    bool ParseBatch(std::vector<Statement>& out, Failure& failure) {
        if (AtEnd()) {
            failure = SyntaxNear(Peek());
            return false;
        }
        while (!AtEnd()) {
            Statement s;
            // Columns are resolved only after the statement is complete, because the select list
            // names them before the from list says which tables they can come from.
            if (!ParseStatement(s) || !Resolve(s)) {
                failure = failure_;
                return false;
            }
            out.push_back(std::move(s));
        }
        return true;
    }

private:
    const Token& Peek(size_t ahead = 0) const {
        static const Token end;
        return pos_ + ahead < tokens_.size() ? tokens_[pos_ + ahead] : end;
    }
    bool AtEnd() const { return pos_ >= tokens_.size(); }
    bool IsWord(const char* w, size_t ahead = 0) const {
        return Peek(ahead).kind == Token::Kind::Word && Peek(ahead).text == w;
    }
    bool IsPunct(const char* p, size_t ahead = 0) const {
        return Peek(ahead).kind == Token::Kind::Punct && Peek(ahead).text == p;
    }
    bool Fail() {
        failure_ = SyntaxNear(Peek());
        return false;
    }
    bool ExpectWord(const char* w) {
        if (!IsWord(w)) return Fail();
        ++pos_;
        return true;
    }
    bool ExpectPunct(const char* p) {
        if (!IsPunct(p)) return Fail();
        ++pos_;
        return true;
    }
    // Words that Name and an alias refuse. This makes 'select from' fail at 'from' instead of
    // reading it as a column name.
    static bool IsKeyword(const std::string& w) {
        return w == "select" || w == "from" || w == "where" || w == "group" || w == "order" || w == "by" ||
               w == "and" || w == "or" || w == "count" || w == "rtrim";
    }
    bool Name(std::string& out) {
        if (Peek().kind != Token::Kind::Word || IsKeyword(Peek().text)) return Fail();
        out = Peek().text;
        ++pos_;
        return true;
    }

    bool ParseColRef(ColRef& c) {
        // A word counts as a qualifier only when a dot follows it. Any but p or l fails before the
        // cursor moves, so the message names the qualifier itself.
        if (Peek().kind == Token::Kind::Word && IsPunct(".", 1)) {
            if (Peek().text != "p" && Peek().text != "l") return Fail();
            c.qualifier = Peek().text;
            pos_ += 2;
        }
        return Name(c.name);
    }

    bool ParseItem(Item& item) {
        if (Peek().kind == Token::Kind::Word && !IsKeyword(Peek().text) && IsPunct("=", 1)) {
            item.alias = Peek().text;
            item.aliased = true;
            pos_ += 2;
        }
        if (IsWord("count")) {
            ++pos_;
            item.kind = Item::Kind::Count;
            return ExpectPunct("(") && ExpectPunct("*") && ExpectPunct(")");
        }
        if (IsWord("rtrim")) {
            ++pos_;
            item.kind = Item::Kind::Rtrim;
            return ExpectPunct("(") && ParseColRef(item.col) && ExpectPunct(")");
        }
        if (Peek().kind == Token::Kind::Number) {
            item.kind = Item::Kind::Literal;
            const std::string& digits = Peek().text;
            // At most nine digits: 999999999 still fits an int32_t, so the conversion below cannot
            // overflow. Leading zeros count as digits too.
            if (digits.size() > 9) return Fail();
            item.literal = static_cast<int32_t>(std::strtol(digits.c_str(), nullptr, 10));
            ++pos_;
            return true;
        }
        item.kind = Item::Kind::Column;
        return ParseColRef(item.col);
    }

    bool ParseTable(Statement& s) {
        if (!ExpectWord("master") || !ExpectPunct("..")) return false;
        int table = -1;
        if (IsWord("sysprocesses")) {
            table = kProcessTable;
        } else if (IsWord("syslocks")) {
            table = kLockTable;
        } else {
            return Fail();
        }
        if (s.tables[table]) return Fail();
        s.tables[table] = true;
        ++pos_;
        return ExpectWord(table == kProcessTable ? "p" : "l");
    }

    bool ParseColList(std::vector<ColRef>& out) {
        do {
            ColRef c;
            if (!ParseColRef(c)) return false;
            out.push_back(std::move(c));
        } while (IsPunct(",") && (++pos_, true));
        return true;
    }

    // Clauses are accepted in one fixed order: from, where, group by, order by. No separator
    // stands between statements, so one ends where the batch does or where the next 'select'
    // begins; anything else left over is a fault.
    bool ParseStatement(Statement& s) {
        if (!ExpectWord("select")) return false;
        do {
            Item item;
            if (!ParseItem(item)) return false;
            s.items.push_back(std::move(item));
        } while (IsPunct(",") && (++pos_, true));
        if (!ExpectWord("from")) return false;
        do {
            if (!ParseTable(s)) return false;
        } while (IsPunct(",") && (++pos_, true));
        if (IsWord("where")) {
            ++pos_;
            do {
                ColRef a;
                ColRef b;
                if (!ParseColRef(a) || !ExpectPunct("=") || !ParseColRef(b)) return false;
                s.where.emplace_back(std::move(a), std::move(b));
            } while (IsWord("and") && (++pos_, true));
        }
        if (IsWord("group")) {
            ++pos_;
            if (!ExpectWord("by") || !ParseColList(s.groupBy)) return false;
        }
        if (IsWord("order")) {
            ++pos_;
            if (!ExpectWord("by") || !ParseColList(s.orderBy)) return false;
        }
        // The next statement of the batch, or its end.
        if (!AtEnd() && !IsWord("select")) return Fail();
        return true;
    }

    // Looks the name up in each table of the from list, or only in the qualifier's. With both
    // tables listed, 'spid' is found twice and is ambiguous, while 'p.spid' is found once; a
    // qualifier whose table is not listed finds nothing and gives the invalid column message.
    bool ResolveCol(const Statement& s, ColRef& c) {
        int found = 0;
        for (int table = 0; table < 2; ++table) {
            if (!s.tables[table]) continue;
            if (!c.qualifier.empty() && c.qualifier != (table == kProcessTable ? "p" : "l")) continue;
            const int count = table == kProcessTable ? kProcessColumnCount : kLockColumnCount;
            for (int col = 0; col < count; ++col) {
                if (c.name != DefOf(table, col).name) continue;
                c.table = table;
                c.column = col;
                ++found;
            }
        }
        if (found == 1) return true;
        failure_.severity = kZarnexColumnSeverity;
        if (found == 0) {
            failure_.number = kZarnexBadColumn;
            failure_.text = "Invalid column name '" + c.name + "'.";
        } else {
            failure_.number = kZarnexAmbiguousColumn;
            failure_.text = "Ambiguous column name '" + c.name + "'.";
        }
        return false;
    }

    bool Resolve(Statement& s) {
        for (Item& item : s.items)
            if ((item.kind == Item::Kind::Column || item.kind == Item::Kind::Rtrim) && !ResolveCol(s, item.col))
                return false;
        for (auto& [a, b] : s.where)
            if (!ResolveCol(s, a) || !ResolveCol(s, b)) return false;
        for (ColRef& c : s.groupBy)
            if (!ResolveCol(s, c)) return false;
        for (ColRef& c : s.orderBy)
            if (!ResolveCol(s, c)) return false;
        // A second pass over the items, since a column's type can be looked up only by resolved
        // positions. It lets Answer call Text for an rtrim item without asking IsText.
        for (const Item& item : s.items)
            if (item.kind == Item::Kind::Rtrim && !DefOf(item.col.table, item.col.column).text) {
                failure_ = Failure{kZarnexBadColumn, kZarnexColumnSeverity,
                                   "Invalid operand of rtrim: '" + item.col.name + "'."};
                return false;
            }
        return true;
    }

    std::vector<Token> tokens_;
    size_t pos_ = 0;
    Failure failure_;
};

// ---- evaluation --------------------------------------------------------------

// One row of the from list: a process and/or a lock, by position.
struct Source {
    // -1 stands for a table that takes no part in the row. Resolution admits only columns of
    // listed tables, so such an index is not used to read a row.
    int32_t p = -1;
    int32_t l = -1;
};

class Evaluator {
public:
    explicit Evaluator(const SqlTables& tables) : t_(tables) {}

    // For integer columns only: a text column falls to the default and gives 0, so callers ask
    // IsText first.
    int32_t Int(const ColRef& c, const Source& r) const {
        if (c.table == kProcessTable) {
            const SqlProcess& p = t_.processes[static_cast<size_t>(r.p)];
            switch (c.column) {
            case 0: return p.spid;
            case 1: return p.kpid;
            case 4: return p.enginenum;
            case 6: return p.blocked;
            case 7: return p.timeBlocked;
            default: return 0;
            }
        }
        const SqlLock& l = t_.locks[static_cast<size_t>(r.l)];
        switch (c.column) {
        case 0: return l.spid;
        case 1: return l.dbid;
        case 2: return l.id;
        case 3: return l.type;
        case 4: return l.page;
        default: return 0;
        }
    }

    // For text columns only, so r.p must be a valid position. The result is a reference into the
    // tables, not a copy.
    const std::string& Text(const ColRef& c, const Source& r) const {
        const SqlProcess& p = t_.processes[static_cast<size_t>(r.p)];
        switch (c.column) {
        case 2: return p.program;
        case 3: return p.status;
        default: return p.execlass;
        }
    }

    bool IsText(const ColRef& c) const { return DefOf(c.table, c.column).text; }

    // A comparable key of a column's value.
    std::string Key(const ColRef& c, const Source& r) const {
        // Fit for testing equality, not order: as text, '10' sorts before '9'. Compare therefore
        // works on the values themselves.
        return IsText(c) ? Text(c, r) : std::to_string(Int(c, r));
    }

    // -1, 0 or 1 as a sorts before, with or after b by the list.
    int Compare(const std::vector<ColRef>& by, const Source& a, const Source& b) const {
        for (const ColRef& c : by) {
            if (IsText(c)) {
                const int rc = Text(c, a).compare(Text(c, b));
                if (rc != 0) return rc < 0 ? -1 : 1;
            } else {
                const int32_t x = Int(c, a);
                const int32_t y = Int(c, b);
                if (x != y) return x < y ? -1 : 1;
            }
        }
        return 0;
    }

    // Gives the rows that pass the where list, in table order: by process first, and for one
    // process by lock. Grouping by first appearance and the stable sort in Answer build on this
    // order.
    std::vector<Source> Rows(const Statement& s) const {
        std::vector<Source> rows;
        const bool both = s.tables[kProcessTable] && s.tables[kLockTable];
        if (!both) {
            const bool processes = s.tables[kProcessTable];
            const size_t n = processes ? t_.processes.size() : t_.locks.size();
            rows.reserve(n);
            for (size_t i = 0; i < n; ++i) {
                Source r;
                (processes ? r.p : r.l) = static_cast<int32_t>(i);
                if (Passes(s, r)) rows.push_back(r);
            }
            return rows;
        }
        // Join on the first condition that links the two tables, by the lock
        // side's values; without one, every pair.
        const std::pair<ColRef, ColRef>* link = nullptr;
        // Which linking condition is taken changes only the amount of work: Passes tests all
        // conditions again for each candidate pair, and the order is set by the sort below.
        for (const auto& w : s.where)
            if (w.first.table != w.second.table) link = &w;
        if (link == nullptr) {
            for (size_t p = 0; p < t_.processes.size(); ++p)
                for (size_t l = 0; l < t_.locks.size(); ++l) {
                    const Source r{static_cast<int32_t>(p), static_cast<int32_t>(l)};
                    if (Passes(s, r)) rows.push_back(r);
                }
            return rows;
        }
        const ColRef& pSide = link->first.table == kProcessTable ? link->first : link->second;
        const ColRef& lSide = link->first.table == kLockTable ? link->first : link->second;
        std::unordered_multimap<std::string, int32_t> byValue;
        for (size_t l = 0; l < t_.locks.size(); ++l)
            byValue.emplace(Key(lSide, Source{-1, static_cast<int32_t>(l)}), static_cast<int32_t>(l));
        for (size_t p = 0; p < t_.processes.size(); ++p) {
            auto [from, to] = byValue.equal_range(Key(pSide, Source{static_cast<int32_t>(p), -1}));
            std::vector<int32_t> matches;
            for (auto it = from; it != to; ++it) matches.push_back(it->second);
            // An unordered_multimap does not promise an order by position among equal keys;
            // sorting gives the same row order as the nested loops above.
            std::sort(matches.begin(), matches.end());
            for (int32_t l : matches) {
                const Source r{static_cast<int32_t>(p), l};
                if (Passes(s, r)) rows.push_back(r);
            }
        }
        return rows;
    }

    // A condition between a text and an integer column never holds, even if the text is the same
    // digits; an empty where list passes any row.
    bool Passes(const Statement& s, const Source& r) const {
        for (const auto& [a, b] : s.where) {
            if (IsText(a) != IsText(b)) return false;
            if (IsText(a) ? Text(a, r) != Text(b, r) : Int(a, r) != Int(b, r)) return false;
        }
        return true;
    }

    // Runs one statement in the order columns, rows, groups, sort, cells. When cells are built,
    // counts[i] belongs to rows[i], which is why the sort moves positions and not the rows.
    nr::Step Answer(const Statement& s) const {
        nr::Rows out;
        for (const Item& item : s.items) {
            const std::string name = item.aliased ? item.alias
                                     : item.kind == Item::Kind::Column ? item.col.name
                                                                        : std::string();
            if (item.kind == Item::Kind::Column || item.kind == Item::Kind::Rtrim) {
                const ColumnDef& def = DefOf(item.col.table, item.col.column);
                out.columns.push_back(def.text ? nr::column(name, NR_TYPE_CHAR, def.width)
                                               : nr::column(name, NR_TYPE_INT));
            } else {
                out.columns.push_back(nr::column(name, NR_TYPE_INT));
            }
        }

        std::vector<Source> rows = Rows(s);
        std::vector<int32_t> counts;  // per output row, for count(*)
        const bool counting =
            std::any_of(s.items.begin(), s.items.end(), [](const Item& i) { return i.kind == Item::Kind::Count; });
        // Without a group by list, count(*) puts the rows in one group, since the key built below
        // is then empty for each row.
        if (counting || !s.groupBy.empty()) {
            // Groups in order of first appearance.
            std::unordered_map<std::string, size_t> groupOf;
            std::vector<size_t> groupOfRow(rows.size());
            std::vector<Source> firsts;
            std::vector<int32_t> sizes;
            for (size_t i = 0; i < rows.size(); ++i) {
                std::string key;
                // The separator keeps columns apart in the key: without it, the values 1 and 23
                // would fall into one group with 12 and 3.
                for (const ColRef& c : s.groupBy) {
                    key += Key(c, rows[i]);
                    key += '\x1f';
                }
                auto [it, fresh] = groupOf.emplace(key, firsts.size());
                if (fresh) {
                    firsts.push_back(rows[i]);
                    sizes.push_back(0);
                }
                ++sizes[it->second];
                groupOfRow[i] = it->second;
            }
            // One row per group is possible only if no item can differ within a group. Locks with
            // spid 1, 1 and 2, grouped by spid, give (1, 2) and (2, 1) for 'spid, count(*)'. With
            // 'type' added to the items the three rows all stay, and their counts are 2, 2 and 1.
            const bool collapse = std::all_of(s.items.begin(), s.items.end(), [&](const Item& item) {
                if (item.kind == Item::Kind::Count || item.kind == Item::Kind::Literal) return true;
                return std::find(s.groupBy.begin(), s.groupBy.end(), item.col) != s.groupBy.end();
            });
            if (collapse) {
                if (firsts.empty() && s.groupBy.empty()) {
                    // No rows and no groups: the one row of the whole, counting 0
                    // (only counts and literals can be in it).
                    firsts.push_back(Source{});
                    sizes.push_back(0);
                }
                rows = std::move(firsts);
                counts = std::move(sizes);
            } else {
                counts.resize(rows.size());
                for (size_t i = 0; i < rows.size(); ++i) counts[i] = sizes[groupOfRow[i]];
            }
        } else {
            counts.assign(rows.size(), 0);
        }

        std::vector<size_t> order(rows.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        if (!s.orderBy.empty())
            std::stable_sort(order.begin(), order.end(),
                             [&](size_t a, size_t b) { return Compare(s.orderBy, rows[a], rows[b]) < 0; });

        out.rows.reserve(rows.size());
        for (size_t i : order) {
            nr::RowCells cells;
            cells.reserve(s.items.size());
            for (const Item& item : s.items) {
                switch (item.kind) {
                case Item::Kind::Count: cells.push_back(nr::cellInt(counts[i])); break;
                case Item::Kind::Literal: cells.push_back(nr::cellInt(item.literal)); break;
                case Item::Kind::Rtrim: {
                    std::string v = Text(item.col, rows[i]);
                    while (!v.empty() && v.back() == ' ') v.pop_back();
                    cells.push_back(nr::cellText(v));
                    break;
                }
                case Item::Kind::Column:
                    cells.push_back(IsText(item.col) ? nr::cellText(Text(item.col, rows[i]))
                                                     : nr::cellInt(Int(item.col, rows[i])));
                    break;
                }
            }
            out.rows.push_back(std::move(cells));
        }
        return nr::Step::rowResult(std::move(out));
    }

private:
    // Held by reference, so the tables must outlive the evaluator.
    const SqlTables& t_;
};

}  // namespace

// Uses nothing but its arguments and constants, so equal arguments give equal tables. It goes in
// passes, each reading what the ones before it settled: processes with their blockers, the
// holders' locks, the marks on locks waited for, and last the lock rows with the waiters'
// requests.
SqlTables sqlTablesOf(const std::vector<LiveProcess>& live, int32_t step, int32_t engines, int32_t databases) {
    SqlTables t;
    // Both counts are divisors below, so zero or less is raised to 1.
    const int32_t engineCount = engines > 0 ? engines : 1;
    const int32_t databaseCount = databases > 0 ? databases : 1;
    const int32_t stepAt = step > 0 ? step : 0;
    // The order is needed: the first process becomes the blocker, and the choice of lock holders
    // goes by position.
    std::vector<LiveProcess> bySpid = live;
    std::sort(bySpid.begin(), bySpid.end(),
              [](const LiveProcess& a, const LiveProcess& b) { return a.spid < b.spid; });
    const int32_t first = bySpid.empty() ? 0 : bySpid.front().spid;
    t.processes.reserve(bySpid.size());
    for (const LiveProcess& lp : bySpid) {
        SqlProcess p;
        p.spid = lp.spid;
        p.kpid = lp.kpid;
        p.program = lp.program;
        // Each step moves a process on to the next of six states, and kProcessStates must have
        // that many. For spid 7 the index is 7 % 6 = 1 at step 0 and 2 at step 1.
        const uint32_t state = (static_cast<uint32_t>(lp.spid) + static_cast<uint32_t>(stepAt)) % 6u;
        p.status = kProcessStates[state];
        // Engines are numbered from 0 and classes from 1: with two engines, spid 7 gets engine 7 %
        // 2 = 1 and class EC2, as 7 % 3 = 1.
        p.enginenum = static_cast<int32_t>(static_cast<uint32_t>(lp.spid) % static_cast<uint32_t>(engineCount));
        p.execlass = "EC" + std::to_string(1u + static_cast<uint32_t>(lp.spid) % 3u);
        // The process with the lowest spid is the one blocker and is left out here, as it cannot
        // wait for itself. The time grows with the step, from 5 at step 0 to 20 at step 3.
        if (p.status == std::string("lock sleep") && lp.spid != first) {
            p.blocked = first;
            p.timeBlocked = 5 * (stepAt + 1);
        }
        t.processes.push_back(std::move(p));
    }
    // The lock each holder holds, by spid, so that waiters can ask for it.
    std::map<int32_t, SqlLock> held;
    // Every second process holds a lock, starting with the first, so the blocker is always among
    // the holders. With three databases, a holder with spid 7 gets dbid 1 + 7 % 3 = 2, id 1007,
    // type 1 + 7 % 5 = 3 and page 700.
    for (size_t i = 0; i < t.processes.size(); i += 2) {
        const SqlProcess& p = t.processes[i];
        SqlLock l;
        l.spid = p.spid;
        l.dbid = 1 + static_cast<int32_t>(static_cast<uint32_t>(p.spid) % static_cast<uint32_t>(databaseCount));
        l.id = 1000 + p.spid;
        l.type = 1 + static_cast<int32_t>(static_cast<uint32_t>(p.spid) % 5u);
        l.page = 100 * p.spid;
        held.emplace(p.spid, l);
    }
    // Sets bit 0x100 on a lock that another process waits for. This needs a pass of its own before
    // the next loop, which copies the locks out: a lock copied earlier would lack the bit.
    for (const SqlProcess& p : t.processes)
        if (p.blocked != 0) {
            auto it = held.find(p.blocked);
            if (it != held.end()) it->second.type |= 0x100;
        }
    for (const SqlProcess& p : t.processes) {
        auto own = held.find(p.spid);
        if (own != held.end()) t.locks.push_back(own->second);
        if (p.blocked != 0) {
            auto it = held.find(p.blocked);
            if (it == held.end()) continue;
            // The request keeps the database, id and page of the lock it waits for, so the two
            // rows can be matched. The type is replaced as a whole, so the 0x100 bit is not taken
            // over: 0x400 | 5 is 1029.
            SqlLock want = it->second;
            want.spid = p.spid;
            want.type = 0x400 | 5;
            t.locks.push_back(want);
        }
    }
    return t;
}

// A quick test on the text, without parsing, so true does not mean that the batch will parse.
// After leading white space the first word must be 'select' in lower case, and 'from master..'
// must occur with exactly one space.
bool isSelectBatch(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
    if (text.compare(i, 6, "select") != 0) return false;
    if (i + 6 < text.size() && IsWordChar(text[i + 6])) return false;
    return text.find("from master..", i) != std::string::npos;
}

// Gives one row result per statement, in batch order, and at least one on success, as an empty
// batch is a fault.
nr::Steps answerSelectBatch(const SqlTables& tables, const std::string& text) {
    std::vector<Token> tokens;
    std::string bad;
    Failure failure;
    std::vector<Statement> statements;
    bool ok = Tokenize(text, tokens, bad);
    if (!ok) {
        failure.text = "Incorrect syntax near '" + bad + "'.";
    } else {
        Parser parser(std::move(tokens));
        ok = parser.ParseBatch(statements, failure);
    }
    if (!ok)
        return {nr::Step::serverMsg(failure.number, failure.severity, failure.text),
                nr::Step::bareResult(NR_RES_FAIL)};
    Evaluator evaluator(tables);
    nr::Steps steps;
    steps.reserve(statements.size());
    for (const Statement& s : statements) steps.push_back(evaluator.Answer(s));
    return steps;
}

}  // namespace sim
