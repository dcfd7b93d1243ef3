// VKLTable: population, columns added in front, cell and tag access, the
// column searches and the derived object-type column.
#include "src/core/VKLTable.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>
#include <stdexcept>

#include "src/core/Catalog.h"
#include "src/core/Error.h"
#include "src/core/Trace.h"

namespace {
constexpr int kInternalError = 37;
constexpr int kNoMemory = 2;
constexpr int kObjTypeName = 25;  // VKL_NAME_OBJ_TYPE
constexpr const char* kSysobjectType = "sysobject_type";

// The three tag items of one column: name, statistic, definition.
struct ColumnTags {
  // Make fills all three before a caller hands any of them to the lists. If one allocation fails,
  // those already made are freed with the struct.
  std::unique_ptr<OVItem> name;
  std::unique_ptr<OVItem> stat;
  std::unique_ptr<OVItem> def;
  bool Make(Error* error) {
    name.reset(new (std::nothrow) OVIntItem(error));
    stat.reset(new (std::nothrow) OVIntItem(error));
    def.reset(new (std::nothrow) OVStringItem(error));
    return name && stat && def;
  }
};
}  // namespace

// Only the sizes and the reporter are recorded here. No tags or cells exist until Populate
// succeeds, so m_rowCount can be above 0 while there are no rows to read; hasRows_ tells the two
// states apart.
VKLTable::VKLTable(uint32_t numRows, uint32_t numCols, Error* error)
    : Base(error), m_rowCount(numRows), m_colCount(numCols) {
  colDefs_.SetPtrError(error);
  diNames_.SetPtrError(error);
  diStats_.SetPtrError(error);
}

VKLTable::~VKLTable() = default;

// ---- cell storage -----------------------------------------------------------

namespace {
// The room a cell of the kind takes in a row, keeping every cell aligned;
// 0 for a kind that makes no item.
size_t CellRoom(int kind) {
  // Rounds the size up to a multiple of kOVItemAlign. With an alignment of 16, an item of 40 bytes
  // takes (40 + 15) / 16 * 16 = 48. A size of 0 stays 0, which Make uses to recognise a kind it
  // cannot build.
  const size_t size = OVItemSize(kind);
  return (size + kOVItemAlign - 1) / kOVItemAlign * kOVItemAlign;
}
// Below the allocator's threshold for mapping fresh pages.
constexpr size_t kBlockBytes = 32 * 1024;
}  // namespace

// Frees the bytes only; the items in the block must have been ended before. The alignment has to
// be passed again because the block came from the aligned operator new.
void VKLTable::CellStore::BlockFree::operator()(std::byte* block) const {
  ::operator delete(block, std::align_val_t{kOVItemAlign});
}

// Works in two phases: first the column offsets and all storage are obtained, where anything can
// still fail, then the items are built in place. kinds must hold cols entries. False means the
// store is left empty; 0 rows or 0 columns succeed with an empty store, and the kinds are then not
// looked at.
bool VKLTable::CellStore::Make(uint32_t rows, uint32_t cols, const int* kinds, Error* error) {
  Destroy();
  if (rows == 0 || cols == 0) return true;
  size_t stride = 0;
  try {
    offsets_.resize(cols);
    for (uint32_t j = 0; j < cols; ++j) {
      const size_t room = CellRoom(kinds[j]);
      if (room == 0) {
        Destroy();
        return false;
      }
      // Each cell starts where the previous one ended, so rooms of 48, 48 and 64 give offsets 0,
      // 48 and 96 and a stride of 160.
      offsets_[j] = stride;
      stride += room;
    }
    // Finds the largest power of two of rows that fits kBlockBytes, so that a row is located with
    // a shift and a mask. With a stride of 160, 128 rows take 20480 bytes and 256 would take
    // 40960, so shift ends at 7. A row wider than half a block leaves shift at 0 and gets a block
    // of its own, even if it exceeds kBlockBytes.
    uint32_t shift = 0;
    while (shift < 31 && (stride << (shift + 1)) <= kBlockBytes) ++shift;
    const uint32_t perBlock = 1u << shift;
    // Rounds up to whole blocks: 300 rows at 128 per block give (300 + 127) >> 7 = 3.
    const size_t count = (static_cast<size_t>(rows) + perBlock - 1) >> shift;
    blocks_.reserve(count);
    for (size_t b = 0; b < count; ++b) {
      // The last block is cut to the rows that remain: for 300 rows the blocks hold 128, 128 and
      // 44.
      const size_t inBlock = std::min<size_t>(perBlock, rows - (b << shift));
      void* block = ::operator new(inBlock * stride, std::align_val_t{kOVItemAlign}, std::nothrow);
      if (block == nullptr) {
        // rows_ and cols_ are still 0 here, so Destroy runs no destructors on the raw storage and
        // only frees the blocks obtained so far.
        Destroy();
        return false;
      }
      blocks_.emplace_back(static_cast<std::byte*>(block));
    }
    stride_ = stride;
    blockShift_ = shift;
    blockMask_ = perBlock - 1;
  } catch (const std::bad_alloc&) {
    Destroy();
    return false;
  } catch (const std::length_error&) {
    Destroy();
    return false;
  }
  for (uint32_t i = 0; i < rows; ++i) {
    // At 128 rows per block, row 200 is in block 200 >> 7 = 1 at place 200 & 127 = 72.
    std::byte* row = blocks_[i >> blockShift_].get() + static_cast<size_t>(i & blockMask_) * stride_;
    for (uint32_t j = 0; j < cols; ++j) {
      // Every kind has OVItem as its first and only base, so the item
      // starts where it is made and Cell finds it there.
      [[maybe_unused]] const OVItem* made = MakeOVItemAt(kinds[j], row + offsets_[j], error);
      assert(static_cast<const void*>(made) == row + offsets_[j]);
    }
  }
  // Set only once every cell holds an item, because Destroy ends exactly rows_ by cols_ items.
  rows_ = rows;
  cols_ = cols;
  return true;
}

// The items are placed in shared blocks, so each is ended by an explicit virtual destructor call,
// and this must come before the blocks are freed. An empty store passes through unchanged in
// effect, so repeated calls do no harm.
void VKLTable::CellStore::Destroy() {
  for (uint32_t i = 0; i < rows_; ++i)
    for (uint32_t j = 0; j < cols_; ++j) Cell(i, j)->~OVItem();
  rows_ = 0;
  cols_ = 0;
  blocks_.clear();
  offsets_.clear();
  stride_ = 0;
}

// Exchanges ownership of the blocks without moving an item, so it cannot fail and item addresses
// stay the same.
void VKLTable::CellStore::Swap(CellStore& other) noexcept {
  blocks_.swap(other.blocks_);
  offsets_.swap(other.offsets_);
  std::swap(stride_, other.stride_);
  std::swap(blockShift_, other.blockShift_);
  std::swap(blockMask_, other.blockMask_);
  std::swap(rows_, other.rows_);
  std::swap(cols_, other.cols_);
}

// The result is always 1, so that a caller can report and fail in one return statement.
int VKLTable::Report(int code, int functionId) const {
  ReportError(code, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, functionId);
  return 1;
}

int VKLTable::CheckPopulated(int functionId) const {
  if (populated_) return 0;
  trace(TRACE_ERR, "ERR: VKLTable is not populated (function id %d)\n", functionId);
  return Report(kInternalError, functionId);
}

// Checks hasRows_ as well as the counts, since the counts are set before any cell exists. A bad
// position is traced but not sent to the reporter, unlike the unpopulated state.
bool VKLTable::CellInRange(uint32_t row, uint32_t col) const {
  if (row < m_rowCount && col < m_colCount && hasRows_) return true;
  trace(TRACE_ERR, "ERR: VKLTable cell (%u, %u) out of range (%u x %u)\n", row, col, m_rowCount,
        m_colCount);
  return false;
}

// Brings a half-built table back to its state before Populate. The row and column counts are kept
// and populated_ is not touched, so Populate can be tried again after a failure.
void VKLTable::DestroyAll() {
  cells_.Destroy();
  hasRows_ = false;
  colDefs_.ClearAndDestroy();
  diNames_.ClearAndDestroy();
  diStats_.ClearAndDestroy();
  colKinds_.clear();
}

// kinds must hold m_colCount entries. With 0 rows the table still becomes populated, with tags and
// column kinds but no cells.
int VKLTable::Populate(const int* kinds) {
  trace(TRACE_MSG, "MSG: Inside VKLTable::Populate()\n");
  if (populated_) {
    trace(TRACE_ERR, "ERR: VKLTable::Populate() called on a populated table\n");
    return Report(kInternalError, FID_VKLTABLE_POPULATE);
  }
  if (kinds == nullptr) {
    trace(TRACE_ERR, "ERR: VKLTable::Populate() passed NULL kinds\n");
    return 1;
  }
  if (m_colCount == 0) {
    trace(TRACE_ERR, "ERR: VKLTable::Populate() with 0 columns: the table will never be usable\n");
    return Report(kInternalError, FID_VKLTABLE_POPULATE);
  }
  bool failed = false;
  try {
    colKinds_.assign(kinds, kinds + m_colCount);
  } catch (const std::bad_alloc&) {
    failed = true;
  }
  for (uint32_t j = 0; j < m_colCount && !failed; ++j) {
    // A failure between the three insertions leaves the lists with unequal lengths; DestroyAll
    // below clears them all.
    ColumnTags tags;
    if (!tags.Make(GetPtrError()) || diNames_.Insert(std::move(tags.name)) != 0 ||
        diStats_.Insert(std::move(tags.stat)) != 0 || colDefs_.Insert(std::move(tags.def)) != 0)
      failed = true;
  }
  if (m_rowCount > 0 && !failed) {
    failed = !cells_.Make(m_rowCount, m_colCount, kinds, GetPtrError());
    hasRows_ = !failed;
  }
  if (failed) {
    DestroyAll();
    trace(TRACE_ERR, "ERR: VKLTable::Populate() failed to create the items\n");
    return Report(kNoMemory, FID_VKLTABLE);
  }
  // Set last, since every accessor takes it as proof that each tag list has m_colCount members.
  populated_ = 1;
  return 0;
}

// The new column becomes column 0 and every old column j becomes j + 1, so column numbers held by
// callers go stale. Pointers from GetPtrItem do too when there are rows, because the cells are
// rebuilt.
int VKLTable::AddColumn(int kind) {
  trace(TRACE_MSG, "MSG: Inside VKLTable::AddColumn()\n");
  if (CheckPopulated(FID_VKLTABLE_ADDCOLUMN) != 0) return 1;
  ColumnTags tags;
  bool failed = !tags.Make(GetPtrError());
  // The cells are made anew with the new column in front and the old
  // values copied over; a table without rows needs no cells, so its new
  // column is only tags, and a kind outside 1 .. 6 makes no cell.
  CellStore cells;
  if (!failed) {
    try {
      std::vector<int> kinds;
      kinds.reserve(colKinds_.size() + 1);
      kinds.push_back(kind);
      kinds.insert(kinds.end(), colKinds_.begin(), colKinds_.end());
      // Takes the room now so that the insertion into colKinds_ at the end needs no allocation,
      // when the lists and cells have already changed.
      colKinds_.reserve(colKinds_.size() + 1);
      if (hasRows_) failed = !cells.Make(m_rowCount, m_colCount + 1, kinds.data(), GetPtrError());
    } catch (const std::bad_alloc&) {
      failed = true;
    }
  }
  // Every insertion below is at position 0 of a list that already has
  // room or can make it; a failure part-way is undone so the table keeps
  // its shape.
  if (!failed) {
    if (diNames_.InsertAt(0, std::move(tags.name)) != 0) {
      failed = true;
    } else if (diStats_.InsertAt(0, std::move(tags.stat)) != 0) {
      diNames_.RemoveAndDestroyAt(0);
      failed = true;
    } else if (colDefs_.InsertAt(0, std::move(tags.def)) != 0) {
      diNames_.RemoveAndDestroyAt(0);
      diStats_.RemoveAndDestroyAt(0);
      failed = true;
    }
  }
  if (failed) {
    trace(TRACE_ERR, "ERR: VKLTable::AddColumn() failed to create the column\n");
    return Report(kNoMemory, FID_VKLTABLE);
  }
  if (hasRows_) {
    // Both cells have the same kind, as the new kinds are the old ones shifted by one; Assign
    // would ignore a source of another kind. m_colCount is still the old count here.
    for (uint32_t i = 0; i < m_rowCount; ++i)
      for (uint32_t j = 0; j < m_colCount; ++j) cells.Cell(i, j + 1)->Assign(cells_.Cell(i, j));
    cells_.Swap(cells);
  }
  colKinds_.insert(colKinds_.begin(), kind);
  ++m_colCount;
  return 0;
}

// Columns, tags and kinds remain and the table stays populated, so Populate will not refill it. A
// second call finds no rows and succeeds.
int VKLTable::DestroyRows() {
  trace(TRACE_MSG, "MSG: Inside VKLTable::DestroyRows()\n");
  if (CheckPopulated(FID_VKLTABLE_DESTROYROWS) != 0) return 1;
  if (!hasRows_) return 0;
  cells_.Destroy();
  hasRows_ = false;
  m_rowCount = 0;
  return 0;
}

// The table keeps ownership of the item. On failure the caller's pointer is left as it was.
int VKLTable::GetPtrItem(uint32_t row, uint32_t col, OVItem** item) {
  if (CheckPopulated(FID_VKLTABLE_GETPTRITEM) != 0) return 1;
  if (item == nullptr || !CellInRange(row, col)) return 1;
  *item = Cell(row, col);
  return 0;
}

namespace {
// The cell of a typed setter when it has the setter's kind.
OVItem* TypedCell(OVItem* cell, int kind, const char* setter) {
  // The kinds must be equal; nothing is converted. An int cell refuses SetLongItem even though
  // both hold 32 bits.
  if (cell->GetItemTypeVal() == kind) return cell;
  trace(TRACE_ERR, "ERR: unexpected itemtype in %s\n", setter);
  return nullptr;
}
}  // namespace

int VKLTable::SetDoubleItem(uint32_t row, uint32_t col, double value) {
  if (CheckPopulated(FID_VKLTABLE_SETDOUBLEITEM) != 0 || !CellInRange(row, col)) return 1;
  OVItem* cell = TypedCell(Cell(row, col), OV_ITEM_DOUBLE, "VKLTable::SetDoubleItem");
  if (cell == nullptr) return 1;
  cell->SetOVDoubleItem(value);
  return 0;
}

int VKLTable::SetIntItem(uint32_t row, uint32_t col, int value) {
  if (CheckPopulated(FID_VKLTABLE_SETINTITEM) != 0 || !CellInRange(row, col)) return 1;
  OVItem* cell = TypedCell(Cell(row, col), OV_ITEM_INT, "VKLTable::SetIntItem");
  if (cell == nullptr) return 1;
  cell->SetOVIntItem(value);
  return 0;
}

int VKLTable::SetLongItem(uint32_t row, uint32_t col, int32_t value) {
  if (CheckPopulated(FID_VKLTABLE_SETLONGITEM) != 0 || !CellInRange(row, col)) return 1;
  OVItem* cell = TypedCell(Cell(row, col), OV_ITEM_LONG, "VKLTable::SetLongItem");
  if (cell == nullptr) return 1;
  cell->SetOVLongItem(value);
  return 0;
}

int VKLTable::SetStringItem(uint32_t row, uint32_t col, const char* value) {
  if (CheckPopulated(FID_VKLTABLE_SETSTRINGITEM) != 0 || !CellInRange(row, col)) return 1;
  // Tested here because the item itself ignores a null text, and the setter would then return
  // success without storing anything.
  if (value == nullptr) {
    trace(TRACE_ERR, "ERR: VKLTable::SetStringItem() passed NULL text\n");
    return 1;
  }
  OVItem* cell = TypedCell(Cell(row, col), OV_ITEM_STRING, "VKLTable::SetStringItem");
  if (cell == nullptr) return 1;
  cell->SetOVStringItem(value);
  return 0;
}

int VKLTable::SetDateTimeItem(uint32_t row, uint32_t col, const VKL_DATETIME* value) {
  if (CheckPopulated(FID_VKLTABLE_SETDATETIMEITEM) != 0 || !CellInRange(row, col)) return 1;
  if (value == nullptr) {
    trace(TRACE_ERR, "ERR: VKLTable::SetDateTimeItem() passed NULL value\n");
    return 1;
  }
  OVItem* cell = TypedCell(Cell(row, col), OV_ITEM_DATETIME, "VKLTable::SetDateTimeItem");
  if (cell == nullptr) return 1;
  cell->SetOVDateTimeItem(value);
  return 0;
}

template <class T, class Set>
int VKLTable::FillColumn(uint32_t col, const T* values, const uint8_t* isNull, uint32_t count, int kind,
                         int functionId, const char* setter, Set set) {
  if (CheckPopulated(functionId) != 0) return 1;
  if (count == 0) return 0;
  if (values == nullptr || isNull == nullptr) return 1;
  // The range is checked once: rows past the table's fail as they would
  // one by one.
  const uint32_t n = std::min(count, m_rowCount);
  if (n == 0 || !CellInRange(n - 1, col)) return 1;
  int rc = n < count ? 1 : 0;
  for (uint32_t r = 0; r < n; ++r) {
    if (isNull[r] != 0) continue;
    OVItem* cell = TypedCell(Cell(r, col), kind, setter);
    if (cell == nullptr) {
      rc = 1;
      continue;
    }
    set(cell, values[r]);
  }
  return rc;
}

int VKLTable::FillLongColumn(uint32_t col, const int32_t* values, const uint8_t* isNull, uint32_t count) {
  return FillColumn(col, values, isNull, count, OV_ITEM_LONG, FID_VKLTABLE_SETLONGITEM, "VKLTable::SetLongItem",
                    [](OVItem* cell, int32_t v) { cell->SetOVLongItem(v); });
}

int VKLTable::FillStringColumn(uint32_t col, const std::string* values, const uint8_t* isNull, uint32_t count) {
  return FillColumn(col, values, isNull, count, OV_ITEM_STRING, FID_VKLTABLE_SETSTRINGITEM,
                    "VKLTable::SetStringItem", [](OVItem* cell, const std::string& v) { cell->SetOVStringItem(v.c_str()); });
}

int VKLTable::SetColDef(uint32_t col, const char* text) {
  if (CheckPopulated(FID_VKLTABLE) != 0) return 1;
  if (col >= m_colCount) {
    trace(TRACE_ERR, "ERR: VKLTable::SetColDef() column %u out of range\n", col);
    return Report(kInternalError, FID_VKLTABLE);
  }
  if (text == nullptr) {
    trace(TRACE_ERR, "ERR: VKLTable::SetColDef() passed NULL text\n");
    return 1;
  }
  // The lookup cannot give null: a populated table has one definition per column and col was
  // checked against that count.
  colDefs_[col]->SetOVStringItem(text);
  return 0;
}

int VKLTable::SetDIName(uint32_t col, int name) {
  if (CheckPopulated(FID_VKLTABLE_SETDINAME) != 0) return 1;
  if (col >= m_colCount) {
    trace(TRACE_ERR, "ERR: VKLTable::SetDIName() column %u out of range\n", col);
    return 1;
  }
  diNames_[col]->SetOVIntItem(name);
  return 0;
}

int VKLTable::SetDIStat(uint32_t col, int stat) {
  if (CheckPopulated(FID_VKLTABLE_SETDISTAT) != 0) return 1;
  if (col >= m_colCount) {
    trace(TRACE_ERR, "ERR: VKLTable::SetDIStat() column %u out of range\n", col);
    return 1;
  }
  diStats_[col]->SetOVIntItem(stat);
  return 0;
}

int VKLTable::GetDIName(uint32_t col, int* name) {
  if (CheckPopulated(FID_VKLTABLE_GETDINAME) != 0) return 1;
  if (name == nullptr || col >= m_colCount) {
    trace(TRACE_ERR, "ERR: VKLTable::GetDIName() column %u out of range\n", col);
    return 1;
  }
  *name = diNames_[col]->GetOVIntItem();
  return 0;
}

int VKLTable::GetDIStat(uint32_t col, int* stat) {
  if (CheckPopulated(FID_VKLTABLE) != 0) return 1;
  if (stat == nullptr || col >= m_colCount) {
    trace(TRACE_ERR, "ERR: VKLTable::GetDIStat() column %u out of range\n", col);
    return 1;
  }
  *stat = diStats_[col]->GetOVIntItem();
  return 0;
}

// Fails quietly with null, without a report. The text belongs to the definition item and lasts
// until that definition is set again or the item is destroyed.
const char* VKLTable::GetColDef(uint32_t col) const {
  if (!populated_ || col >= m_colCount) return nullptr;
  return colDefs_.At(col)->GetOVStringItem();
}

// The match is exact and case-sensitive, and the leftmost column wins. When nothing matches, the
// caller's column is 0, so only the result tells a miss from a hit on column 0.
int VKLTable::GetColGivenColDef(const char* text, uint32_t* col) {
  if (CheckPopulated(FID_VKLTABLE) != 0) return 1;
  if (text == nullptr || col == nullptr) {
    trace(TRACE_ERR, "ERR: VKLTable::GetColGivenColDef() passed NULL\n");
    return 1;
  }
  *col = 0;
  for (uint32_t j = 0; j < m_colCount; ++j) {
    if (std::strcmp(colDefs_[j]->GetOVStringItem(), text) == 0) {
      *col = j;
      return 0;
    }
  }
  trace(TRACE_WRN, "WRN: column definition %s not found\n", text);
  return 1;
}

// The leftmost match wins, so a column added in front hides an older one with the same name. On a
// miss the caller's column is unchanged. Untagged columns hold name 0.
int VKLTable::GetColGivenDIName(int name, uint32_t* col) {
  if (CheckPopulated(FID_VKLTABLE_GETCOLGIVENDINAME) != 0) return 1;
  if (col == nullptr) return 1;
  for (uint32_t j = 0; j < m_colCount; ++j) {
    if (diNames_[j]->GetOVIntItem() == name) {
      *col = j;
      return 0;
    }
  }
  trace(TRACE_WRN, "WRN: data item name %d not found\n", name);
  return 1;
}

int VKLTable::GetColGivenDINameStatPair(int name, int stat, uint32_t* col) {
  if (CheckPopulated(FID_VKLTABLE_GETCOLGIVENDINAMESTATPAIR) != 0) return 1;
  if (col == nullptr) return 1;
  for (uint32_t j = 0; j < m_colCount; ++j) {
    if (diNames_[j]->GetOVIntItem() == name && diStats_[j]->GetOVIntItem() == stat) {
      *col = j;
      return 0;
    }
  }
  trace(TRACE_WRN, "WRN: data item (%d, %d) not found\n", name, stat);
  return 1;
}

// Goes from the name id to its result column name, then to the column with that definition, and
// tags that column. The column definitions must therefore be set first; the statistic tag is not
// changed.
int VKLTable::MapColDefToThisDIName(int name) {
  if (CheckPopulated(FID_VKLTABLE_MAPCOLDEF) != 0) return 1;
  const char* column = ResultColumnName(name);
  if (column == nullptr) {
    trace(TRACE_WRN, "WRN: VKLTable::MapColDefToThisDIName() name id %d out of range\n", name);
    return 1;
  }
  uint32_t col = 0;
  if (GetColGivenColDef(column, &col) != 0) return 1;
  diNames_[col]->SetOVIntItem(name);
  return 0;
}

int VKLTable::ImplyColumn(int name) {
  trace(TRACE_MSG, "MSG: Inside VKLTable::ImplyColumn()\n");
  if (name != kObjTypeName) {
    trace(TRACE_ERR, "ERR: illegal dataitem in VKLTable::ImplyColumn()\n");
    trace(TRACE_ERR, "ERR: illegal dataitem in VKLTable::ImplyColumn()\n");
    return Report(kInternalError, FID_VKLTABLE);
  }
  if (CheckPopulated(FID_VKLTABLE) != 0) return 1;
  uint32_t typeCol = 0;
  // Without a sysobject_type column there is nothing to derive from; the table is left as it is
  // and the call succeeds.
  if (GetColGivenColDef(kSysobjectType, &typeCol) != 0) return 0;
  // Checked before AddColumn so that a refusal leaves the table unchanged.
  if (colKinds_[typeCol] != OV_ITEM_STRING) {
    trace(TRACE_ERR, "ERR: VKLTable::ImplyColumn() sysobject_type is not text\n");
    return Report(kInternalError, FID_VKLTABLE);
  }
  if (AddColumn(OV_ITEM_INT) != 0) return 1;
  ++typeCol;  // every old column moved one place right
  diNames_[0]->SetOVIntItem(kObjTypeName);
  const char* objTypeColumn = ResultColumnName(kObjTypeName);
  // The fallback text is needed because setting a null text would be ignored and leave the new
  // column without a definition.
  colDefs_[0]->SetOVStringItem(objTypeColumn != nullptr ? objTypeColumn : "vkl_obj_type");
  for (uint32_t i = 0; hasRows_ && i < m_rowCount; ++i) {
    // The pointer is into the text cell of the same row; it stays good while column 0, a different
    // item, is written.
    const char* text = Cell(i, typeCol)->GetOVStringItem();
    Cell(i, 0)->SetOVIntItem(ObjectTypeFromTypeText(text));
  }
  return 0;
}
