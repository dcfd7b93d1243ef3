// The statistics a counter table derives from its counters after a sample.
#include <cstdint>

#include "src/collect/CounterTable.h"
#include "src/core/Catalog.h"
#include "src/core/Trace.h"
#include "vkl.h"

// The change of one counter over the last sample. Cells lie row after row: with 16 counters per
// row, row 2 column 1 is index 33. Row and column must be within the table.
int32_t CounterTable::D(int32_t row, int32_t column) const {
  return cells_[static_cast<size_t>(row) * static_cast<size_t>(countersPerRow_) +
                static_cast<size_t>(column)]
      .GetDelta();
}

// The session total of the same cell, laid out as in D. It includes the current sample only after
// AddTotals has run over that column.
int32_t CounterTable::T(int32_t row, int32_t column) const {
  return sessionCells_[static_cast<size_t>(row) * static_cast<size_t>(countersPerRow_) +
                       static_cast<size_t>(column)]
      .GetSessionTotal();
}

// Adds the latest deltas to the session totals for a range of columns. It must run once per sample
// and before T is read: left out, the session results lag by a sample, and run twice it counts the
// sample double. With viaDouble the sum is formed in double and brought back by ClampToLong,
// otherwise CounterAdd does the addition.
void CounterTable::AddTotals(int32_t firstColumn, int32_t columnCount, bool viaDouble) {
  for (int32_t r = 0; r < rows_; ++r) {
    for (int32_t c = firstColumn; c < firstColumn + columnCount; ++c) {
      CounterObject& total = sessionCells_[static_cast<size_t>(r) * static_cast<size_t>(countersPerRow_) +
                                           static_cast<size_t>(c)];
      const int32_t d = D(r, c);
      total.SetSessionTotal(viaDouble ? ClampToLong(static_cast<double>(total.GetSessionTotal()) +
                                                    static_cast<double>(d))
                                      : CounterAdd(total.GetSessionTotal(), d));
    }
  }
}

void CounterTable::SetResult(std::vector<std::unique_ptr<CalcObject>>& results, int32_t index,
                             double value) {
  // An index outside the results is dropped, so callers may loop over rows without comparing their
  // count with the number of results.
  if (index >= 0 && index < static_cast<int32_t>(results.size()))
    results[static_cast<size_t>(index)]->SetDoubleValue(value);
}

void CounterTable::SetResult(std::vector<std::unique_ptr<CalcObject>>& results, int32_t index,
                             int32_t value) {
  // The type of the value picks the overload: an int32_t is stored as a long, a double as a
  // double. Changing the type of an argument at a call therefore changes which kind of result is
  // set.
  if (index >= 0 && index < static_cast<int32_t>(results.size()))
    results[static_cast<size_t>(index)]->SetLongValue(value);
}

namespace {

// A percentage or ratio of two integers, the fixed value when the
// denominator is 0.
double Ratio(int32_t numerator, int32_t denominator, double scale, double whenZero,
             const char* warning) {
  // Tested before the division. Callers for whom a zero denominator is not worth a warning pass
  // null as the text.
  if (denominator == 0) {
    if (warning != nullptr) trace(TRACE_WRN, "%s\n", warning);
    return whenZero;
  }
  // Converted first, since integer division would turn 3 / 4 into 0, while here 3, 4 and a scale
  // of 100 give 75.
  return static_cast<double>(numerator) / static_cast<double>(denominator) * scale;
}

double Ratio(double numerator, double denominator, double scale, double whenZero,
             const char* warning) {
  // Takes operands that were already summed in double, where an int32_t sum could overflow.
  if (denominator == 0.0) {
    if (warning != nullptr) trace(TRACE_WRN, "%s\n", warning);
    return whenZero;
  }
  return numerator / denominator * scale;
}

// The level message of a statistic asked for at a level it is not served at.
const char* LevelMessage(int32_t item) {
  switch (item) {
    case VKL_NAME_CPU_YIELD: return "ERR: illegal level in Counter::calc CPU_YIELD";
    case VKL_NAME_DATA_CACHE_EFFICIENCY:
      return "ERR: unexpected level in counter::calc VKL_PRIV_DATA_CACHE_EFFICIENCY";
    case VKL_NAME_DATA_CACHE_HIT_PCT:
      return "ERR: unexpected level in counter::calc VKL_PRIV_DATA_CACHE_HIT_PCT";
    case VKL_NAME_DATA_CACHE_HIT: return "ERR: illegal level in Counter::calc CacheLogRead";
    case VKL_NAME_DATA_CACHE_MISS: return "ERR: illegal level in Counter::calc CachePhysRead";
    case VKL_NAME_DATA_CACHE_LARGE_IO_DENIED:
      return "ERR: illegal level in Counter::calc CacheLargeIOdenied";
    case VKL_NAME_DATA_CACHE_LARGE_IO_PERFORMED:
      return "ERR: illegal level in Counter::calc CacheLargeIOperformed";
    case VKL_NAME_DATA_CACHE_LARGE_IO_REQUESTED:
      return "ERR: illegal level in Counter::calc CacheLargeIOrequests";
    case VKL_NAME_DATA_CACHE_PREFETCH_EFFICIENCY:
      return "ERR: illegal level in Counter::calc CachePrefetchEfficiency";
    case VKL_NAME_DATA_CACHE_REF_AND_REUSE:
      return "ERR: illegal level in Counter::calc Cacheref_and_Reuse";
    case VKL_NAME_DATA_CACHE_REUSE_DIRTY:
      return "ERR: illegal level in Counter::calc Cachereuse_dirty";
    case VKL_NAME_DATA_CACHE_REUSE: return "ERR: illegal level in Counter::calc CacheReuse";
    case VKL_NAME_CPU_BUSY_PCT: return "ERR: unexpected level in counter::calc VKL_PRIV_CPU_BUSY_PCT";
    case VKL_NAME_DEV_HIT: return "ERR: illegal level in Counter::calc DevHit";
    case VKL_NAME_DEV_HIT_PCT: return "ERR: unexpected level in counter::calc VKL_PRIV_DEV_HIT_PCT";
    case VKL_NAME_DEV_IO: return "ERR: illegal level in Counter::calc DevIO";
    case VKL_NAME_DEV_MISS: return "ERR: illegal level in Counter::calc DevMiss";
    case VKL_NAME_DEV_READ: return "ERR: illegal level in Counter::calc DevRead";
    case VKL_NAME_DEV_WRITE: return "ERR: illegal level in Counter::calc DevWrite";
    case VKL_NAME_LOCK_CNT: return "ERR: illegal level in Counter::calc LockCnt";
    default: return "ERR: illegal level in Counter::calc";
  }
}

// The per-instance level a statistic is served at besides the server level
// (0 for the statistics the calculation does not look at the level of).
int32_t InstanceLevel(int32_t item) {
  switch (item) {
    case VKL_NAME_CPU_BUSY_PCT:
    case VKL_NAME_CPU_YIELD:
      return LEVEL_ENG;
    case VKL_NAME_DEV_HIT:
    case VKL_NAME_DEV_HIT_PCT:
    case VKL_NAME_DEV_IO:
    case VKL_NAME_DEV_MISS:
    case VKL_NAME_DEV_READ:
    case VKL_NAME_DEV_WRITE:
      return LEVEL_DEV;
    default:
      // Relies on the cache statistics having consecutive name values from the efficiency to the
      // dirty reuse. A new name placed inside that range would be treated as a cache statistic.
      return item >= VKL_NAME_DATA_CACHE_EFFICIENCY && item <= VKL_NAME_DATA_CACHE_REUSE_DIRTY
                 ? LEVEL_CACHE
                 : 0;
  }
}

}  // namespace

int CounterTable::Calculate(int32_t versionCode) {
  const int32_t item = dataItemName_;
  // Level check: the statistics with an instance level serve it and the
  // server level (the prefetch efficiency only the instance level).
  const int32_t instance = InstanceLevel(item);
  bool known = true;
  switch (item) {
    case VKL_NAME_CPU_BUSY_PCT: case VKL_NAME_CPU_YIELD: case VKL_NAME_DATA_CACHE_EFFICIENCY:
    case VKL_NAME_DATA_CACHE_HIT: case VKL_NAME_DATA_CACHE_HIT_PCT: case VKL_NAME_DATA_CACHE_MISS:
    case VKL_NAME_DATA_CACHE_LARGE_IO_DENIED: case VKL_NAME_DATA_CACHE_LARGE_IO_PERFORMED:
    case VKL_NAME_DATA_CACHE_LARGE_IO_REQUESTED: case VKL_NAME_DATA_CACHE_PREFETCH_EFFICIENCY:
    case VKL_NAME_DATA_CACHE_REF_AND_REUSE: case VKL_NAME_DATA_CACHE_REUSE:
    case VKL_NAME_DATA_CACHE_REUSE_DIRTY: case VKL_NAME_DEV_HIT: case VKL_NAME_DEV_HIT_PCT:
    case VKL_NAME_DEV_MISS: case VKL_NAME_DEV_IO: case VKL_NAME_DEV_READ: case VKL_NAME_DEV_WRITE:
    case VKL_NAME_LOCK_CNT: case VKL_NAME_LOCK_HIT_PCT: case VKL_NAME_LOG_CONTENTION_PCT:
    case VKL_NAME_MOST_ACT_DEV_IO: case VKL_NAME_MOST_ACT_DEV_NAME: case VKL_NAME_NET_BYTE_IO:
    case VKL_NAME_NET_PKT_SIZE_RCVD: case VKL_NAME_NET_PKT_SIZE_SENT: case VKL_NAME_STP_HIT_PCT:
    case VKL_NAME_THREAD_EXCEEDED_MAX_PCT: case VKL_NAME_XACT_DELETE_DIRECT:
    case VKL_NAME_XACT_INSERT: case VKL_NAME_XACT_UPDATE: case VKL_NAME_XACT_UPDATE_DIRECT:
      break;
    default:
      known = false;
  }
  if (!known) {
    trace(TRACE_ERR, "ERR: unexpected VKL_priv_dataitem_name in CounterTable::Calculate()\n");
    return 1;
  }
  if (instance != 0) {
    const bool serverOk = item != VKL_NAME_DATA_CACHE_PREFETCH_EFFICIENCY;
    if (!(level_ == instance || (serverOk && level_ == LEVEL_SERVER))) {
      trace(TRACE_ERR, "%s\n", LevelMessage(item));
      return 0;
    }
  }
  // Nothing to compute for a table of no instances.
  if (cells_.empty() || sampleResults_.empty()) return 0;

  const bool perRow = instance != 0 && level_ == instance;
  // Σ over the rows a result covers of f(row).
  auto sum = [&](int32_t resultRow, auto f) {
    int32_t s = 0;
    if (perRow) return static_cast<int32_t>(f(resultRow));
    for (int32_t r = 0; r < rows_; ++r) s = CounterAdd(s, f(r));
    return s;
  };
  const int32_t outputs = perRow ? rows_ : 1;
  auto d = [&](int32_t c) { return [this, c](int32_t r) { return D(r, c); }; };
  auto t = [&](int32_t c) { return [this, c](int32_t r) { return T(r, c); }; };

  switch (item) {
    case VKL_NAME_CPU_BUSY_PCT:
      AddTotals(0, 2, false);
      for (int32_t i = 0; i < outputs; ++i) {
        const int32_t clock = sum(i, d(0));
        const int32_t idle = sum(i, d(1));
        trace(TRACE_STMT, "sum_ctick = %d\n", clock);
        const double res = Ratio(CounterSub(clock, idle), clock, 100.0, 100.0, "WRN: denominator = 0");
        trace(TRACE_STMT, "(VKL_PRIV_CPU_BUSY_PCT) delta_res = %f\n", res);
        SetResult(sampleResults_, i, res);
        const int32_t tclock = sum(i, t(0));
        SetResult(sessionResults_, i,
                  Ratio(CounterSub(tclock, sum(i, t(1))), tclock, 100.0, 100.0, "WRN: denominator = 0"));
      }
      return 0;
    case VKL_NAME_CPU_YIELD:
    case VKL_NAME_DATA_CACHE_HIT:
    case VKL_NAME_DATA_CACHE_LARGE_IO_REQUESTED:
    case VKL_NAME_DEV_HIT:
    case VKL_NAME_DEV_READ:
      for (int32_t i = 0; i < outputs; ++i) SetResult(sampleResults_, i, sum(i, d(0)));
      return 0;
    case VKL_NAME_DEV_MISS:
    case VKL_NAME_DEV_WRITE:
      for (int32_t i = 0; i < outputs; ++i) SetResult(sampleResults_, i, sum(i, d(1)));
      return 0;
    case VKL_NAME_DEV_IO:
      for (int32_t i = 0; i < outputs; ++i)
        SetResult(sampleResults_, i, CounterAdd(sum(i, d(0)), sum(i, d(1))));
      return 0;
    case VKL_NAME_DATA_CACHE_EFFICIENCY:
      AddTotals(0, 1, false);
      for (int32_t i = 0; i < outputs; ++i) {
        SetResult(sampleResults_, i, static_cast<double>(sum(i, d(0))));
        SetResult(sessionResults_, i, static_cast<double>(sum(i, t(0))));
      }
      return 0;
    case VKL_NAME_DATA_CACHE_HIT_PCT:
      AddTotals(0, 2, false);
      for (int32_t i = 0; i < outputs; ++i) {
        SetResult(sampleResults_, i, Ratio(sum(i, d(0)), sum(i, d(1)), 100.0, 100.0, "WRN: denominator = 0"));
        SetResult(sessionResults_, i, Ratio(sum(i, t(0)), sum(i, t(1)), 100.0, 100.0, "WRN: denominator = 0"));
      }
      return 0;
    case VKL_NAME_DEV_HIT_PCT:
      AddTotals(0, 2, false);
      for (int32_t i = 0; i < outputs; ++i) {
        const int32_t hits = sum(i, d(0));
        SetResult(sampleResults_, i,
                  Ratio(hits, CounterAdd(hits, sum(i, d(1))), 100.0, 100.0, "WRN: denominator = 0"));
        const int32_t thits = sum(i, t(0));
        SetResult(sessionResults_, i,
                  Ratio(thits, CounterAdd(thits, sum(i, t(1))), 100.0, 100.0, "WRN: denominator = 0"));
      }
      return 0;
    case VKL_NAME_DATA_CACHE_MISS:
      for (int32_t i = 0; i < outputs; ++i)
        SetResult(sampleResults_, i, sum(i, [this](int32_t r) { return CounterSub(D(r, 1), D(r, 0)); }));
      return 0;
    case VKL_NAME_DATA_CACHE_LARGE_IO_DENIED:
      for (int32_t i = 0; i < outputs; ++i)
        SetResult(sampleResults_, i, sum(i, [this](int32_t r) {
                    return CounterSub(CounterSub(D(r, 0), D(r, 1)), D(r, 2));
                  }));
      return 0;
    case VKL_NAME_DATA_CACHE_LARGE_IO_PERFORMED:
      for (int32_t i = 0; i < outputs; ++i)
        SetResult(sampleResults_, i, sum(i, [this](int32_t r) { return CounterAdd(D(r, 0), D(r, 1)); }));
      return 0;
    case VKL_NAME_DATA_CACHE_PREFETCH_EFFICIENCY:
      AddTotals(0, 16, false);
      for (int32_t r = 0; r < rows_; ++r) {
        auto ratio = [&](auto v) {
          int32_t referenced = 0;
          int32_t grabbed = 0;
          for (int32_t c = 0; c < 8; ++c) {
            referenced = CounterAdd(referenced, v(r, c + 8));
            grabbed = CounterAdd(grabbed, CounterMul(int32_t{2} << c, v(r, c)));
          }
          return Ratio(referenced, grabbed, 1.0, 0.0, nullptr);
        };
        SetResult(sampleResults_, r, ratio([this](int32_t row, int32_t c) { return D(row, c); }));
        SetResult(sessionResults_, r, ratio([this](int32_t row, int32_t c) { return T(row, c); }));
      }
      return 0;
    case VKL_NAME_DATA_CACHE_REF_AND_REUSE:
    case VKL_NAME_DATA_CACHE_REUSE_DIRTY:
    case VKL_NAME_DATA_CACHE_REUSE: {
      const bool weighted = item == VKL_NAME_DATA_CACHE_REUSE;
      for (int32_t i = 0; i < outputs; ++i)
        SetResult(sampleResults_, i, sum(i, [this, weighted](int32_t r) {
                    int32_t s = 0;
                    for (int32_t c = 0; c < 9; ++c)
                      s = CounterAdd(s, weighted ? CounterMul(int32_t{1} << c, D(r, c)) : D(r, c));
                    return s;
                  }));
      return 0;
    }
    case VKL_NAME_LOCK_CNT:
      LockBreakdown(versionCode);
      return 0;
    case VKL_NAME_LOCK_HIT_PCT: {
      const int32_t used = versionCode >= 10 ? lockcols::kColumns : lockcols::kOldColumns;
      AddTotals(0, used, true);
      double requested = 0.0, granted = 0.0, trequested = 0.0, tgranted = 0.0;
      for (int32_t r = 0; r < rows_; ++r) {
        for (int32_t c = 0; c < used; ++c) {
          const bool isGranted = lockcols::IsGranted(lockcols::ResultOf(c));
          requested += D(r, c);
          trequested += T(r, c);
          if (isGranted) {
            granted += D(r, c);
            tgranted += T(r, c);
          }
        }
      }
      SetResult(sampleResults_, 0,
                Ratio(granted, requested, 100.0, 100.0, "WRN: no delta lock requests, denominator = 0"));
      SetResult(sessionResults_, 0,
                Ratio(tgranted, trequested, 100.0, 100.0, "WRN: no total lock requests, denominator = 0"));
      return 0;
    }
    case VKL_NAME_LOG_CONTENTION_PCT:
      AddTotals(0, 2, true);
      SetResult(sampleResults_, 0,
                Ratio(static_cast<double>(D(0, 1)), static_cast<double>(D(0, 0)) + D(0, 1), 100.0, 0.0,
                      "WRN: no ULC locks, denominator = 0"));
      SetResult(sessionResults_, 0,
                Ratio(static_cast<double>(T(0, 1)), static_cast<double>(T(0, 0)) + T(0, 1), 100.0, 0.0,
                      "WRN: no ULC locks, denominator = 0"));
      return 0;
    case VKL_NAME_MOST_ACT_DEV_IO:
    case VKL_NAME_MOST_ACT_DEV_NAME: {
      AddTotals(0, 2, false);
      const bool index = item == VKL_NAME_MOST_ACT_DEV_NAME;
      auto most = [&](std::vector<std::unique_ptr<CalcObject>>& results, auto v) {
        int32_t best = 0;
        int32_t bestRow = 0;
        for (int32_t r = 0; r < rows_; ++r) {
          const int32_t io = CounterAdd(v(r, 0), v(r, 1));
          SetResult(results, r, io);
          if (io > best) {
            best = io;
            bestRow = r;
          }
        }
        SetResult(results, 0, index ? bestRow : best);
      };
      most(sampleResults_, [this](int32_t r, int32_t c) { return D(r, c); });
      most(sessionResults_, [this](int32_t r, int32_t c) { return T(r, c); });
      return 0;
    }
    case VKL_NAME_NET_BYTE_IO:
    case VKL_NAME_XACT_INSERT:
      SetResult(sampleResults_, 0, sum(0, [this](int32_t r) { return CounterAdd(D(r, 0), D(r, 1)); }));
      return 0;
    case VKL_NAME_XACT_DELETE_DIRECT:
      SetResult(sampleResults_, 0, sum(0, [this](int32_t r) { return CounterSub(D(r, 0), D(r, 1)); }));
      return 0;
    case VKL_NAME_XACT_UPDATE:
    case VKL_NAME_XACT_UPDATE_DIRECT:
      SetResult(sampleResults_, 0, sum(0, [this](int32_t r) {
                  int32_t s = 0;
                  for (int32_t c = 0; c < countersPerRow_; ++c) s = CounterAdd(s, D(r, c));
                  return s;
                }));
      return 0;
    case VKL_NAME_NET_PKT_SIZE_RCVD:
    case VKL_NAME_NET_PKT_SIZE_SENT:
      AddTotals(0, 2, true);
      SetResult(sampleResults_, 0, Ratio(static_cast<double>(D(0, 0)), static_cast<double>(D(0, 1)), 1.0,
                                         0.0, "WRN: denominator = 0"));
      SetResult(sessionResults_, 0, Ratio(static_cast<double>(T(0, 0)), static_cast<double>(T(0, 1)), 1.0,
                                          0.0, "WRN: denominator = 0"));
      return 0;
    case VKL_NAME_STP_HIT_PCT:
      AddTotals(0, 2, true);
      SetResult(sampleResults_, 0,
                Ratio(static_cast<double>(D(0, 0)) - D(0, 1), static_cast<double>(D(0, 0)), 100.0, 100.0,
                      "WRN: no delta STP requests, denominator = 0"));
      SetResult(sessionResults_, 0,
                Ratio(static_cast<double>(T(0, 0)) - T(0, 1), static_cast<double>(T(0, 0)), 100.0, 100.0,
                      "WRN: no total STP requests, denominator = 0"));
      return 0;
    case VKL_NAME_THREAD_EXCEEDED_MAX_PCT:
      AddTotals(0, 2, false);
      // Scaled by 100 before the division (the percentage's last digit
      // depends on the order).
      SetResult(sampleResults_, 0, Ratio(D(0, 1) * 100.0, static_cast<double>(D(0, 0)), 1.0, 0.0, nullptr));
      SetResult(sessionResults_, 0, Ratio(T(0, 1) * 100.0, static_cast<double>(T(0, 0)), 1.0, 0.0, nullptr));
      return 0;
    default:
      return 1;
  }
}

// Sorts the lock deltas into each grouping in one pass over the table, then writes only the
// grouping that the table's level asks for. Sample results alone are set, so the session totals
// take no part.
void CounterTable::LockBreakdown(int32_t versionCode) {
  using namespace lockcols;
  const bool old = versionCode < 10;
  const int32_t used = old ? kOldColumns : kColumns;
  int32_t total = 0;
  int32_t summary[2] = {0, 0};
  int32_t byResult[kResults] = {};
  int32_t byType[kTypes] = {};
  int32_t byTypeSummary[kTypes][2] = {};
  int32_t byTypeResult[kTypes][kResults] = {};
  for (int32_t c = 0; c < used; ++c) {
    const int result = ResultOf(c);
    const int type = TypeOf(c);
    // A column that maps to no result or no type is left out of the grand total too, which keeps
    // the total equal to the sum of the groups.
    if (result < 0 || type < 0) continue;
    // Index 0 is granted and 1 is not granted, the same order in which the summary values 1 and 2
    // are listed for data items.
    const int s = IsGranted(result) ? 0 : 1;
    for (int32_t r = 0; r < rows_; ++r) {
      const int32_t v = D(r, c);
      total = CounterAdd(total, v);
      summary[s] = CounterAdd(summary[s], v);
      byResult[result] = CounterAdd(byResult[result], v);
      byType[type] = CounterAdd(byType[type], v);
      byTypeSummary[type][s] = CounterAdd(byTypeSummary[type][s], v);
      byTypeResult[type][result] = CounterAdd(byTypeResult[type][result], v);
    }
  }
  // The output loops use the version's own counts, so that the slots line up with the keys listed
  // for that version.
  const int32_t results = old ? kOldResults : kResults;
  const int32_t types = old ? kOldTypes : kTypes;
  int32_t k = 0;
  switch (level_) {
    case LEVEL_SERVER:
      SetResult(sampleResults_, 0, total);
      break;
    case LEVEL_LOCK_RESSUM:
      SetResult(sampleResults_, 0, summary[0]);
      SetResult(sampleResults_, 1, summary[1]);
      break;
    case LEVEL_LOCK_RES:
      for (int32_t x = 0; x < results; ++x) SetResult(sampleResults_, x, byResult[x]);
      break;
    case LEVEL_LOCK_TYPE:
      for (int32_t y = 0; y < types; ++y) SetResult(sampleResults_, y, byType[y]);
      break;
    case LEVEL_LOCK_TYPERESSUM:
      // Type y fills slots 2y and 2y + 1, granted first, so type index 3 uses slots 6 and 7.
      for (int32_t y = 0; y < types; ++y) {
        SetResult(sampleResults_, k++, byTypeSummary[y][0]);
        SetResult(sampleResults_, k++, byTypeSummary[y][1]);
      }
      break;
    case LEVEL_LOCK_TYPERES:
      // Type outside and result inside: with 7 results per type, type index 1 and result index 2
      // land in slot 9. Swapping the loops would put counts under the wrong keys.
      for (int32_t y = 0; y < types; ++y)
        for (int32_t x = 0; x < results; ++x) SetResult(sampleResults_, k++, byTypeResult[y][x]);
      break;
    // Other levels are traced and leave the results as they were; the caller still returns 0.
    default:
      trace(TRACE_ERR, "ERR: illegal level in Counter::calc LockCnt\n");
      break;
  }
}
