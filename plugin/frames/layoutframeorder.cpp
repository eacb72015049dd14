#include "layoutframeorder.h"

#include <algorithm>

#include "frameorder.h"

namespace {

struct Box {
  double left, right, bottom, top;
};

// The box of the corners as they stand (user coordinates while sorting).
Box BoxOf(const CFrameArea& frame) {
  Box b{frame.GetCorner(0).x, frame.GetCorner(0).x, frame.GetCorner(0).y, frame.GetCorner(0).y};
  for (int c = 1; c < 4; ++c) {
    const AcGePoint3d p = frame.GetCorner(c);
    b.left = std::min(b.left, p.x);
    b.right = std::max(b.right, p.x);
    b.bottom = std::min(b.bottom, p.y);
    b.top = std::max(b.top, p.y);
  }
  return b;
}

}  // namespace

void AssignGridCells(const CLayoutFrameArea& record, std::vector<CFrameGridCell>& cells, double t) {
  std::vector<double> left, right, bottom, top;
  for (const CFrameArea& frame : record.Frames()) {
    const Box b = BoxOf(frame);
    left.push_back(b.left);
    right.push_back(b.right);
    bottom.push_back(b.bottom);
    top.push_back(b.top);
  }
  const std::vector<int> rows = kvt::AssignBands(bottom, top, t);
  const std::vector<int> columns = kvt::AssignBands(left, right, t);
  cells.assign(rows.size(), CFrameGridCell{});
  for (size_t i = 0; i < rows.size(); ++i) cells[i] = CFrameGridCell{columns[i], rows[i]};
}

void SplitSharedCells(const CLayoutFrameArea& record, std::vector<CFrameGridCell>& cells) {
  const int n = static_cast<int>(cells.size());
  if (n < 2) return;
  std::vector<Box> boxes;
  int lastRow = 0;
  double rightmost = 0;
  for (int i = 0; i < n; ++i) {
    boxes.push_back(BoxOf(record.GetFrameAt(i)));
    lastRow = std::max(lastRow, cells[static_cast<size_t>(i)].row);
    rightmost = i == 0 ? boxes.back().right : std::max(rightmost, boxes.back().right);
  }
  for (int c = 0;; ++c) {
    auto inColumn = [&](int i) { return cells[static_cast<size_t>(i)].column == c; };
    bool occupied = false;
    for (int i = 0; i < n && !occupied; ++i) occupied = inColumn(i);
    if (!occupied) return;
    bool shared = false;
    for (int r = 0; r <= lastRow && !shared; ++r) {
      int inCell = 0;
      for (int i = 0; i < n; ++i)
        if (inColumn(i) && cells[static_cast<size_t>(i)].row == r) ++inCell;
      shared = inCell >= 2;
    }
    if (!shared) continue;
    double m = rightmost;
    for (int i = 0; i < n; ++i)
      if (inColumn(i)) m = std::min(m, boxes[static_cast<size_t>(i)].right);
    for (int i = 0; i < n; ++i)
      if (cells[static_cast<size_t>(i)].column > c) ++cells[static_cast<size_t>(i)].column;
    for (int i = 0; i < n; ++i)
      if (inColumn(i) && boxes[static_cast<size_t>(i)].left > m) cells[static_cast<size_t>(i)].column = c + 1;
  }
}

BOOL CompareGridCells(const CFrameGridCell& a, const CFrameGridCell& b, int order) {
  return kvt::CellBefore(a.row, a.column, b.row, b.column, order) ? TRUE : FALSE;
}

void SortLayoutFrameAreas(CLayoutFrameArea& record, int order) {
  const int n = record.GetFrameCount();
  if (n < 2) return;
  record.FramesWcsToUcs();
  double smallest = record.GetFrameAt(0).GetDiagonal();
  for (const CFrameArea& frame : record.Frames()) smallest = std::min(smallest, frame.GetDiagonal());
  std::vector<CFrameGridCell> cells;
  AssignGridCells(record, cells, 0.2 * smallest);
  SplitSharedCells(record, cells);
  CFrameAreaArray& frames = record.Frames();
  for (int i = 0; i < n - 1; ++i) {
    for (int j = i + 1; j < n; ++j) {
      if (CompareGridCells(cells[static_cast<size_t>(i)], cells[static_cast<size_t>(j)], order)) continue;
      std::swap(frames[i], frames[j]);
      std::swap(cells[static_cast<size_t>(i)], cells[static_cast<size_t>(j)]);
    }
  }
  record.FramesUcsToWcs();
}
