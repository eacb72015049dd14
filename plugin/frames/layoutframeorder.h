// The plot order of one layout's frame areas (the new plot's layout step):
// every frame gets a grid cell (column, row) from its box in the current
// user coordinate system, frames that share a cell are split into
// columns, and the cells are sorted in one of the eight reading orders
// (frameorder.h). The tolerance comes from the frames themselves: 0.2 times
// the smallest frame diagonal.
#pragma once

#include <vector>

#include "framearea.h"

struct CFrameGridCell {
  int column = -1;
  int row = -1;
};

// Sorts the record's frames in place; the corners are world coordinates
// again at the end. Fewer than two frames: nothing changes.
void SortLayoutFrameAreas(CLayoutFrameArea& record, int order);
// Rows from the bottom, then columns from the left, by the boxes of the
// record's corners as they stand.
void AssignGridCells(const CLayoutFrameArea& record, std::vector<CFrameGridCell>& cells, double t);
// Separates frames that share a cell (frames overlapping in both
// directions) into further columns.
void SplitSharedCells(const CLayoutFrameArea& record, std::vector<CFrameGridCell>& cells);
// TRUE when cell a comes before cell b in the order; FALSE for equal cells.
BOOL CompareGridCells(const CFrameGridCell& a, const CFrameGridCell& b, int order);
