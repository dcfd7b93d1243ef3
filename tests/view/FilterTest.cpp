/*
 * Checks the life of a filter: Populate tests and stores its values and takes an id from the view,
 * ParseValue splits object names into database, owner and object, and Apply marks the rows that
 * fail. The mark goes into a mask with one entry per row, where 1 means rejected, and several
 * filters can run over the same mask. The tests fill the columns of a small view by hand, so that
 * equal indexes form a row, and compare the mask or the recorded report.
 */
#include "src/view/Filter.h"

#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <string>
#include <vector>

#include "src/core/Catalog.h"
#include "src/view/DataItem.h"
#include "src/view/View.h"
#include "tests/view/RecordingReporter.h"

namespace {

// A view of the given pairs whose items hold hand-set values, one per row.
class FilterView {
public:
    // The view is built from pairs_.data(), so pairs_ must be declared before view_: members are
    // initialised in declaration order, and the parameter has been moved from by then.
    FilterView(std::vector<VKL_DATAITEM> pairs, Error* error)
        : pairs_(std::move(pairs)), view_(pairs_.data(), static_cast<int32_t>(pairs_.size()), error)
    {
    }

    View* view() { return &view_; }
    // Search answers 0 when it finds the name and sets the index. The fill helpers below use the
    // result unchecked, so their names must be in the view.
    DataItem* item(int name)
    {
        int32_t index = -1;
        if (view_.GetPtrDataItemList()->Search(name, &index) != 0) return nullptr;
        return (*view_.GetPtrDataItemList())[static_cast<uint32_t>(index)];
    }
    // Appends one value per row to the item's column. The columns of a view need the same length
    // and row order, as row i is read across them.
    void Texts(int name, const std::vector<std::string>& texts)
    {
        for (const std::string& t : texts) item(name)->AddItemToItemList(std::make_unique<OVStringItem>(t.c_str(), nullptr));
    }
    void Longs(int name, const std::vector<int32_t>& values)
    {
        for (int32_t v : values) item(name)->AddItemToItemList(std::make_unique<OVLongItem>(v, nullptr));
    }
    void Doubles(int name, const std::vector<double>& values)
    {
        for (double v : values) item(name)->AddItemToItemList(std::make_unique<OVDoubleItem>(v, nullptr));
    }

private:
    std::vector<VKL_DATAITEM> pairs_;
    View view_;
};

// Zeroes the value before setting one field. The text is not copied here, so it must outlive the
// use of the value; the string literals in the tables do.
VKL_VALUE Text(const char* s)
{
    VKL_VALUE v{};
    v.s = const_cast<char*>(s);
    return v;
}
VKL_VALUE Long(int32_t l)
{
    VKL_VALUE v{};
    v.l = l;
    return v;
}
VKL_VALUE Int(int i)
{
    VKL_VALUE v{};
    v.i = i;
    return v;
}
VKL_VALUE Double(double d)
{
    VKL_VALUE v{};
    v.d = d;
    return v;
}

constexpr int kText = VKL_DI_TYPE_CHARP;
constexpr int kDouble = VKL_DI_TYPE_DOUBLE;
constexpr int kLong = VKL_DI_TYPE_LONG;
// The data type that goes with Int() values. Filter type 6 takes its count this way even when the
// item holds doubles.
constexpr int kInt = 5;

// Dots separate the parts: one part is the object, two are database and object, three are
// database, owner and object. A part left out becomes %, but one written empty, as in ..orders,
// stays empty, and an empty object is refused. Text after the third part is dropped.
TEST(Filter, ParseValueSplitsCompositeNames)
{
    RecordingReporter reporter;
    struct Case {
        const char* text;
        int filterType;
        int result;
        const char* database;
        const char* owner;
        const char* object;
        int reported;  // code, or 0 for none
    };
    // One wildcard per part is fine in a list, so s%.d%.o% passes while sales.d%%.orders does not.
    // For types 3 and 5 a single one is already refused. Code 23 belongs to the empty object part.
    const Case cases[] = {
        {"orders", 1, 0, "%", "%", "orders", 0},
        {"sales.orders", 1, 0, "sales", "%", "orders", 0},
        {"sales.dbo.orders", 1, 0, "sales", "dbo", "orders", 0},
        {"sales.dbo.orders.ignored.too", 1, 0, "sales", "dbo", "orders", 0},
        {"s%.d%.o%", 1, 0, "s%", "d%", "o%", 0},
        {"..orders", 1, 0, "", "", "orders", 0},
        {"", 1, 1, "%", "%", "", 23},
        {"sales.", 1, 1, "sales", "%", "", 23},
        {"sales.dbo.", 1, 1, "%", "%", "", 23},
        {"sales.dbo..x", 1, 1, "%", "%", "", 23},
        // wildcards: refused without a report
        {"o%%", 1, 1, nullptr, nullptr, nullptr, 0},
        {"s%%.orders", 2, 1, nullptr, nullptr, nullptr, 0},
        {"sales.d%%.orders", 1, 1, nullptr, nullptr, nullptr, 0},
        {"orders%", 3, 1, nullptr, nullptr, nullptr, 0},
        {"s%.orders", 5, 1, nullptr, nullptr, nullptr, 0},
        {"sales.orders", 5, 0, "sales", "%", "orders", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Filter filter(reporter.error());
        // The wildcard rule depends on the type, which Populate stores.
        VKL_VALUE values[2] = {Text("x"), Text("y")};
        FilterView fv({{VKL_NAME_LOGIN_NAME, 1}}, reporter.error());
        // Type 5 is a range and needs two values, here x before y; the other types used take one.
        ASSERT_EQ(filter.Populate(fv.view(), fv.item(VKL_NAME_LOGIN_NAME), c.filterType, values,
                                  c.filterType == 5 ? 2 : 1, kText, kText),
                  0);
        // Cleared after Populate so that the count covers ParseValue alone.
        RecordingReporter::Last() = {};
        std::string db;
        std::string owner;
        std::string object;
        EXPECT_EQ(filter.ParseValue(c.text, &db, &owner, &object), c.result);
        EXPECT_EQ(RecordingReporter::Last().count, c.reported != 0 ? 1 : 0);
        if (c.reported != 0) {
            EXPECT_EQ(RecordingReporter::Last().code, c.reported);
            EXPECT_EQ(RecordingReporter::Last().severity, 2);
        }
        if (c.result == 0) {
            EXPECT_EQ(db, c.database);
            EXPECT_EQ(owner, c.owner);
            EXPECT_EQ(object, c.object);
        }
    }
}

// The scan moves by whole characters of the current locale, so the test needs a UTF-8 one and is
// skipped where there is none.
TEST(Filter, ParseValueStepsOverMultibyteCharactersWhole)
{
    RecordingReporter reporter;
    const char* previous = std::setlocale(LC_CTYPE, nullptr);
    // Copied because a later setlocale call may overwrite the string it returned.
    const std::string saved = previous != nullptr ? previous : "C";
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
    Filter filter(reporter.error());
    std::string db;
    std::string owner;
    std::string object;
    // In these literals a hex escape takes in any hex digit that follows, so a letter from a to f
    // directly after one would need a split string.
    EXPECT_EQ(filter.ParseValue("caf\xc3\xa9.\xc3\xb6wner.\xe2\x82\xactable", &db, &owner, &object), 0);
    EXPECT_EQ(db, "caf\xc3\xa9");
    EXPECT_EQ(owner, "\xc3\xb6wner");
    EXPECT_EQ(object, "\xe2\x82\xactable");
    // A byte that is not a character of the locale is taken alone.
    EXPECT_EQ(filter.ParseValue("a\xff.b", &db, &owner, &object), 0);
    EXPECT_EQ(db, "a\xff");
    EXPECT_EQ(object, "b");
    // The locale belongs to the whole process, so it is put back for the tests that follow. The
    // skip above needs no such step, since a failed setlocale changes nothing.
    std::setlocale(LC_CTYPE, saved.c_str());
}

// A refusal makes one report, for the first check that fails: the row with both a bad type and a
// bad count expects 18, not 19. In the table 18 goes with the data type, 8 with the filter type,
// 19 with the count, 20 with a single value, 21 with the ends of a range, 23 with an empty object
// part and 25 with an item the view lacks.
TEST(Filter, PopulateRefusesInOrder)
{
    RecordingReporter reporter;
    struct Case {
        const char* what;
        int name;  // item filtered (stat 1)
        int filterType;
        std::vector<VKL_VALUE> values;
        // Given apart from the vector so that a row can claim a wrong count. The row that claims 3
        // holds one value, so Populate has to refuse it before reading the others.
        int count;
        int dataType;
        int code;  // 0: accepted
        int severity;
        int functionId;
    };
    // The name db.t1 asks for a database while the view holds the object name alone, hence 25;
    // %.t1 accepts any database and needs no such item. A range from 10 to 5 is refused, but equal
    // ends, 5 and 5, pass.
    const Case cases[] = {
        {"top n with doubles", VKL_NAME_CPU_PCT, 6, {Double(2)}, 1, kDouble, 18, 2, 0},
        {"list with ints", VKL_NAME_CPU_PCT, 1, {Int(2)}, 1, kInt, 18, 2, 0},
        {"type other than the item's", VKL_NAME_CPU_PCT, 1, {Long(2)}, 1, kLong, 18, 2, 0},
        {"data type 0", VKL_NAME_CPU_PCT, 1, {Long(2)}, 1, 0, 18, 2, 0},
        {"data type 7", VKL_NAME_CPU_PCT, 1, {Long(2)}, 1, 7, 18, 2, 0},
        {"bad type wins over bad count", VKL_NAME_CPU_PCT, 6, {Double(2)}, 3, kDouble, 18, 2, 0},
        {"filter type 0", VKL_NAME_CPU_PCT, 0, {Double(2)}, 1, kDouble, 8, 2, 0},
        {"filter type 7", VKL_NAME_CPU_PCT, 7, {Double(2)}, 1, kDouble, 8, 2, 0},
        {"list of none", VKL_NAME_CPU_PCT, 1, {Double(2)}, 0, kDouble, 19, 2, 0},
        {"negative count", VKL_NAME_CPU_PCT, 2, {Double(2)}, -1, kDouble, 19, 2, 0},
        {"range of one", VKL_NAME_CPU_PCT, 5, {Double(2)}, 1, kDouble, 19, 2, 0},
        {"lower limit of two", VKL_NAME_CPU_PCT, 3, {Double(1), Double(2)}, 2, kDouble, 19, 2, 0},
        {"top n of two", VKL_NAME_CPU_PCT, 6, {Int(1), Int(2)}, 2, kInt, 19, 2, 0},
        {"null text", VKL_NAME_LOGIN_NAME, 1, {Text("a"), Text(nullptr)}, 2, kText, 20, 2, 0},
        {"two wildcards", VKL_NAME_LOGIN_NAME, 1, {Text("a%b%")}, 1, kText, 20, 2, 0},
        {"wildcard in a limit", VKL_NAME_LOGIN_NAME, 3, {Text("a%")}, 1, kText, 20, 2, 0},
        {"top 0", VKL_NAME_CPU_PCT, 6, {Int(0)}, 1, kInt, 20, 2, 0},
        {"reversed range", VKL_NAME_CPU_PCT, 5, {Double(10), Double(5)}, 2, kDouble, 21, 2, 0},
        {"reversed text range", VKL_NAME_LOGIN_NAME, 5, {Text("m"), Text("b")}, 2, kText, 21, 2, 0},
        {"object range to any database", VKL_NAME_OBJ_NAME, 5, {Text("db.a"), Text("b")}, 2, kText, 21, 2, 0},
        {"reversed object range", VKL_NAME_OBJ_NAME, 5, {Text("db.b"), Text("db.a")}, 2, kText, 21, 2,
         0},
        {"empty object part", VKL_NAME_OBJ_NAME, 1, {Text("db.")}, 1, kText, 23, 2, 0},
        {"database without its item", VKL_NAME_OBJ_NAME, 1, {Text("db.t1")}, 1, kText, 25, 3, 175},
        {"owner without its item", VKL_NAME_OBJ_NAME, 1, {Text("%.dbo.t1")}, 1, kText, 25, 3, 175},
        // accepted
        {"object with any database", VKL_NAME_OBJ_NAME, 1, {Text("%.t1")}, 1, kText, 0, 0, 0},
        {"plain object name", VKL_NAME_OBJ_NAME, 1, {Text("t%")}, 1, kText, 0, 0, 0},
        {"equal range ends", VKL_NAME_CPU_PCT, 5, {Double(5), Double(5)}, 2, kDouble, 0, 0, 0},
        {"top 1", VKL_NAME_CPU_PCT, 6, {Int(1)}, 1, kInt, 0, 0, 0},
        {"one wildcard", VKL_NAME_LOGIN_NAME, 2, {Text("a%")}, 1, kText, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FilterView fv({{c.name, 1}}, reporter.error());
        RecordingReporter::Last() = {};
        Filter filter(reporter.error());
        const int itemType = DataItemType(c.name, 1);
        EXPECT_EQ(filter.Populate(fv.view(), fv.item(c.name), c.filterType, c.values.data(), c.count,
                                  c.dataType, itemType),
                  c.code == 0 ? 0 : 1);
        EXPECT_EQ(RecordingReporter::Last().count, c.code == 0 ? 0 : 1);
        if (c.code != 0) {
            EXPECT_EQ(RecordingReporter::Last().code, c.code);
            EXPECT_EQ(RecordingReporter::Last().severity, c.severity);
            EXPECT_EQ(RecordingReporter::Last().source, 2);
            EXPECT_EQ(RecordingReporter::Last().functionId, c.functionId);
            // Nothing is left behind by a refusal.
            EXPECT_EQ(filter.GetValue(0), nullptr);
        }
    }
}

// The numbering belongs to the view, starts at 1 and moves on with a successful Populate, even
// when two filters sit on the same item with the same value.
TEST(Filter, IdsComeFromTheViewOneAfterTheOther)
{
    RecordingReporter reporter;
    FilterView fv({{VKL_NAME_CPU_PCT, 1}}, reporter.error());
    VKL_VALUE value = Double(1);
    Filter first(reporter.error());
    Filter second(reporter.error());
    ASSERT_EQ(first.Populate(fv.view(), fv.item(VKL_NAME_CPU_PCT), 3, &value, 1, kDouble, kDouble), 0);
    ASSERT_EQ(second.Populate(fv.view(), fv.item(VKL_NAME_CPU_PCT), 4, &value, 1, kDouble, kDouble), 0);
    EXPECT_EQ(first.GetFilterId(), 1);
    EXPECT_EQ(second.GetFilterId(), 2);
    EXPECT_EQ(second.GetFilterType(), 4);
    EXPECT_EQ(second.GetValueCount(), 1);
    EXPECT_DOUBLE_EQ(second.GetValue(0)->GetOVDoubleItem(), 1.0);
}

// The rows a filter rejects, as a mask.
std::vector<int32_t> Rejects(Filter& filter, DataItem* item, size_t rows)
{
    // Starts with no row rejected. The check below is an EXPECT because ASSERT cannot stand in a
    // function that returns a value.
    std::vector<int32_t> rejects(rows, 0);
    EXPECT_EQ(filter.Apply(item, rejects), 0);
    return rejects;
}

// Against the yields 5, 10, 15, 10 the range 6 to 10 gives 1, 0, 1, 0: 5 and 15 fall outside, and
// 10, the upper end, is kept. A login name is also tried with a * added, so sa matches the stored
// sa*, in a list as well as in an exclusion.
TEST(Filter, ApplyMasksByType)
{
    RecordingReporter reporter;
    struct Case {
        const char* what;
        int name;
        int filterType;
        std::vector<VKL_VALUE> values;
        int dataType;
        // Top 2 of 5, 10, 15, 10 keeps 15 and then the earlier 10, so row 3 is rejected although
        // its value equals a kept one. A count beyond the number of rows, 40 here, rejects
        // nothing.
        std::vector<int32_t> expected;
    };
    // Rows: login "abc", "xab", "ab", "sa*"; CPU 5, 9, 9, 1; yield 5, 10, 15, 10.
    const Case cases[] = {
        {"prefix list", VKL_NAME_LOGIN_NAME, 1, {Text("ab%")}, kText, {0, 1, 0, 1}},
        {"exact list of two", VKL_NAME_LOGIN_NAME, 1, {Text("xab"), Text("ab")}, kText, {1, 0, 0, 1}},
        {"prefix exclusion", VKL_NAME_LOGIN_NAME, 2, {Text("ab%")}, kText, {1, 0, 1, 0}},
        {"suffix list", VKL_NAME_LOGIN_NAME, 1, {Text("%ab")}, kText, {1, 0, 0, 1}},
        {"login retried with *", VKL_NAME_LOGIN_NAME, 1, {Text("sa")}, kText, {1, 1, 1, 0}},
        {"login exclusion retried with *", VKL_NAME_LOGIN_NAME, 2, {Text("sa")}, kText, {0, 0, 0, 1}},
        {"lower limit keeps equal", VKL_NAME_CPU_YIELD, 3, {Long(10)}, kLong, {1, 0, 0, 0}},
        {"upper limit keeps equal", VKL_NAME_CPU_YIELD, 4, {Long(10)}, kLong, {0, 0, 1, 0}},
        {"range both ends in", VKL_NAME_CPU_YIELD, 5, {Long(6), Long(10)}, kLong, {1, 0, 1, 0}},
        {"text range", VKL_NAME_LOGIN_NAME, 5, {Text("ab"), Text("b")}, kText, {0, 1, 0, 1}},
        {"top 2 of 5 9 9 1", VKL_NAME_CPU_PCT, 6, {Int(2)}, kInt, {1, 0, 0, 1}},
        {"top 1 of 5 9 9 1", VKL_NAME_CPU_PCT, 6, {Int(1)}, kInt, {1, 0, 1, 1}},
        {"top 2 ties to the earlier row", VKL_NAME_CPU_YIELD, 6, {Int(2)}, kInt, {1, 0, 0, 1}},
        {"top n of all rows", VKL_NAME_CPU_PCT, 6, {Int(4)}, kInt, {0, 0, 0, 0}},
        {"top n of more than all", VKL_NAME_CPU_PCT, 6, {Int(40)}, kInt, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FilterView fv({{VKL_NAME_LOGIN_NAME, 1}, {VKL_NAME_CPU_PCT, 1}, {VKL_NAME_CPU_YIELD, 1}},
                      reporter.error());
        fv.Texts(VKL_NAME_LOGIN_NAME, {"abc", "xab", "ab", "sa*"});
        fv.Doubles(VKL_NAME_CPU_PCT, {5, 9, 9, 1});
        fv.Longs(VKL_NAME_CPU_YIELD, {5, 10, 15, 10});
        Filter filter(reporter.error());
        ASSERT_EQ(filter.Populate(fv.view(), fv.item(c.name), c.filterType, c.values.data(),
                                  static_cast<int32_t>(c.values.size()), c.dataType,
                                  DataItemType(c.name, 1)),
                  0);
        EXPECT_EQ(Rejects(filter, fv.item(c.name), 4), c.expected);
    }
}

// The tie falls on the last free place: 9 takes the first, and of the two 5s the one in row 1
// takes the second.
TEST(Filter, TopNKeepsTheFirstOfEqualValues)
{
    RecordingReporter reporter;
    FilterView fv({{VKL_NAME_CPU_PCT, 1}}, reporter.error());
    fv.Doubles(VKL_NAME_CPU_PCT, {9, 5, 5, 1});
    Filter filter(reporter.error());
    VKL_VALUE n = Int(2);
    ASSERT_EQ(filter.Populate(fv.view(), fv.item(VKL_NAME_CPU_PCT), 6, &n, 1, kInt, kDouble), 0);
    EXPECT_EQ(Rejects(filter, fv.item(VKL_NAME_CPU_PCT), 4), (std::vector<int32_t>{0, 0, 1, 1}));
}

// A row passes a list if one value matches its database, owner and object together. With
// sales.ann.orders and hr.dbo.staff, row 3, hr.dbo.orders, finds its database and owner in the
// second value and its object in the first, and is still rejected. The range hr.a to hr.p keeps
// row 3 alone: orders lies between a and p, staff does not, and the sales rows are in another
// database.
TEST(Filter, ObjectNamesTestEachPartAgainstItsColumn)
{
    RecordingReporter reporter;
    struct Case {
        const char* what;
        int filterType;
        std::vector<VKL_VALUE> values;
        std::vector<int32_t> expected;
    };
    // Rows (db.owner.object): sales.dbo.orders, sales.ann.orders, hr.dbo.staff, hr.dbo.orders
    const Case cases[] = {
        {"object only", 1, {Text("orders")}, {0, 0, 1, 0}},
        {"database and object", 1, {Text("sales.orders")}, {0, 0, 1, 1}},
        {"all three", 1, {Text("sales.dbo.orders")}, {0, 1, 1, 1}},
        {"wildcards", 1, {Text("%.d%.o%")}, {0, 1, 1, 0}},
        {"two values, parts per value", 1, {Text("sales.ann.orders"), Text("hr.dbo.staff")}, {1, 0, 0, 1}},
        {"exclusion", 2, {Text("hr.%")}, {0, 0, 1, 1}},
        {"every part any: list keeps all", 1, {Text("%")}, {0, 0, 0, 0}},
        {"every part any: exclusion rejects all", 2, {Text("%.%.%")}, {1, 1, 1, 1}},
        {"range over objects", 5, {Text("hr.a"), Text("hr.p")}, {1, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The database and owner items must be in the view, or the values that name them would be
        // refused with code 25.
        FilterView fv({{VKL_NAME_DB_NAME, 1}, {VKL_NAME_OWNER_NAME, 1}, {VKL_NAME_OBJ_NAME, 1}},
                      reporter.error());
        fv.Texts(VKL_NAME_DB_NAME, {"sales", "sales", "hr", "hr"});
        fv.Texts(VKL_NAME_OWNER_NAME, {"dbo", "ann", "dbo", "dbo"});
        fv.Texts(VKL_NAME_OBJ_NAME, {"orders", "orders", "staff", "orders"});
        Filter filter(reporter.error());
        ASSERT_EQ(filter.Populate(fv.view(), fv.item(VKL_NAME_OBJ_NAME), c.filterType, c.values.data(),
                                  static_cast<int32_t>(c.values.size()), kText, kText),
                  0);
        EXPECT_EQ(Rejects(filter, fv.item(VKL_NAME_OBJ_NAME), 4), c.expected);
    }
}

// Apply adds rejections and does not lift them. The login filter rejects row 1, bob; the lower
// limit of 10 then rejects row 0 for its 1, and row 1 stays out although its 50 would pass. Row 2
// satisfies both.
TEST(Filter, RowsRejectedByOneFilterStayRejected)
{
    RecordingReporter reporter;
    FilterView fv({{VKL_NAME_LOGIN_NAME, 1}, {VKL_NAME_CPU_YIELD, 1}}, reporter.error());
    fv.Texts(VKL_NAME_LOGIN_NAME, {"ann", "bob", "ann"});
    fv.Longs(VKL_NAME_CPU_YIELD, {1, 50, 50});
    Filter logins(reporter.error());
    Filter busy(reporter.error());
    VKL_VALUE name = Text("ann");
    VKL_VALUE limit = Long(10);
    ASSERT_EQ(logins.Populate(fv.view(), fv.item(VKL_NAME_LOGIN_NAME), 1, &name, 1, kText, kText), 0);
    ASSERT_EQ(busy.Populate(fv.view(), fv.item(VKL_NAME_CPU_YIELD), 3, &limit, 1, kLong, kLong), 0);
    std::vector<int32_t> rejects(3, 0);
    ASSERT_EQ(logins.Apply(fv.item(VKL_NAME_LOGIN_NAME), rejects), 0);
    ASSERT_EQ(busy.Apply(fv.item(VKL_NAME_CPU_YIELD), rejects), 0);
    EXPECT_EQ(rejects, (std::vector<int32_t>{1, 1, 0}));
    // A shorter reject array is never written past its end.
    std::vector<int32_t> shorter(1, 0);
    EXPECT_EQ(busy.Apply(fv.item(VKL_NAME_CPU_YIELD), shorter), 0);
    EXPECT_EQ(shorter, (std::vector<int32_t>{1}));
}

}  // namespace
