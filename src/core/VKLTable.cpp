// VKLTable: population, columns added in front, cell and tag access, the
// column searches and the derived object-type column.
#include "src/core/VKLTable.h"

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

VKLTable::VKLTable(uint32_t numRows, uint32_t numCols, Error* error)
    : Base(error), m_rowCount(numRows), m_colCount(numCols) {
  colDefs_.SetPtrError(error);
  diNames_.SetPtrError(error);
  diStats_.SetPtrError(error);
}

VKLTable::~VKLTable() { DestroyCells(); }

void VKLTable::BlockFree::operator()(std::byte* block) const {
  ::operator delete(block, std::align_val_t{kOVItemAlign});
}

VKLTable::CellBlock VKLTable::NewBlock(size_t count, size_t stride) {
  if (count == 0 || stride == 0 || stride > SIZE_MAX / count) return CellBlock();
  void* block = ::operator new(count * stride, std::align_val_t{kOVItemAlign}, std::nothrow);
  return CellBlock(static_cast<std::byte*>(block));
}

namespace {
// The room a cell of the kind takes in a block row, keeping every cell
// aligned; 0 for a kind that makes no item.
size_t CellRoom(int kind) {
  const size_t size = OVItemSize(kind);
  return (size + kOVItemAlign - 1) / kOVItemAlign * kOVItemAlign;
}
}  // namespace

bool VKLTable::MakeCells(const int* kinds) {
  std::vector<size_t> offsets;
  size_t stride = 0;
  try {
    offsets.resize(m_colCount);
    cells_.assign(static_cast<size_t>(m_rowCount) * m_colCount, nullptr);
    blocks_.reserve(blocks_.size() + 1);
  } catch (const std::bad_alloc&) {
    cells_.clear();
    return false;
  } catch (const std::length_error&) {
    cells_.clear();
    return false;
  }
  for (uint32_t j = 0; j < m_colCount; ++j) {
    const size_t room = CellRoom(kinds[j]);
    if (room == 0) {
      cells_.clear();
      return false;
    }
    offsets[j] = stride;
    stride += room;
  }
  CellBlock block = NewBlock(m_rowCount, stride);
  if (!block) {
    cells_.clear();
    return false;
  }
  std::byte* base = block.get();
  blocks_.push_back(std::move(block));
  OVItem** cell = cells_.data();
  for (uint32_t i = 0; i < m_rowCount; ++i, base += stride)
    for (uint32_t j = 0; j < m_colCount; ++j) *cell++ = MakeOVItemAt(kinds[j], base + offsets[j], GetPtrError());
  return true;
}

void VKLTable::DestroyCells() {
  for (OVItem* cell : cells_)
    if (cell != nullptr) cell->~OVItem();
  std::vector<OVItem*>().swap(cells_);
  blocks_.clear();
}

int VKLTable::Report(int code, int functionId) const {
  ReportError(code, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, functionId);
  return 1;
}

int VKLTable::CheckPopulated(int functionId) const {
  if (populated_) return 0;
  trace(TRACE_ERR, "ERR: VKLTable is not populated (function id %d)\n", functionId);
  return Report(kInternalError, functionId);
}

bool VKLTable::CellInRange(uint32_t row, uint32_t col) const {
  if (row < m_rowCount && col < m_colCount && hasRows_) return true;
  trace(TRACE_ERR, "ERR: VKLTable cell (%u, %u) out of range (%u x %u)\n", row, col, m_rowCount,
        m_colCount);
  return false;
}

void VKLTable::DestroyAll() {
  DestroyCells();
  hasRows_ = false;
  colDefs_.ClearAndDestroy();
  diNames_.ClearAndDestroy();
  diStats_.ClearAndDestroy();
  colKinds_.clear();
}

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
    ColumnTags tags;
    if (!tags.Make(GetPtrError()) || diNames_.Insert(std::move(tags.name)) != 0 ||
        diStats_.Insert(std::move(tags.stat)) != 0 || colDefs_.Insert(std::move(tags.def)) != 0)
      failed = true;
  }
  if (m_rowCount > 0 && !failed) {
    failed = !MakeCells(kinds);
    hasRows_ = !failed;
  }
  if (failed) {
    DestroyAll();
    trace(TRACE_ERR, "ERR: VKLTable::Populate() failed to create the items\n");
    return Report(kNoMemory, FID_VKLTABLE);
  }
  populated_ = 1;
  return 0;
}

int VKLTable::AddColumn(int kind) {
  trace(TRACE_MSG, "MSG: Inside VKLTable::AddColumn()\n");
  if (CheckPopulated(FID_VKLTABLE_ADDCOLUMN) != 0) return 1;
  ColumnTags tags;
  bool failed = !tags.Make(GetPtrError());
  // A table without rows needs no cells, so its new column is only tags;
  // a kind outside 1 .. 6 makes no cell.
  const size_t room = hasRows_ ? CellRoom(kind) : 0;
  CellBlock block;
  std::vector<OVItem*> cells;
  if (!failed && hasRows_) {
    block = NewBlock(m_rowCount, room);
    failed = !block;
  }
  if (!failed) {
    try {
      if (hasRows_) {
        cells.resize(static_cast<size_t>(m_rowCount) * (m_colCount + 1));
        blocks_.reserve(blocks_.size() + 1);
      }
      colKinds_.reserve(colKinds_.size() + 1);
    } catch (const std::bad_alloc&) {
      failed = true;
    } catch (const std::length_error&) {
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
    // From here nothing can fail: the new cells go in front of each row.
    std::byte* base = block.get();
    OVItem** to = cells.data();
    OVItem* const* from = cells_.data();
    for (uint32_t i = 0; i < m_rowCount; ++i, base += room) {
      *to++ = MakeOVItemAt(kind, base, GetPtrError());
      for (uint32_t j = 0; j < m_colCount; ++j) *to++ = *from++;
    }
    cells_.swap(cells);
    blocks_.push_back(std::move(block));
  }
  colKinds_.insert(colKinds_.begin(), kind);
  ++m_colCount;
  return 0;
}

int VKLTable::DestroyRows() {
  trace(TRACE_MSG, "MSG: Inside VKLTable::DestroyRows()\n");
  if (CheckPopulated(FID_VKLTABLE_DESTROYROWS) != 0) return 1;
  if (!hasRows_) return 0;
  DestroyCells();
  hasRows_ = false;
  m_rowCount = 0;
  return 0;
}

int VKLTable::GetPtrItem(uint32_t row, uint32_t col, OVItem** item) {
  if (CheckPopulated(FID_VKLTABLE_GETPTRITEM) != 0) return 1;
  if (item == nullptr || !CellInRange(row, col)) return 1;
  *item = Cell(row, col);
  return 0;
}

namespace {
// The cell of a typed setter when it has the setter's kind.
OVItem* TypedCell(OVItem* cell, int kind, const char* setter) {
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

const char* VKLTable::GetColDef(uint32_t col) const {
  if (!populated_ || col >= m_colCount) return nullptr;
  return colDefs_.At(col)->GetOVStringItem();
}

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
  if (GetColGivenColDef(kSysobjectType, &typeCol) != 0) return 0;
  if (colKinds_[typeCol] != OV_ITEM_STRING) {
    trace(TRACE_ERR, "ERR: VKLTable::ImplyColumn() sysobject_type is not text\n");
    return Report(kInternalError, FID_VKLTABLE);
  }
  if (AddColumn(OV_ITEM_INT) != 0) return 1;
  ++typeCol;  // every old column moved one place right
  diNames_[0]->SetOVIntItem(kObjTypeName);
  const char* objTypeColumn = ResultColumnName(kObjTypeName);
  colDefs_[0]->SetOVStringItem(objTypeColumn != nullptr ? objTypeColumn : "vkl_obj_type");
  for (uint32_t i = 0; hasRows_ && i < m_rowCount; ++i) {
    const char* text = Cell(i, typeCol)->GetOVStringItem();
    Cell(i, 0)->SetOVIntItem(ObjectTypeFromTypeText(text));
  }
  return 0;
}
