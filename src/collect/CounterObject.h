// CounterObject: one Velkor Server counter as the library samples it (its
// ids, the last two values and their difference, and a running session total
// that the counter tables keep), and the typed result cells CalcObject,
// DoubleCalcObject and LongCalcObject that the counter tables write the
// statistics they derive into.
#pragma once

#include <cstdint>

#include "src/core/Base.h"

class VKLTable;

// Counters are cumulative 32-bit values that the server lets wrap. Every
// difference and sum of them is formed modulo 2^32, so a counter that passes
// 2^31 gives its true increase and no signed arithmetic overflows.
inline int32_t CounterAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t CounterSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t CounterMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
// A double brought back into 32 bits: truncated toward zero after clamping
// to the int32 range; NaN gives 0.
int32_t ClampToLong(double value);

class CounterObject : public Base {
 public:
  CounterObject() = default;

  // Takes one new sample. The first sample a counter ever gets only sets
  // its current value (delta 0); every later one moves current to previous.
  void SetValue(int32_t value);
  // Finds this counter's row (group id, counter id, value by position) in a
  // "vkr_get_counter" result and takes its value; 0, or 1 (reported, the
  // cell unchanged) when the result has no such row.
  int Update(VKLTable* result);

  int32_t GetGroupId() const { return groupId_; }
  int32_t GetCounterId() const { return counterId_; }
  int32_t GetDelta() const { return delta_; }
  int32_t GetCurrent() const { return current_; }
  int32_t GetPrevious() const { return previous_; }
  int32_t GetSessionTotal() const { return sessionTotal_; }
  bool IsSampled() const { return sampled_; }
  void SetGroupId(int32_t id) { groupId_ = id; }
  void SetCounterId(int32_t id) { counterId_ = id; }
  void SetSessionTotal(int32_t total) { sessionTotal_ = total; }

 private:
  int32_t groupId_ = 0;
  int32_t counterId_ = 0;
  int32_t delta_ = 0;
  int32_t current_ = 0;
  int32_t previous_ = 0;
  int32_t sessionTotal_ = 0;
  // Whether a sample has been taken; a counter may well read 0.
  bool sampled_ = false;
};

// A typed result cell. The base kind holds nothing; asking a cell of one
// kind for the other kind's value gives 0 (traced), there is no conversion.
class CalcObject : public Base {
 public:
  static constexpr int kTypeBase = 0;
  static constexpr int kTypeDouble = 1;
  static constexpr int kTypeLong = 2;

  CalcObject() = default;
  virtual ~CalcObject() = default;
  CalcObject(const CalcObject&) = delete;
  CalcObject& operator=(const CalcObject&) = delete;

  int GetType() const { return type_; }
  virtual double GetDoubleValue() const;
  virtual int32_t GetLongValue() const;
  virtual void SetDoubleValue(double value);
  virtual void SetLongValue(int32_t value);
  virtual void Nothing() {}

 protected:
  explicit CalcObject(int type) : type_(type) {}

 private:
  int type_ = kTypeBase;
};

class DoubleCalcObject : public CalcObject {
 public:
  DoubleCalcObject() : CalcObject(kTypeDouble) {}
  double GetDoubleValue() const override { return myDouble_; }
  void SetDoubleValue(double value) override { myDouble_ = value; }

 private:
  double myDouble_ = 0.0;
};

class LongCalcObject : public CalcObject {
 public:
  LongCalcObject() : CalcObject(kTypeLong) {}
  int32_t GetLongValue() const override { return myLong_; }
  void SetLongValue(int32_t value) override { myLong_ = value; }

 private:
  int32_t myLong_ = 0;
};
