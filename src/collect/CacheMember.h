// CacheMember: one entry of the catalog's device or engine list, an id with
// its name (a device's number and name; an engine's number and
// "engine_<number>").
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "src/core/Base.h"

class CacheMember : public Base {
 public:
  CacheMember(int32_t id, std::string name) : id_(id), name_(std::move(name)) {}
  virtual ~CacheMember() = default;
  CacheMember(const CacheMember&) = delete;
  CacheMember& operator=(const CacheMember&) = delete;

  int32_t GetId() const { return id_; }
  const std::string& GetName() const { return name_; }

 private:
  int32_t id_;
  std::string name_;
};
