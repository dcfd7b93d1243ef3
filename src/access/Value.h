// Value: one typed cell of a fetched row, in the kinds the access layer
// distinguishes (integer, float, text, date-time, null).
#ifndef VKL_ACCESS_VALUE_H
#define VKL_ACCESS_VALUE_H

#include <array>
#include <cstdint>
#include <string>

// Value type codes; 0 in a header means a datatype the layer cannot read.
inline constexpr int VALUE_T_NONE = 0;
inline constexpr int VALUE_T_LONG = 1;
inline constexpr int VALUE_T_DOUBLE = 2;
inline constexpr int VALUE_T_STRING = 3;
inline constexpr int VALUE_T_DATETIME = 4;
inline constexpr int VALUE_T_NULL = 6;

using DateTimeBytes = std::array<uint8_t, 8>;

// Each kind answers only its own accessor; the others are programming
// errors, traced and answered with an empty value.
class Value {
 public:
  virtual ~Value() = default;
  virtual int getType() const = 0;
  virtual int32_t getLong() const;
  virtual double getDouble() const;
  virtual std::string getString() const;  // a copy
  virtual DateTimeBytes getDateTime() const;
};

class LongValue : public Value {
 public:
  explicit LongValue(int32_t v) : v_(v) {}
  int getType() const override { return VALUE_T_LONG; }
  int32_t getLong() const override { return v_; }

 private:
  int32_t v_;
};

class DoubleValue : public Value {
 public:
  explicit DoubleValue(double v) : v_(v) {}
  int getType() const override { return VALUE_T_DOUBLE; }
  double getDouble() const override { return v_; }

 private:
  double v_;
};

class StringValue : public Value {
 public:
  explicit StringValue(std::string v) : v_(std::move(v)) {}
  int getType() const override { return VALUE_T_STRING; }
  std::string getString() const override { return v_; }

 private:
  std::string v_;
};

// The server's 8-byte date-time, kept raw.
class DateTimeValue : public Value {
 public:
  explicit DateTimeValue(const DateTimeBytes &v) : v_(v) {}
  int getType() const override { return VALUE_T_DATETIME; }
  DateTimeBytes getDateTime() const override { return v_; }

 private:
  DateTimeBytes v_;
};

class NullValue : public Value {
 public:
  int getType() const override { return VALUE_T_NULL; }
};

#endif  // VKL_ACCESS_VALUE_H
