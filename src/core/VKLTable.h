// VKLTable: rows by columns of typed items, each column tagged with the
// result column it came from, the data item name id it carries and that
// item's statistic type. It is the form of every command result table, of
// each view's data buffer and of the counter tables. A table is made with
// its counts and then populated once with the kind of every column.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "src/core/Base.h"
#include "src/core/ItemList.h"
#include "src/core/OVItem.h"
#include "vkl.h"

// Function ids of the table's reports.
inline constexpr int FID_VKLTABLE = 144;
inline constexpr int FID_VKLTABLE_ADDCOLUMN = 145;
inline constexpr int FID_VKLTABLE_DESTROYROWS = 146;
inline constexpr int FID_VKLTABLE_GETCOLGIVENDINAME = 147;
inline constexpr int FID_VKLTABLE_GETCOLGIVENDINAMESTATPAIR = 148;
inline constexpr int FID_VKLTABLE_GETDINAME = 149;
inline constexpr int FID_VKLTABLE_GETPTRITEM = 151;
inline constexpr int FID_VKLTABLE_MAPCOLDEF = 152;
inline constexpr int FID_VKLTABLE_POPULATE = 153;
inline constexpr int FID_VKLTABLE_SETDINAME = 154;
inline constexpr int FID_VKLTABLE_SETDISTAT = 155;
inline constexpr int FID_VKLTABLE_SETDOUBLEITEM = 156;
inline constexpr int FID_VKLTABLE_SETINTITEM = 157;
inline constexpr int FID_VKLTABLE_SETLONGITEM = 158;
inline constexpr int FID_VKLTABLE_SETSTRINGITEM = 160;
inline constexpr int FID_VKLTABLE_SETDATETIMEITEM = 161;

class VKLTable : public Base {
 public:
  VKLTable(uint32_t numRows, uint32_t numCols, Error* error);
  ~VKLTable();
  VKLTable(const VKLTable&) = delete;
  VKLTable& operator=(const VKLTable&) = delete;

  // Creates every item; kinds holds one item type code (1 .. 6) per
  // column. Refused for a null array, a table without columns, and a table
  // already populated. 0 or 1.
  int Populate(const int* kinds);
  // Adds an untagged column of the kind in front of all others; 0 or 1.
  int AddColumn(int kind);
  // Destroys every row with its cells; the columns and their tags stay.
  int DestroyRows();

  int IsPopulate() const { return populated_; }
  uint32_t GetRowCount() const { return m_rowCount; }
  uint32_t GetColCount() const { return m_colCount; }

  // Cells; rows and columns count from 0.
  int GetPtrItem(uint32_t row, uint32_t col, OVItem** item);
  // The cell, or null where GetPtrItem would fail (which then says why):
  // for readers of many cells.
  OVItem* CellOrNull(uint32_t row, uint32_t col) {
    return populated_ && hasRows_ && row < m_rowCount && col < m_colCount ? Cell(row, col) : nullptr;
  }
  int SetDoubleItem(uint32_t row, uint32_t col, double value);
  int SetIntItem(uint32_t row, uint32_t col, int value);
  int SetLongItem(uint32_t row, uint32_t col, int32_t value);
  int SetStringItem(uint32_t row, uint32_t col, const char* value);
  int SetDateTimeItem(uint32_t row, uint32_t col, const VKL_DATETIME* value);
  // A column from row 0 at once, as the setter of its kind would set it
  // cell by cell: row r takes values[r] unless isNull[r] is set (a null
  // keeps the cell's value). 0, or 1 when a cell could not be set.
  int FillLongColumn(uint32_t col, const int32_t* values, const uint8_t* isNull, uint32_t count);
  int FillStringColumn(uint32_t col, const std::string* values, const uint8_t* isNull, uint32_t count);

  // Column tags.
  int SetColDef(uint32_t col, const char* text);
  int SetDIName(uint32_t col, int name);
  int SetDIStat(uint32_t col, int stat);
  int GetDIName(uint32_t col, int* name);
  int GetDIStat(uint32_t col, int* stat);
  // The column's result column name, or null for a bad column or an
  // unpopulated table (no report).
  const char* GetColDef(uint32_t col) const;

  // Column searches: the first matching column.
  int GetColGivenColDef(const char* text, uint32_t* col);
  int GetColGivenDIName(int name, uint32_t* col);
  int GetColGivenDINameStatPair(int name, int stat, uint32_t* col);

  // Tags with the name id the column whose definition is that data item's
  // result column name in the catalog.
  int MapColDefToThisDIName(int name);
  // Derives the object-type column (name id 25 only) from the
  // "sysobject_type" column: 1 when the type text holds "P" or "TR", else 2.
  int ImplyColumn(int name);

 private:
  int Report(int code, int functionId) const;
  // 0 when populated; else reports 37 with the function id and gives 1.
  int CheckPopulated(int functionId) const;
  bool CellInRange(uint32_t row, uint32_t col) const;
  template <class T, class Set>
  int FillColumn(uint32_t col, const T* values, const uint8_t* isNull, uint32_t count, int kind, int functionId,
                 const char* setter, Set set);
  OVItem* Cell(uint32_t row, uint32_t col) { return cells_.Cell(row, col); }
  void DestroyAll();

  // The cells, made in place in blocks of storage of a few rows each, so
  // that a table of many rows costs a few allocations rather than one per
  // cell, and the blocks are small enough to be reused from the heap by the
  // next table rather than mapped afresh.
  class CellStore {
   public:
    CellStore() = default;
    ~CellStore() { Destroy(); }
    CellStore(const CellStore&) = delete;
    CellStore& operator=(const CellStore&) = delete;

    // Makes rows by cols default cells of the column kinds; false (nothing
    // kept) when a kind makes no item or the room cannot be had.
    bool Make(uint32_t rows, uint32_t cols, const int* kinds, Error* error);
    // Ends every cell and frees the blocks.
    void Destroy();
    void Swap(CellStore& other) noexcept;
    OVItem* Cell(uint32_t row, uint32_t col) {
      std::byte* at = blocks_[row >> blockShift_].get() +
                      static_cast<size_t>(row & blockMask_) * stride_ + offsets_[col];
      return std::launder(reinterpret_cast<OVItem*>(at));
    }

   private:
    struct BlockFree {
      void operator()(std::byte* block) const;
    };
    using Block = std::unique_ptr<std::byte[], BlockFree>;

    std::vector<Block> blocks_;
    std::vector<size_t> offsets_;  // per column, into its row
    size_t stride_ = 0;            // bytes per row
    uint32_t blockShift_ = 0;      // a block holds 1 << blockShift_ rows
    uint32_t blockMask_ = 0;
    uint32_t rows_ = 0;
    uint32_t cols_ = 0;
  };

  int populated_ = 0;
  uint32_t m_rowCount;
  uint32_t m_colCount;
  CellStore cells_;  // empty until populated with rows
  bool hasRows_ = false;
  ItemList colDefs_;   // OVStringItem per column
  ItemList diNames_;   // OVIntItem per column
  ItemList diStats_;   // OVIntItem per column
  std::vector<int> colKinds_;  // item type code per column
};
