#include "segmentpairing.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "arx/services/adslib.h"

namespace kvt {

namespace {

// Vectors compare within 1e-5, points within the host's tolerance.
const AcGeTol kVectorTol(AcGeContext::gTol.equalPoint(), 1e-5);
constexpr double kPointCell = 1e-6;
constexpr double kVectorCell = 1e-4;

bool Same(const AcGePoint3d& a, const AcGePoint3d& b) { return a.isEqualTo(b); }

}  // namespace

// ---------------------------------------------------------------- grid index

std::int64_t GridIndex::Coordinate(double v) const {
  const double c = std::floor(v / m_cell);
  // Far coordinates share the outermost cells: more candidates, never a
  // missed one.
  constexpr double kLimit = 4.0e18;
  if (!(c > -kLimit)) return static_cast<std::int64_t>(-kLimit);
  if (!(c < kLimit)) return static_cast<std::int64_t>(kLimit);
  return static_cast<std::int64_t>(c);
}

GridIndex::Key GridIndex::MakeKey(std::int64_t cx, std::int64_t cy) {
  // Cells whose numbers differ by 2^32 share a key: more candidates only.
  return (static_cast<Key>(static_cast<std::uint32_t>(cx)) << 32) | static_cast<std::uint32_t>(cy);
}

void GridIndex::Add(double x, double y, int item) {
  std::vector<int>& items = m_cells[MakeKey(Coordinate(x), Coordinate(y))];
  items.insert(std::upper_bound(items.begin(), items.end(), item), item);
}

void GridIndex::Remove(double x, double y, int item) {
  auto it = m_cells.find(MakeKey(Coordinate(x), Coordinate(y)));
  if (it == m_cells.end()) return;
  std::vector<int>& items = it->second;
  auto at = std::lower_bound(items.begin(), items.end(), item);
  if (at != items.end() && *at == item) items.erase(at);
  if (items.empty()) m_cells.erase(it);
}

int GridIndex::First(double x, double y, int from, const std::function<bool(int)>& accept) const {
  const std::int64_t cx = Coordinate(x);
  const std::int64_t cy = Coordinate(y);
  int best = -1;
  for (std::int64_t dx = -1; dx <= 1; ++dx) {
    for (std::int64_t dy = -1; dy <= 1; ++dy) {
      auto it = m_cells.find(MakeKey(cx + dx, cy + dy));
      if (it == m_cells.end()) continue;
      const std::vector<int>& items = it->second;
      for (auto at = std::lower_bound(items.begin(), items.end(), from); at != items.end(); ++at) {
        if (best >= 0 && *at >= best) break;
        if (accept(*at)) {
          best = *at;
          break;
        }
      }
    }
  }
  return best;
}

void GridIndex::ForEachNear(double x, double y, const std::function<void(int)>& visit) const {
  const std::int64_t cx = Coordinate(x);
  const std::int64_t cy = Coordinate(y);
  for (std::int64_t dx = -1; dx <= 1; ++dx) {
    for (std::int64_t dy = -1; dy <= 1; ++dy) {
      auto it = m_cells.find(MakeKey(cx + dx, cy + dy));
      if (it == m_cells.end()) continue;
      // A copy: the visitor may change the index.
      const std::vector<int> items = it->second;
      for (int item : items) visit(item);
    }
  }
}

// ---------------------------------------------------------------- rectangle test

int IsRectangle(const AcGePoint3d& p1, const AcGePoint3d& p2, const AcGePoint3d& p3, const AcGePoint3d& p4,
                int echo) {
  const AcGeVector3d side = p2 - p1;
  if (!side.isEqualTo(p3 - p4, kVectorTol)) {
    if (echo) acutPrintf(L"矩形判断之平行四边形判断失败\n");
    return 0;
  }
  if (!side.isPerpendicularTo(p3 - p2, kVectorTol)) {
    if (echo) acutPrintf(L"矩形判断之直角判断失败\n");
    return 0;
  }
  return 1;
}

// ---------------------------------------------------------------- pairing

SegmentPairing::SegmentPairing(std::vector<PairSegment>& segments, bool sameColour)
    : m_segs(segments),
      m_sameColour(sameColour),
      m_free(segments.size(), 1),
      m_byStart(kPointCell),
      m_byEnd(kPointCell),
      m_byDirection(kVectorCell) {
  for (int s = 0; s < static_cast<int>(m_segs.size()); ++s) Index(s);
}

void SegmentPairing::Index(int s) {
  const PairSegment& seg = m_segs[static_cast<size_t>(s)];
  const AcGeVector3d d = seg.end - seg.start;
  m_byStart.Add(seg.start.x, seg.start.y, s);
  m_byEnd.Add(seg.end.x, seg.end.y, s);
  m_byDirection.Add(d.x, d.y, s);
}

void SegmentPairing::Unindex(int s) {
  const PairSegment& seg = m_segs[static_cast<size_t>(s)];
  const AcGeVector3d d = seg.end - seg.start;
  m_byStart.Remove(seg.start.x, seg.start.y, s);
  m_byEnd.Remove(seg.end.x, seg.end.y, s);
  m_byDirection.Remove(d.x, d.y, s);
}

void SegmentPairing::TurnRound(int s) {
  Unindex(s);
  PairSegment& seg = m_segs[static_cast<size_t>(s)];
  std::swap(seg.start, seg.end);
  Index(s);
}

int SegmentPairing::Connector(int i, int from, const AcGePoint3d& a, const AcGePoint3d& b) const {
  const int forward = m_byStart.First(a.x, a.y, from, [&](int k) {
    return Partner(i, k) && Same(m_segs[k].start, a) && Same(m_segs[k].end, b);
  });
  const int backward = m_byStart.First(b.x, b.y, from, [&](int k) {
    return Partner(i, k) && Same(m_segs[k].start, b) && Same(m_segs[k].end, a);
  });
  if (forward < 0) return backward;
  if (backward < 0) return forward;
  return std::min(forward, backward);
}

bool SegmentPairing::PairOne(int i, const Found& found, bool& more) {
  const PairSegment& first = m_segs[static_cast<size_t>(i)];
  const AcGePoint3d s = first.start;
  const AcGePoint3d e = first.end;
  const AcGeVector3d d = e - s;
  const int from = i + 1;
  auto forward = [&](int j) { return Direction(j).isEqualTo(d, kVectorTol); };
  auto reversed = [&](int j) { return !forward(j) && Direction(j).isEqualTo(-d, kVectorTol); };

  // The scan would try every parallel piece in order; only one whose
  // (turned) start is joined to this start by some free piece can pass
  // the first connector, so those are the candidates.
  std::vector<int> candidates;
  auto candidatesAt = [&](const AcGePoint3d& p) {
    m_byStart.ForEachNear(p.x, p.y, [&](int j) {
      if (j >= from && Partner(i, j) && Same(m_segs[j].start, p) && forward(j)) candidates.push_back(j);
    });
    m_byEnd.ForEachNear(p.x, p.y, [&](int j) {
      if (j >= from && Partner(i, j) && Same(m_segs[j].end, p) && reversed(j)) candidates.push_back(j);
    });
  };
  m_byStart.ForEachNear(s.x, s.y, [&](int k) {
    if (k >= from && Partner(i, k) && Same(m_segs[k].start, s)) candidatesAt(m_segs[k].end);
  });
  m_byEnd.ForEachNear(s.x, s.y, [&](int k) {
    if (k >= from && Partner(i, k) && Same(m_segs[k].end, s)) candidatesAt(m_segs[k].start);
  });
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());

  int winner = -1, k = -1, m = -1;
  for (int j : candidates) {
    const bool turn = reversed(j);
    const AcGePoint3d js = turn ? m_segs[j].end : m_segs[j].start;
    const AcGePoint3d je = turn ? m_segs[j].start : m_segs[j].end;
    k = Connector(i, from, s, js);
    if (k < 0) continue;
    m = Connector(i, from, e, je);
    if (m < 0) continue;
    if (!IsRectangle(s, e, je, js)) continue;
    winner = j;
    break;
  }

  // The scan turns round every reversed parallel piece it takes on its way.
  std::vector<int> turned;
  const AcGeVector3d back = -d;
  m_byDirection.ForEachNear(back.x, back.y, [&](int j) {
    if (j >= from && (winner < 0 || j <= winner) && Partner(i, j) && reversed(j)) turned.push_back(j);
  });
  for (int j : turned) TurnRound(j);

  if (winner < 0) return false;
  for (int used : {winner, k, m}) {
    if (Free(used)) {
      Unindex(used);
      m_free[static_cast<size_t>(used)] = 0;
    }
  }
  more = found(i, winner, k, m);
  return true;
}

bool SegmentPairing::Run(const Found& found, const std::function<bool()>& stop,
                         const std::function<void(int)>& progress) {
  bool more = true;
  for (int i = 0; i < static_cast<int>(m_segs.size()) && more; ++i) {
    if (stop && stop()) return false;
    if (Free(i)) {
      PairOne(i, found, more);
      // A piece is a partner only of pieces before it: done with it.
      if (Free(i)) Unindex(i);
    }
    if (progress) progress(i);
  }
  return true;
}

}  // namespace kvt
