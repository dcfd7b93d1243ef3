// OVItem and its six kinds: one typed value (a table cell, a data item's
// value, a filter value, an alarm threshold, a counter) with comparison,
// pattern match and the per-sample and per-session arithmetic. Callers read
// the type code first and use the operations of that kind; the others are
// the base versions, which trace the misuse and return a neutral value.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "src/core/Base.h"
#include "vkl.h"

// Item type codes.
inline constexpr int OV_ITEM_NONE = 0;
inline constexpr int OV_ITEM_DATETIME = 1;
inline constexpr int OV_ITEM_DOUBLE = 2;
inline constexpr int OV_ITEM_INT = 3;
inline constexpr int OV_ITEM_LONG = 4;
inline constexpr int OV_ITEM_STRING = 5;
inline constexpr int OV_ITEM_TIME = 6;

// The instant an OVTimeItem holds: whole seconds of the system clock.
using OVTime = std::chrono::sys_seconds;

// Rounds to a 32-bit long: add 0.5, truncate toward zero; clamped to the
// int32 range, NaN gives 0.
int32_t RoundToLong(double value);

class OVItem : public Base {
 public:
  OVItem() = default;
  explicit OVItem(Error* error) : Base(error) {}
  // Copies the type code; the reporter is not copied.
  OVItem(const OVItem& other) : Base(), itemType_(other.itemType_) {}
  OVItem& operator=(const OVItem& other);
  virtual ~OVItem() = default;

  int GetItemTypeVal() const { return itemType_; }

  // Comparisons take the other item by pointer and give 1 or 0; an item of
  // another kind, or null, gives 0 without being read.
  virtual int operator==(const OVItem* other) const;
  virtual int operator<(const OVItem* other) const;
  virtual int operator>(const OVItem* other) const;
  // A new item of the same kind with the same value fields and no reporter.
  virtual std::unique_ptr<OVItem> Clone() const;
  // The index-th element of an array of this kind that begins at this item.
  virtual OVItem* ArrayElementPtr(uint32_t index);
  // Copies the value fields of an item of the same kind; a null source or
  // one of another kind is traced and ignored.
  virtual void Assign(const OVItem* source);

  virtual int DoAveCountPerSample(double rateInterval);
  virtual int DoAveCountPerSession(double averageInterval);
  virtual int DoValuePerSession();

  virtual const VKL_DATETIME* GetOVDateTimeItem() const;
  virtual double GetOVDoubleItem() const;
  virtual double GetDoublePrevVal() const;
  virtual double GetDoubleCurVal() const;
  virtual int GetOVIntItem() const;
  virtual int32_t GetOVLongItem() const;
  virtual int32_t GetLongPrevVal() const;
  virtual int32_t GetLongCurVal() const;
  virtual const char* GetOVStringItem() const;
  virtual uint32_t GetOVStringItemLength() const;
  virtual const OVTime* GetOVTimeItem() const;

  // String items match a pattern with one "%" wildcard; every other kind
  // gives the same as operator==.
  virtual int Like(const OVItem* pattern) const;

  virtual void SetDoubleCurVal(double dVal);
  virtual void SetDoublePrevVal(double dVal);
  virtual void SetIntCurVal(int iVal);
  virtual void SetIntPrevVal(int iVal);
  virtual void SetLongCurVal(int32_t lVal);
  virtual void SetLongPrevVal(int32_t lVal);
  virtual void SetOVDateTimeItem(const VKL_DATETIME* dtVal);
  virtual void SetOVDoubleItem(double dVal);
  virtual void SetOVIntItem(int iVal);
  virtual void SetOVLongItem(int32_t lVal);
  virtual void SetOVStringItem(const char* sVal);
  virtual void SetOVTimeItem(const OVTime* timeVal);

  virtual void PrintOn(std::ostream& os) const;

 protected:
  explicit OVItem(int itemType, Error* error) : Base(error), itemType_(itemType) {}
  // For the kinds' copy constructors: the type code, no reporter.
  struct CopyTag {};
  OVItem(CopyTag, int itemType) : itemType_(itemType) {}

 private:
  int itemType_ = OV_ITEM_NONE;
};

std::ostream& operator<<(std::ostream& os, const OVItem& item);

class OVDateTimeItem : public OVItem {
 public:
  // Made without a value, the date-time is zero (1900-01-01 00:00).
  OVDateTimeItem() : OVItem(OV_ITEM_DATETIME, nullptr) {}
  explicit OVDateTimeItem(Error* error) : OVItem(OV_ITEM_DATETIME, error) {}
  OVDateTimeItem(const VKL_DATETIME& value, Error* error)
      : OVItem(OV_ITEM_DATETIME, error), value_(value) {}
  OVDateTimeItem(const OVDateTimeItem& other)
      : OVItem(CopyTag{}, OV_ITEM_DATETIME), value_(other.value_) {}
  OVDateTimeItem& operator=(const OVDateTimeItem& other);

  int operator==(const OVItem* other) const override;
  int operator<(const OVItem* other) const override;
  int operator>(const OVItem* other) const override;
  std::unique_ptr<OVItem> Clone() const override;
  OVItem* ArrayElementPtr(uint32_t index) override { return this + index; }
  void Assign(const OVItem* source) override;
  const VKL_DATETIME* GetOVDateTimeItem() const override { return &value_; }
  int Like(const OVItem* pattern) const override { return *this == pattern; }
  void SetOVDateTimeItem(const VKL_DATETIME* dtVal) override;
  void PrintOn(std::ostream& os) const override;

 private:
  // -1, 0 or 1 as this is earlier than, equal to or later than other;
  // 2 when the common-services layer could not compare them.
  int Compare(const OVItem* other) const;
  VKL_DATETIME value_{0, 0};
};

class OVDoubleItem : public OVItem {
 public:
  OVDoubleItem() : OVItem(OV_ITEM_DOUBLE, nullptr) {}
  explicit OVDoubleItem(Error* error) : OVItem(OV_ITEM_DOUBLE, error) {}
  OVDoubleItem(double value, Error* error) : OVItem(OV_ITEM_DOUBLE, error), value_(value) {}
  OVDoubleItem(const OVDoubleItem& other)
      : OVItem(CopyTag{}, OV_ITEM_DOUBLE),
        value_(other.value_), curVal_(other.curVal_), prevVal_(other.prevVal_) {}
  OVDoubleItem& operator=(const OVDoubleItem& other);

  int operator==(const OVItem* other) const override;
  int operator<(const OVItem* other) const override;
  int operator>(const OVItem* other) const override;
  std::unique_ptr<OVItem> Clone() const override;
  OVItem* ArrayElementPtr(uint32_t index) override { return this + index; }
  void Assign(const OVItem* source) override;
  int DoAveCountPerSample(double rateInterval) override;
  int DoAveCountPerSession(double averageInterval) override;
  int DoValuePerSession() override;
  double GetOVDoubleItem() const override { return value_; }
  double GetDoublePrevVal() const override { return prevVal_; }
  double GetDoubleCurVal() const override { return curVal_; }
  int32_t GetOVLongItem() const override { return RoundToLong(value_); }
  int32_t GetLongPrevVal() const override { return RoundToLong(prevVal_); }
  int Like(const OVItem* pattern) const override { return *this == pattern; }
  void SetDoubleCurVal(double dVal) override { curVal_ = dVal; }
  void SetDoublePrevVal(double dVal) override { prevVal_ = dVal; }
  void SetOVDoubleItem(double dVal) override { value_ = dVal; }
  void PrintOn(std::ostream& os) const override;

 private:
  double value_ = 0;
  double curVal_ = 0;
  double prevVal_ = 0;
};

class OVIntItem : public OVItem {
 public:
  OVIntItem() : OVItem(OV_ITEM_INT, nullptr) {}
  explicit OVIntItem(Error* error) : OVItem(OV_ITEM_INT, error) {}
  OVIntItem(int value, Error* error) : OVItem(OV_ITEM_INT, error), value_(value) {}
  OVIntItem(const OVIntItem& other)
      : OVItem(CopyTag{}, OV_ITEM_INT),
        value_(other.value_), curVal_(other.curVal_), prevVal_(other.prevVal_) {}
  OVIntItem& operator=(const OVIntItem& other);

  int operator==(const OVItem* other) const override;
  int operator<(const OVItem* other) const override;
  int operator>(const OVItem* other) const override;
  std::unique_ptr<OVItem> Clone() const override;
  OVItem* ArrayElementPtr(uint32_t index) override { return this + index; }
  void Assign(const OVItem* source) override;
  // Adds the value to the session sum; 35 when the sum leaves the int32
  // range (the fields then saturate), else 0.
  int DoValuePerSession() override;
  int GetOVIntItem() const override { return value_; }
  int Like(const OVItem* pattern) const override { return *this == pattern; }
  void SetIntCurVal(int iVal) override { curVal_ = iVal; }
  void SetIntPrevVal(int iVal) override { prevVal_ = iVal; }
  void SetOVIntItem(int iVal) override { value_ = iVal; }
  void PrintOn(std::ostream& os) const override;

 private:
  int32_t value_ = 0;
  int32_t curVal_ = 0;
  int32_t prevVal_ = 0;
};

class OVLongItem : public OVItem {
 public:
  OVLongItem() : OVItem(OV_ITEM_LONG, nullptr) {}
  explicit OVLongItem(Error* error) : OVItem(OV_ITEM_LONG, error) {}
  OVLongItem(int32_t value, Error* error) : OVItem(OV_ITEM_LONG, error), value_(value) {}
  OVLongItem(const OVLongItem& other)
      : OVItem(CopyTag{}, OV_ITEM_LONG),
        value_(other.value_), curVal_(other.curVal_), prevVal_(other.prevVal_) {}
  OVLongItem& operator=(const OVLongItem& other);

  int operator==(const OVItem* other) const override;
  int operator<(const OVItem* other) const override;
  int operator>(const OVItem* other) const override;
  std::unique_ptr<OVItem> Clone() const override;
  OVItem* ArrayElementPtr(uint32_t index) override { return this + index; }
  void Assign(const OVItem* source) override;
  // As OVIntItem::DoValuePerSession.
  int DoValuePerSession() override;
  double GetOVDoubleItem() const override { return value_; }
  double GetDoublePrevVal() const override { return prevVal_; }
  int32_t GetOVLongItem() const override { return value_; }
  int32_t GetLongPrevVal() const override { return prevVal_; }
  int32_t GetLongCurVal() const override { return curVal_; }
  int Like(const OVItem* pattern) const override { return *this == pattern; }
  void SetLongCurVal(int32_t lVal) override { curVal_ = lVal; }
  void SetLongPrevVal(int32_t lVal) override { prevVal_ = lVal; }
  void SetOVLongItem(int32_t lVal) override { value_ = lVal; }
  void PrintOn(std::ostream& os) const override;

 private:
  int32_t value_ = 0;
  int32_t curVal_ = 0;
  int32_t prevVal_ = 0;
};

class OVStringItem : public OVItem {
 public:
  OVStringItem() : OVItem(OV_ITEM_STRING, nullptr) {}
  explicit OVStringItem(Error* error) : OVItem(OV_ITEM_STRING, error) {}
  // Copies the text; null gives the empty text.
  OVStringItem(const char* value, Error* error);
  OVStringItem(const OVStringItem& other)
      : OVItem(CopyTag{}, OV_ITEM_STRING), value_(other.value_) {}
  OVStringItem& operator=(const OVStringItem& other);

  int operator==(const OVItem* other) const override;
  int operator<(const OVItem* other) const override;
  int operator>(const OVItem* other) const override;
  std::unique_ptr<OVItem> Clone() const override;
  OVItem* ArrayElementPtr(uint32_t index) override { return this + index; }
  void Assign(const OVItem* source) override;
  // The text, valid while the item lives and is not changed.
  const char* GetOVStringItem() const override { return value_.c_str(); }
  uint32_t GetOVStringItemLength() const override {
    return static_cast<uint32_t>(value_.size());
  }
  int Like(const OVItem* pattern) const override;
  // Copies the text; null is traced and ignored.
  void SetOVStringItem(const char* sVal) override;
  void PrintOn(std::ostream& os) const override;

 private:
  int Compare(const OVItem* other) const;  // as OVDateTimeItem::Compare
  std::string value_;
};

class OVTimeItem : public OVItem {
 public:
  // Made without a value, the instant is the present time.
  OVTimeItem();
  explicit OVTimeItem(Error* error);
  OVTimeItem(const OVTime& value, Error* error) : OVItem(OV_ITEM_TIME, error), value_(value) {}
  OVTimeItem(const OVTimeItem& other) : OVItem(CopyTag{}, OV_ITEM_TIME), value_(other.value_) {}
  OVTimeItem& operator=(const OVTimeItem& other);

  int operator==(const OVItem* other) const override;
  int operator<(const OVItem* other) const override;
  int operator>(const OVItem* other) const override;
  std::unique_ptr<OVItem> Clone() const override;
  OVItem* ArrayElementPtr(uint32_t index) override { return this + index; }
  void Assign(const OVItem* source) override;
  const OVTime* GetOVTimeItem() const override { return &value_; }
  int Like(const OVItem* pattern) const override { return *this == pattern; }
  void SetOVTimeItem(const OVTime* timeVal) override;
  void PrintOn(std::ostream& os) const override;

 private:
  OVTime value_;
};

// Makes a default item of a kind (1 .. 6) with the given reporter; null for
// any other kind or when it cannot be allocated.
std::unique_ptr<OVItem> MakeOVItem(int kind, Error* error);

// For making many items in one block of storage: the bytes an item of a
// kind (1 .. 6) takes, 0 for any other kind; every kind fits an alignment of
// kOVItemAlign.
std::size_t OVItemSize(int kind);
inline constexpr std::size_t kOVItemAlign = alignof(std::max_align_t);
// Makes a default item of a kind in place, in OVItemSize(kind) bytes at an
// address aligned to kOVItemAlign; null (nothing made) for any other kind.
// The item is ended with its destructor, never deleted.
OVItem* MakeOVItemAt(int kind, void* place, Error* error);
