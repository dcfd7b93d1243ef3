// Counters: a live client's counter set. It holds the counter pools suited
// to the monitored server's version, asks the Velkor Server once for the
// ids of its counter groups and counters, and is then driven by the client:
// enabled by view creation, fed every "vkr_get_counter" sample, calculated,
// and read by the view tables. One subclass per range of server versions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/collect/CounterMapping.h"
#include "src/collect/CounterPool.h"
#include "src/core/Base.h"

class Cache;
class DataItem;
class ServerControl;
class VKLTable;

// Function id of the counter set's location reports.
inline constexpr int FID_COUNTERS_LOCATION = 94;

// What the counter set takes from a loaded catalog cache: its version code
// and the ids of its data caches (the CACHE_ID of each row of its data-cache
// table), devices and engines.
CounterInstances CounterInstancesOf(Cache* cache);

class Counters : public Base {
 public:
  virtual ~Counters();
  Counters(const Counters&) = delete;
  Counters& operator=(const Counters&) = delete;

  // Computes every pool's enabled tables; 0, or 1 at the first pool that
  // fails (the later ones are not calculated).
  virtual int CalculateTables();
  // Fills the data item (by its name and level) from the first pool that
  // serves the pair; 0, or 1 (reported).
  virtual int FillDataItemWithValues(DataItem* item);
  // Names every member, asks the Velkor Server for its counter layout and
  // maps the names to ids; 0 or 1.
  virtual int Initialize(ServerControl* control);
  virtual int IsUnknownName(int32_t dataItemName);
  virtual int IsUnknownDataItem(DataItem* item);
  // One sample into every enabled member; 0, or 1 at the first pool whose
  // counters the result lacks.
  virtual int UpdateFromResult(VKLTable* result);
  // The sample a new view takes: only into the members enabled since their
  // last sample, so the members other views use keep the increments they
  // have gathered since the last refresh. 0 or 1.
  virtual int UpdateNewFromResult(VKLTable* result);
  // Enables every member serving the name; 1 (not reported) when no pool
  // serves it.
  virtual int Enable(int32_t dataItemName);
  // Called once after a successful Initialize.
  virtual void Initialized() {}

  // Reads the groups ("vkr_show counter") and each group's counters
  // ("vkr_show counter,<group>") and builds the mapping; 0 or 1.
  int GetLocationDataFromServer(ServerControl* control);

  int32_t GetVersionCode() const { return versionCode_; }
  const CounterMapping* GetMapping() const { return mapping_.get(); }
  const std::vector<CounterPool*>& GetPools() const { return pools_; }

  // The set of the server version code (2, 4, 6, 8 or 10); null for any
  // other code or when it cannot be allocated.
  static std::unique_ptr<Counters> Make(const CounterInstances& instances, Error* error);

 protected:
  Counters(const CounterInstances& instances, Error* error);
  // The pools, in the order every operation walks them; the subclasses own
  // them.
  std::vector<CounterPool*> pools_;

 private:
  // One "vkr_show counter" command's first result table as (name, id) rows;
  // 0 or 1.
  int ReadNameIds(ServerControl* control, const std::string& command,
                  std::vector<std::pair<std::string, int32_t>>* rows);

  int32_t versionCode_;
  std::unique_ptr<CounterMapping> mapping_;
};

class Counters_4_9_2 : public Counters {
 public:
  Counters_4_9_2(const CounterInstances& instances, Error* error);
  ~Counters_4_9_2() override;

 private:
  CounterPool_4_9_2_Plus pool_4_9_2_Plus_;
  CounterPool_10_0_1_Minus pool_10_0_1_Minus_;
};

class Counters_10_0_1 : public Counters {
 public:
  Counters_10_0_1(const CounterInstances& instances, Error* error);
  ~Counters_10_0_1() override;

 private:
  CounterPool_4_9_2_Plus pool_4_9_2_Plus_;
  CounterPool_10_0_1_Minus pool_10_0_1_Minus_;
  CounterPool_10_0_1 pool_10_0_1_;
  CounterPool_10_0_1_Plus pool_10_0_1_Plus_;
};

class Counters_11_0 : public Counters {
 public:
  Counters_11_0(const CounterInstances& instances, Error* error);
  ~Counters_11_0() override;

 private:
  CounterPool_4_9_2_Plus pool_4_9_2_Plus_;
  CounterPool_10_0_1_Plus pool_10_0_1_Plus_;
  CounterPool_11_0_Plus pool_11_0_Plus_;
};

class Counters_11_1 : public Counters {
 public:
  Counters_11_1(const CounterInstances& instances, Error* error);
  ~Counters_11_1() override;

 private:
  CounterPool_4_9_2_Plus pool_4_9_2_Plus_;
  CounterPool_10_0_1_Plus pool_10_0_1_Plus_;
  CounterPool_11_0_Plus pool_11_0_Plus_;
  CounterPool_11_1_Plus pool_11_1_Plus_;
};
