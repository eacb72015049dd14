// What the reading orders of frames share: bands of frames along one axis
// (rows or columns) and the comparison of grid cells in the eight orders
// (FrameSortType 0 to 7: rows top to bottom or bottom to top, each left to
// right or right to left; or columns left to right or right to left, each
// top to bottom or bottom to top).
#pragma once

#include <vector>

namespace kvt {

// Bands along one axis, numbered from the low end: the lowest frame without
// a band starts one (the first of equals); a frame that reaches into the
// band by more than t (its low end below the band's high end, further than
// t) joins it, and the band's high end grows to the frame that reaches
// furthest; when no frame joins any more the next band starts. low and
// high are each frame's extent along the axis.
std::vector<int> AssignBands(const std::vector<double>& low, const std::vector<double>& high, double t);

// Does the cell (rowA, columnA) come before (rowB, columnB) in the order?
// Rows count from the bottom. Equal cells: false. An order outside 0 to 7
// reads as 0.
bool CellBefore(int rowA, int columnA, int rowB, int columnB, int order);

}  // namespace kvt
