// Pairing straight pieces into rectangles, as the frame-area analysis does
// for the linework of a block and for the loose lines of a layout: a piece
// i, the first free piece j after it with the same direction and length (a
// reversed one is turned round in the buffer), the first free piece joining
// their starts, the first free piece joining their ends, and the rectangle
// test. The partners are found through indexes on end points and on
// direction vectors instead of by scanning the buffer, with the scan's
// result: the same partners, the same pieces turned round, the same order.
// The frame search of the older commands (getframeinfo.h) uses the point
// index as well.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "arx/ge/ge.h"

namespace kvt {

// Items (non-negative numbers, kept in ascending order per cell) found by
// two coordinates: a query looks at the cell of the point and its eight
// neighbours, so every item within one cell size of it is among the
// candidates; the caller's test decides exactly.
class GridIndex {
 public:
  explicit GridIndex(double cellSize) : m_cell(cellSize) {}
  void Add(double x, double y, int item);
  void Remove(double x, double y, int item);
  // The smallest item >= from near (x, y) that accept takes; -1 when none.
  int First(double x, double y, int from, const std::function<bool(int)>& accept) const;
  // Every item near (x, y) (ascending within a cell, cells one after the
  // other).
  void ForEachNear(double x, double y, const std::function<void(int)>& visit) const;
  void Clear() { m_cells.clear(); }

 private:
  using Key = std::uint64_t;
  std::int64_t Coordinate(double v) const;
  static Key MakeKey(std::int64_t cx, std::int64_t cy);
  double m_cell;
  std::unordered_map<Key, std::vector<int>> m_cells;
};

// 1 when p2 - p1 equals p3 - p4 and is perpendicular to p3 - p2 (vector
// tolerance 1e-5). With echo set a failure prints which test failed.
int IsRectangle(const AcGePoint3d& p1, const AcGePoint3d& p2, const AcGePoint3d& p3, const AcGePoint3d& p4,
                int echo = 0);

struct PairSegment {
  AcGePoint3d start;
  AcGePoint3d end;
  int colour = 256;
};

class SegmentPairing {
 public:
  // The rectangle start(i), end(i), end(j), start(j) of the pieces i and j
  // with the connectors k and m; answers false to end the pairing.
  using Found = std::function<bool(int i, int j, int k, int m)>;

  // segments: the buffer, whose pieces the pairing turns round where the
  // scan would. sameColour: partners only of the first piece's colour.
  SegmentPairing(std::vector<PairSegment>& segments, bool sameColour);

  // Pairs every piece in order. stop is asked before each first piece and
  // ends the pairing when it answers true (then the answer is false);
  // progress is told each first piece done.
  bool Run(const Found& found, const std::function<bool()>& stop = {},
           const std::function<void(int)>& progress = {});

 private:
  AcGeVector3d Direction(int s) const { return m_segs[s].end - m_segs[s].start; }
  bool Free(int s) const { return m_free[static_cast<size_t>(s)] != 0; }
  bool Partner(int i, int s) const { return Free(s) && (!m_sameColour || m_segs[s].colour == m_segs[i].colour); }
  void Index(int s);
  void Unindex(int s);
  void TurnRound(int s);
  // The first partner from `from` joining a and b, either way round.
  int Connector(int i, int from, const AcGePoint3d& a, const AcGePoint3d& b) const;
  // The rectangle of piece i, or false.
  bool PairOne(int i, const Found& found, bool& more);

  std::vector<PairSegment>& m_segs;
  bool m_sameColour;
  std::vector<char> m_free;
  GridIndex m_byStart;
  GridIndex m_byEnd;
  GridIndex m_byDirection;
};

}  // namespace kvt
