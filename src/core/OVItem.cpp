// The typed items: base versions that trace a misuse, the six kinds'
// comparisons, pattern match and statistics.
#include "src/core/OVItem.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <new>
#include <ostream>
#include <string_view>

#include "src/core/Trace.h"

// Implements a value type with one base and six concrete kinds, used through OVItem pointers.
// Comparisons, assignment and pattern match first check that both items are of one kind, and only
// then call the typed getter of the other item. Accessors that a kind does not support end in base
// versions that trace and return 0 or null. The numeric kinds also keep the latest sample and a
// running total beside the value, which the statistics methods update. Items are made on the heap
// by MakeOVItem or in caller storage by MakeOVItemAt. The size check matters because date-times
// are handed to pw_cmp as PW_DATETIME_TYPE.
static_assert(sizeof(VKL_DATETIME) == sizeof(PW_DATETIME), "one date-time layout");

namespace {

// The same number is the index of "Arithmetic overflow." in the message table, so the two must
// stay in step.
constexpr int kArithmeticOverflow = 35;

// Only traces; the calling base method then returns its neutral value and the program goes on.
void Misuse(const char* op) {
  trace(TRACE_ERR, "ERR: Inside OVItem::%s\n", op);
  trace(TRACE_ERR, "ERR: This function should be overridden\n");
}

// Same kind as this item and not null.
bool SameKind(const OVItem* self, const OVItem* other) {
  // The null test has to come first, and callers rely on the && order: the typed getter of a
  // different kind could return null, which the comparisons and Assign methods would dereference.
  return other != nullptr && other->GetItemTypeVal() == self->GetItemTypeVal();
}

// The session sum of the int and long kinds: a sum that leaves the int32
// range saturates (at the top for an overflow upward, at the bottom for one
// downward) and gives 35; a negative value that stays in range is simply
// added.
int AddToSession(int32_t& value, int32_t& curVal, int32_t& prevVal) {
  // On entry value is the new sample and prevVal the total so far; afterwards curVal keeps the
  // sample, and value and prevVal both hold the new total. With prevVal 10 and value 5, curVal
  // becomes 5 and the other two 15. The sample must be saved before value is overwritten.
  curVal = value;
  // Widening to 64 bits lets the true sum be compared with the limits; adding two int32 values
  // directly could overflow, which is undefined.
  const int64_t sum = static_cast<int64_t>(prevVal) + curVal;
  if (sum > std::numeric_limits<int32_t>::max()) {
    // For example 2147483000 + 1000 is 2147484000, above 2147483647, so the total sticks at the
    // maximum. A later negative sample counts down from there, not from the true sum.
    prevVal = value = std::numeric_limits<int32_t>::max();
    return kArithmeticOverflow;
  }
  if (sum < std::numeric_limits<int32_t>::min()) {
    prevVal = value = std::numeric_limits<int32_t>::min();
    return kArithmeticOverflow;
  }
  prevVal = value = static_cast<int32_t>(sum);
  return 0;
}

template <class T>
std::unique_ptr<OVItem> CloneOf(const T& item) {
  // T is the static type, so each kind needs its own Clone that calls this with its own class. The
  // result is null when the item's memory cannot be allocated, so callers must check it.
  return std::unique_ptr<OVItem>(new (std::nothrow) T(item));
}

}  // namespace

int32_t RoundToLong(double value) {
  // A NaN fails both limit tests below and would reach the cast, which is undefined for it.
  if (std::isnan(value)) return 0;
  const double r = std::trunc(value + 0.5);
  // Clamping comes before the cast because converting a double outside the int32 range is
  // undefined. 3e9 gives 2147483647, and the infinities end at the two limits as well.
  if (r >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (r <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(r);
}

// ---- OVItem ---------------------------------------------------------------

OVItem& OVItem::operator=(const OVItem& other) {
  // Goes through Assign so that the kind of the target item decides what is copied, even when both
  // sides are seen as plain OVItem.
  if (this != &other) Assign(&other);
  return *this;
}

// At this level only the kinds are compared, so items of one kind give 1 for all three operators.
// Ordering by value comes from the overrides of the six kinds.
int OVItem::operator==(const OVItem* other) const { return SameKind(this, other) ? 1 : 0; }
int OVItem::operator<(const OVItem* other) const { return SameKind(this, other) ? 1 : 0; }
int OVItem::operator>(const OVItem* other) const { return SameKind(this, other) ? 1 : 0; }

std::unique_ptr<OVItem> OVItem::Clone() const { return CloneOf(*this); }

// The step is sizeof(OVItem), so index counts elements of an array of plain OVItem objects; no
// bound is checked.
OVItem* OVItem::ArrayElementPtr(uint32_t index) { return this + index; }

// Copies nothing; the overrides do the copying.
void OVItem::Assign(const OVItem* source) {
  if (source == nullptr) trace(TRACE_ERR, "ERR: OVItem::Assign() passed NULL pointer\n");
}

// Reached when an item's kind does not provide the operation. The 0 returned here equals the
// success result of the real statistics methods, so only the trace tells the two apart.
int OVItem::DoAveCountPerSample(double) { Misuse("DoAveCountPerSample()"); return 0; }
int OVItem::DoAveCountPerSession(double) { Misuse("DoAveCountPerSession()"); return 0; }
int OVItem::DoValuePerSession() { Misuse("DoValuePerSession()"); return 0; }
const VKL_DATETIME* OVItem::GetOVDateTimeItem() const { Misuse("GetOVDateTimeItem()"); return nullptr; }
double OVItem::GetOVDoubleItem() const { Misuse("GetOVDoubleItem()"); return 0; }
double OVItem::GetDoublePrevVal() const { Misuse("GetDoublePrevVal()"); return 0; }
double OVItem::GetDoubleCurVal() const { Misuse("GetDoubleCurVal()"); return 0; }
int OVItem::GetOVIntItem() const { Misuse("GetOVIntItem()"); return 0; }
int32_t OVItem::GetOVLongItem() const { Misuse("GetOVLongItem()"); return 0; }
int32_t OVItem::GetLongPrevVal() const { Misuse("GetLongPrevVal()"); return 0; }
int32_t OVItem::GetLongCurVal() const { Misuse("GetLongCurVal()"); return 0; }
const char* OVItem::GetOVStringItem() const { Misuse("GetOVStringItem()"); return nullptr; }
uint32_t OVItem::GetOVStringItemLength() const { Misuse("GetOVStringItemLength()"); return 0; }
const OVTime* OVItem::GetOVTimeItem() const { Misuse("GetOVTimeItem()"); return nullptr; }

// Matches on kind alone; OVStringItem overrides it with the wildcard match.
int OVItem::Like(const OVItem* pattern) const { return SameKind(this, pattern) ? 1 : 0; }

// The base setters store nothing. They trace the rejected value as well, which helps to find the
// caller.
void OVItem::SetDoubleCurVal(double dVal) {
  Misuse("SetDoubleCurVal()");
  trace(TRACE_ERR, "ERR: dVal = %f\n", dVal);
}
void OVItem::SetDoublePrevVal(double dVal) {
  Misuse("SetDoublePrevVal()");
  trace(TRACE_ERR, "ERR: dVal = %f\n", dVal);
}
void OVItem::SetIntCurVal(int iVal) {
  Misuse("SetIntCurVal()");
  trace(TRACE_ERR, "ERR: iVal = %d\n", iVal);
}
void OVItem::SetIntPrevVal(int iVal) {
  Misuse("SetIntPrevVal()");
  trace(TRACE_ERR, "ERR: iVal = %d\n", iVal);
}
void OVItem::SetLongCurVal(int32_t lVal) {
  Misuse("SetLongCurVal()");
  trace(TRACE_ERR, "ERR: lVal = %d\n", lVal);
}
void OVItem::SetLongPrevVal(int32_t lVal) {
  Misuse("SetLongPrevVal()");
  trace(TRACE_ERR, "ERR: lVal = %d\n", lVal);
}
void OVItem::SetOVDateTimeItem(const VKL_DATETIME*) { Misuse("SetOVDateTimeItem()"); }
void OVItem::SetOVDoubleItem(double dVal) {
  Misuse("SetOVDoubleItem()");
  trace(TRACE_ERR, "ERR: dVal = %f\n", dVal);
}
void OVItem::SetOVIntItem(int iVal) {
  Misuse("SetOVIntItem()");
  trace(TRACE_ERR, "ERR: iVal = %d\n", iVal);
}
void OVItem::SetOVLongItem(int32_t lVal) {
  Misuse("SetOVLongItem()");
  trace(TRACE_ERR, "ERR: lVal = %d\n", lVal);
}
void OVItem::SetOVStringItem(const char* sVal) {
  Misuse("SetOVStringItem()");
  // Passing null for %s is undefined, so a readable text takes its place.
  trace(TRACE_ERR, "ERR: sVal = %s\n", sVal != nullptr ? sVal : "(null)");
}
void OVItem::SetOVTimeItem(const OVTime*) { Misuse("SetOVTimeItem()"); }

void OVItem::PrintOn(std::ostream& os) const {
  os << "<Override this for each derived class of OVItem>";
}

// Forwarding to PrintOn lets one operator print each kind through a base reference.
std::ostream& operator<<(std::ostream& os, const OVItem& item) {
  item.PrintOn(os);
  return os;
}

// ---- OVDateTimeItem -------------------------------------------------------

OVDateTimeItem& OVDateTimeItem::operator=(const OVDateTimeItem& other) {
  value_ = other.value_;
  return *this;
}

// Gives -1, 0 or 1, or 2 when pw_cmp fails. The operators test for exactly 0, -1 or 1, so after a
// failure all three give 0. The other item must already be known to be a date-time, since its
// value is used without a null check.
int OVDateTimeItem::Compare(const OVItem* other) const {
  const VKL_DATETIME* b = other->GetOVDateTimeItem();
  PW_CONTEXT* ctx = Base::GetPwContext();
  if (ctx == nullptr) {
    // Before the process set-up the two halves compare directly.
    if (value_.days != b->days) return value_.days < b->days ? -1 : 1;
    // Ticks count only when the days are equal: day 10 tick 5 is before day 10 tick 9, but day 11
    // tick 0 is after both.
    if (value_.ticks != b->ticks) return value_.ticks < b->ticks ? -1 : 1;
    return 0;
  }
  int r = 0;
  if (pw_cmp(ctx, PW_DATETIME_TYPE, &value_, b, &r) != PW_SUCCEED) return 2;
  // Reduces the result to exactly -1, 0 or 1, the values the operators compare with.
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int OVDateTimeItem::operator==(const OVItem* other) const {
  return SameKind(this, other) && Compare(other) == 0 ? 1 : 0;
}
int OVDateTimeItem::operator<(const OVItem* other) const {
  return SameKind(this, other) && Compare(other) == -1 ? 1 : 0;
}
int OVDateTimeItem::operator>(const OVItem* other) const {
  return SameKind(this, other) && Compare(other) == 1 ? 1 : 0;
}
std::unique_ptr<OVItem> OVDateTimeItem::Clone() const { return CloneOf(*this); }

void OVDateTimeItem::Assign(const OVItem* source) {
  // A null source or one of another kind leaves the old value in place; the caller learns of it
  // only from the trace.
  if (!SameKind(this, source)) {
    trace(TRACE_ERR, "ERR: OVDateTimeItem::Assign() passed NULL or another kind\n");
    return;
  }
  value_ = *source->GetOVDateTimeItem();
}

void OVDateTimeItem::SetOVDateTimeItem(const VKL_DATETIME* dtVal) {
  if (dtVal == nullptr) {
    trace(TRACE_ERR, "ERR: OVDateTimeItem::SetOVDateTimeItem() passed NULL pointer\n");
    return;
  }
  std::memcpy(&value_, dtVal, sizeof value_);
}

void OVDateTimeItem::PrintOn(std::ostream& os) const { os << "<This is a DATE OVItem>"; }

// ---- OVDoubleItem ---------------------------------------------------------

OVDoubleItem& OVDoubleItem::operator=(const OVDoubleItem& other) {
  // The sample and the running total travel with the value, so a copied item can continue the same
  // session sum.
  value_ = other.value_;
  curVal_ = other.curVal_;
  prevVal_ = other.prevVal_;
  return *this;
}

// The comparison is exact, with no tolerance, and a NaN on either side makes all three operators
// give 0.
int OVDoubleItem::operator==(const OVItem* other) const {
  return SameKind(this, other) && value_ == other->GetOVDoubleItem() ? 1 : 0;
}
int OVDoubleItem::operator<(const OVItem* other) const {
  return SameKind(this, other) && value_ < other->GetOVDoubleItem() ? 1 : 0;
}
int OVDoubleItem::operator>(const OVItem* other) const {
  return SameKind(this, other) && value_ > other->GetOVDoubleItem() ? 1 : 0;
}
std::unique_ptr<OVItem> OVDoubleItem::Clone() const { return CloneOf(*this); }

void OVDoubleItem::Assign(const OVItem* source) {
  // This check is what makes the downcast below valid. The cast also selects OVDoubleItem's own
  // operator=, which copies the fields, where the base one would call Assign again.
  if (!SameKind(this, source)) {
    trace(TRACE_ERR, "ERR: OVDoubleItem::Assign() passed NULL or another kind\n");
    return;
  }
  *this = *static_cast<const OVDoubleItem*>(source);
}

// Replaces the count with a rate and keeps the count in curVal_: 30 over an interval of 10 leaves
// value_ 3 and curVal_ 30. prevVal_ is untouched. A second call without a new value would divide
// the rate again.
int OVDoubleItem::DoAveCountPerSample(double rateInterval) {
  curVal_ = value_;
  if (rateInterval != 0) {
    value_ = curVal_ / rateInterval;
  } else {
    // A zero interval gives the value 0 and a warning, and still returns 0, so callers see no
    // failure.
    trace(TRACE_WRN, "WRN: rateInterval = 0\n");
    value_ = 0;
  }
  return 0;
}

// Averages over the whole session: with prevVal_ 100, value_ 20 and an interval of 60, prevVal_
// becomes 120 and value_ 2. The total is kept undivided in prevVal_, so the next sample adds to
// the sum and not to an average.
int OVDoubleItem::DoAveCountPerSession(double averageInterval) {
  curVal_ = value_;
  prevVal_ += curVal_;
  if (averageInterval != 0) {
    // The total has already grown by this point, so a zero interval loses only this result and not
    // the sample.
    value_ = prevVal_ / averageInterval;
  } else {
    trace(TRACE_WRN, "WRN: averageInterval = 0\n");
    value_ = 0;
  }
  return 0;
}

// Works as the int and long sums do, but without limits or saturation, so it never returns 35.
int OVDoubleItem::DoValuePerSession() {
  curVal_ = value_;
  prevVal_ += curVal_;
  value_ = prevVal_;
  return 0;
}

void OVDoubleItem::PrintOn(std::ostream& os) const { os << value_; }

// ---- OVIntItem ------------------------------------------------------------

OVIntItem& OVIntItem::operator=(const OVIntItem& other) {
  // Copies the total along with the value, as for the double kind; Assign relies on this after its
  // kind check.
  value_ = other.value_;
  curVal_ = other.curVal_;
  prevVal_ = other.prevVal_;
  return *this;
}

int OVIntItem::operator==(const OVItem* other) const {
  return SameKind(this, other) && value_ == other->GetOVIntItem() ? 1 : 0;
}
int OVIntItem::operator<(const OVItem* other) const {
  return SameKind(this, other) && value_ < other->GetOVIntItem() ? 1 : 0;
}
int OVIntItem::operator>(const OVItem* other) const {
  return SameKind(this, other) && value_ > other->GetOVIntItem() ? 1 : 0;
}
std::unique_ptr<OVItem> OVIntItem::Clone() const { return CloneOf(*this); }

void OVIntItem::Assign(const OVItem* source) {
  if (!SameKind(this, source)) {
    trace(TRACE_ERR, "ERR: OVIntItem::Assign() passed NULL or another kind\n");
    return;
  }
  *this = *static_cast<const OVIntItem*>(source);
}

// May return 35, in which case the item still holds a usable, saturated total.
int OVIntItem::DoValuePerSession() { return AddToSession(value_, curVal_, prevVal_); }

void OVIntItem::PrintOn(std::ostream& os) const { os << value_; }

// ---- OVLongItem -----------------------------------------------------------

OVLongItem& OVLongItem::operator=(const OVLongItem& other) {
  // A field added to this class must be copied here too, because Assign also ends in this
  // operator.
  value_ = other.value_;
  curVal_ = other.curVal_;
  prevVal_ = other.prevVal_;
  return *this;
}

int OVLongItem::operator==(const OVItem* other) const {
  return SameKind(this, other) && value_ == other->GetOVLongItem() ? 1 : 0;
}
int OVLongItem::operator<(const OVItem* other) const {
  return SameKind(this, other) && value_ < other->GetOVLongItem() ? 1 : 0;
}
int OVLongItem::operator>(const OVItem* other) const {
  return SameKind(this, other) && value_ > other->GetOVLongItem() ? 1 : 0;
}
std::unique_ptr<OVItem> OVLongItem::Clone() const { return CloneOf(*this); }

void OVLongItem::Assign(const OVItem* source) {
  if (!SameKind(this, source)) {
    trace(TRACE_ERR, "ERR: OVLongItem::Assign() passed NULL or another kind\n");
    return;
  }
  *this = *static_cast<const OVLongItem*>(source);
}

int OVLongItem::DoValuePerSession() { return AddToSession(value_, curVal_, prevVal_); }

void OVLongItem::PrintOn(std::ostream& os) const { os << value_; }

// ---- OVStringItem ---------------------------------------------------------

OVStringItem::OVStringItem(const char* value, Error* error) : OVItem(OV_ITEM_STRING, error) {
  // A null value is traced and leaves the text at its default.
  SetOVStringItem(value);
}

OVStringItem& OVStringItem::operator=(const OVStringItem& other) {
  // Copying through SetOVStringItem means that running out of memory is traced instead of thrown.
  if (this != &other) SetOVStringItem(other.value_.c_str());
  return *this;
}

// Uses the same result codes as the date-time comparison, with 2 for a failed library call.
// Without a context the text is compared byte by byte, so the order may differ from the one
// pw_strcmp gives later.
int OVStringItem::Compare(const OVItem* other) const {
  const char* b = other->GetOVStringItem();
  PW_CONTEXT* ctx = Base::GetPwContext();
  int r = 0;
  if (ctx == nullptr) {
    r = std::strcmp(value_.c_str(), b);
  } else if (pw_strcmp(ctx, nullptr, PW_COMPARE, value_.c_str(), PW_NULLTERM, b, PW_NULLTERM,
                       &r) != PW_SUCCEED) {
    return 2;
  }
  // strcmp promises only the sign of its result, while the operators need exactly -1 or 1.
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int OVStringItem::operator==(const OVItem* other) const {
  return SameKind(this, other) && Compare(other) == 0 ? 1 : 0;
}
int OVStringItem::operator<(const OVItem* other) const {
  return SameKind(this, other) && Compare(other) == -1 ? 1 : 0;
}
int OVStringItem::operator>(const OVItem* other) const {
  return SameKind(this, other) && Compare(other) == 1 ? 1 : 0;
}
std::unique_ptr<OVItem> OVStringItem::Clone() const { return CloneOf(*this); }

void OVStringItem::Assign(const OVItem* source) {
  if (!SameKind(this, source)) {
    trace(TRACE_ERR, "ERR: OVStringItem::Assign() passed NULL or another kind\n");
    return;
  }
  if (source != this) SetOVStringItem(source->GetOVStringItem());
}

// Only the first '%' is a wildcard; a later one belongs to the suffix and must match literally.
// "ab%yz" splits into "ab" and "yz" and matches "abxyz", while "%" alone matches any text. The
// match is by bytes and does not use the library's comparison as Compare does.
int OVStringItem::Like(const OVItem* pattern) const {
  if (!SameKind(this, pattern)) return 0;
  const std::string_view t(value_);
  const std::string_view p(pattern->GetOVStringItem(), pattern->GetOVStringItemLength());
  const size_t i = p.find('%');
  if (i == std::string_view::npos) return t == p ? 1 : 0;
  const std::string_view prefix = p.substr(0, i);
  const std::string_view suffix = p.substr(i + 1);
  // Keeps prefix and suffix from sharing characters: "aba" against "ab%ba" has 3 characters where
  // 4 are needed, although it both starts with "ab" and ends with "ba".
  if (t.size() < prefix.size() + suffix.size()) return 0;
  return t.starts_with(prefix) && t.ends_with(suffix) ? 1 : 0;
}

void OVStringItem::SetOVStringItem(const char* sVal) {
  // The earlier text is kept on null, so null cannot be used to clear an item.
  if (sVal == nullptr) {
    trace(TRACE_ERR, "ERR: OVStringItem::SetOVStringItem() passed NULL pointer\n");
    return;
  }
  try {
    // If this assignment throws, the string keeps its earlier text, so the item stays usable and
    // the failure shows only in the trace.
    value_ = sVal;
  } catch (const std::bad_alloc&) {
    trace(TRACE_ERR, "ERR: OVStringItem::SetOVStringItem() out of memory\n");
  }
}

void OVStringItem::PrintOn(std::ostream& os) const { os << value_; }

// ---- OVTimeItem -----------------------------------------------------------

namespace {
// Drops fractions of a second, so two times taken within the same second can compare equal.
OVTime Now() {
  return std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now());
}
}  // namespace

// A new time item starts at the moment of its creation, not at a zero time.
OVTimeItem::OVTimeItem() : OVItem(OV_ITEM_TIME, nullptr), value_(Now()) {}
OVTimeItem::OVTimeItem(Error* error) : OVItem(OV_ITEM_TIME, error), value_(Now()) {}

OVTimeItem& OVTimeItem::operator=(const OVTimeItem& other) {
  value_ = other.value_;
  return *this;
}

int OVTimeItem::operator==(const OVItem* other) const {
  return SameKind(this, other) && value_ == *other->GetOVTimeItem() ? 1 : 0;
}
int OVTimeItem::operator<(const OVItem* other) const {
  return SameKind(this, other) && value_ < *other->GetOVTimeItem() ? 1 : 0;
}
int OVTimeItem::operator>(const OVItem* other) const {
  return SameKind(this, other) && value_ > *other->GetOVTimeItem() ? 1 : 0;
}
std::unique_ptr<OVItem> OVTimeItem::Clone() const { return CloneOf(*this); }

void OVTimeItem::Assign(const OVItem* source) {
  // The check guards the dereference below, since a getter of another kind may return null.
  if (!SameKind(this, source)) {
    trace(TRACE_ERR, "ERR: OVTimeItem::Assign() passed NULL or another kind\n");
    return;
  }
  value_ = *source->GetOVTimeItem();
}

void OVTimeItem::SetOVTimeItem(const OVTime* timeVal) {
  if (timeVal == nullptr) {
    trace(TRACE_ERR, "ERR: OVTimeItem::SetOVTimeItem() passed NULL pointer\n");
    return;
  }
  value_ = *timeVal;
}

void OVTimeItem::PrintOn(std::ostream& os) const {
  // Universal time, so that the text does not depend on the machine.
  const std::time_t t = std::chrono::system_clock::to_time_t(value_);
  std::tm tm{};
  // The _r form fills the local tm instead of a shared static one, so threads can print at the
  // same time.
  gmtime_r(&t, &tm);
  // The format needs 19 characters and a terminator for a four-digit year, so 32 leaves room.
  char buf[32];
  std::strftime(buf, sizeof buf, "%m/%d/%Y %H:%M:%S", &tm);
  os << buf;
}

// ---- factory --------------------------------------------------------------

std::unique_ptr<OVItem> MakeOVItem(int kind, Error* error) {
  // Stays null for an unknown kind and when the allocation fails, so callers cannot tell the two
  // apart. The caller owns the result. A new kind must be added to this switch, to OVItemSize, to
  // the alignment check and to MakeOVItemAt.
  OVItem* item = nullptr;
  switch (kind) {
    case OV_ITEM_DATETIME: item = new (std::nothrow) OVDateTimeItem(error); break;
    case OV_ITEM_DOUBLE: item = new (std::nothrow) OVDoubleItem(error); break;
    case OV_ITEM_INT: item = new (std::nothrow) OVIntItem(error); break;
    case OV_ITEM_LONG: item = new (std::nothrow) OVLongItem(error); break;
    case OV_ITEM_STRING: item = new (std::nothrow) OVStringItem(error); break;
    case OV_ITEM_TIME: item = new (std::nothrow) OVTimeItem(error); break;
    default: break;
  }
  return std::unique_ptr<OVItem>(item);
}

// Tells a caller how many bytes MakeOVItemAt needs for a kind; 0 means there is no such kind.
std::size_t OVItemSize(int kind) {
  switch (kind) {
    case OV_ITEM_DATETIME: return sizeof(OVDateTimeItem);
    case OV_ITEM_DOUBLE: return sizeof(OVDoubleItem);
    case OV_ITEM_INT: return sizeof(OVIntItem);
    case OV_ITEM_LONG: return sizeof(OVLongItem);
    case OV_ITEM_STRING: return sizeof(OVStringItem);
    case OV_ITEM_TIME: return sizeof(OVTimeItem);
    default: return 0;
  }
}

// Guarantees that storage aligned to kOVItemAlign suits each of the six kinds, so callers need not
// know which one they will build.
static_assert(alignof(OVDateTimeItem) <= kOVItemAlign && alignof(OVDoubleItem) <= kOVItemAlign &&
              alignof(OVIntItem) <= kOVItemAlign && alignof(OVLongItem) <= kOVItemAlign &&
              alignof(OVStringItem) <= kOVItemAlign && alignof(OVTimeItem) <= kOVItemAlign);

// Builds the item in the caller's storage, which must hold at least OVItemSize(kind) bytes aligned
// to kOVItemAlign. No memory is allocated for the object itself, so it must be ended by a
// destructor call and not by delete, before the storage is released or reused. An unknown kind
// gives null and leaves the storage untouched.
OVItem* MakeOVItemAt(int kind, void* place, Error* error) {
  if (place == nullptr) return nullptr;
  switch (kind) {
    case OV_ITEM_DATETIME: return new (place) OVDateTimeItem(error);
    case OV_ITEM_DOUBLE: return new (place) OVDoubleItem(error);
    case OV_ITEM_INT: return new (place) OVIntItem(error);
    case OV_ITEM_LONG: return new (place) OVLongItem(error);
    case OV_ITEM_STRING: return new (place) OVStringItem(error);
    case OV_ITEM_TIME: return new (place) OVTimeItem(error);
    default: return nullptr;
  }
}
