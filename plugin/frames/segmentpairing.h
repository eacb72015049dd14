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
#include <vector>

#include "arx/ge/ge.h"

namespace kvt {

// Items (non-negative numbers) found by two coordinates. An item is filed
// under every cell that its point's surroundings of `reach` touch (one cell
// mostly, up to four near cell borders), so a query looks at the one cell of
// its point and still meets every item within `reach` of it; the caller's
// test decides exactly. Cells share buckets (a table of about twice as many
// buckets as items, addressed by a hash of the cell): more candidates, never
// a missed one. All items are added before the first query, which builds
// the table with a radix sort: a query costs no search.
class GridIndex {
 public:
  // cellSize must be more than twice reach.
  GridIndex(double cellSize, double reach) : m_inverse(1.0 / cellSize), m_reach(reach) {}
  void Add(double x, double y, int item);
  // Room for n items to come.
  void Reserve(size_t n) { m_pending.reserve(n); }
  // The items filed near (x, y), ascending when they were added in
  // ascending order.
  std::pair<const int*, const int*> Near(double x, double y) const;
  // The smallest item >= from near (x, y) that accept takes; -1 when none.
  int First(double x, double y, int from, const std::function<bool(int)>& accept) const;
  // Every item near (x, y), each once.
  void ForEachNear(double x, double y, const std::function<void(int)>& visit) const;
  // A hint that (x, y) will be asked soon: its bucket is fetched ahead.
  void Prefetch(double x, double y) const;
  // Which of the items 0 to count - 1 have another item that `same` takes
  // as a neighbour (tested for each pair filed in one cell). It needs no
  // table: a caller that wants only this, or files only the items that
  // have neighbours, pays for no more.
  std::vector<char> ItemsWithNeighbours(int count, const std::function<bool(int, int)>& same) const;

 private:
  // An item filed under a cell, by a hash of the cell.
  struct Entry {
    std::uint32_t key;
    int item;
  };
  std::int64_t Coordinate(double v) const;
  static std::uint32_t CellKey(std::int64_t cx, std::int64_t cy);
  void Build() const;
  double m_inverse;
  double m_reach;
  std::vector<Entry> m_pending;  // as added; kept after the table is built
  mutable std::vector<std::uint32_t> m_begin;  // per bucket, and the end
  mutable std::vector<int> m_items;
  mutable std::uint32_t m_mask = 0;
  mutable bool m_built = false;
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
  // Ends are numbered 2 s (the piece's first point as read) and 2 s + 1;
  // turning a piece round makes the other one its start.
  std::uint32_t StartEnd(int s) const { return 2 * static_cast<std::uint32_t>(s) + m_turned[static_cast<size_t>(s)]; }
  const AcGePoint3d& EndPoint(std::uint32_t end) const {
    const PairSegment& seg = m_segs[end / 2];
    return ((end % 2) ^ m_turned[end / 2]) ? seg.end : seg.start;
  }
  void TurnRound(int s);
  // The first partner from `from` joining the end a and the point b, either
  // way round.
  int Connector(int i, int from, std::uint32_t a, const AcGePoint3d& b) const;
  // The rectangle of piece i, or false.
  bool PairOne(int i, const Found& found, bool& more);

  std::vector<PairSegment>& m_segs;
  bool m_sameColour;
  std::vector<char> m_free;
  std::vector<std::uint8_t> m_turned;
  // The ends (numbered as above) that another end meets; turning a piece
  // round changes nothing here. Only these can join pieces, and in a
  // drawing full of other lines they are few.
  GridIndex m_byEnd;
  // The pieces that can take part in a rectangle or in a turn of the scan
  // that matters (see the constructor), under their direction and the
  // opposite one.
  GridIndex m_byDirection;
  // Which ends another end meets, and which pieces another piece runs
  // along (either way round): a piece with neither needs no lookup.
  std::vector<char> m_endMet;
  std::vector<char> m_hasParallel;
};

}  // namespace kvt
