#include "segmentpairing.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>

#include "arx/services/adslib.h"

namespace kvt {

namespace {

// Vectors compare within 1e-5, points within the host's tolerance.
const AcGeTol kVectorTol(AcGeContext::gTol.equalPoint(), 1e-5);
// Points and vectors are filed a little beyond their tolerances.
constexpr double kPointCell = 1e-6;
constexpr double kPointReach = 1e-9;
constexpr double kVectorCell = 1e-3;
constexpr double kVectorReach = 2e-5;

bool Same(const AcGePoint3d& a, const AcGePoint3d& b) { return a.isEqualTo(b); }

}  // namespace

// ---------------------------------------------------------------- grid index

namespace {

// The floor of a number well inside the range of 64-bit integers, without
// a library call.
std::int64_t Floor(double v) {
  const std::int64_t t = static_cast<std::int64_t>(v);
  return v < static_cast<double>(t) ? t - 1 : t;
}

}  // namespace

std::int64_t GridIndex::Coordinate(double v) const {
  if (std::fabs(v * m_inverse) < 1e15) return Floor(v * m_inverse);
  const double c = std::floor(v * m_inverse);
  // Far coordinates share the outermost cells: more candidates, never a
  // missed one.
  constexpr double kLimit = 4.0e18;
  if (!(c > -kLimit)) return static_cast<std::int64_t>(-kLimit);
  if (!(c < kLimit)) return static_cast<std::int64_t>(kLimit);
  return static_cast<std::int64_t>(c);
}

std::uint32_t GridIndex::CellKey(std::int64_t cx, std::int64_t cy) {
  const std::uint64_t h = (static_cast<std::uint64_t>(cx) * 0x9E3779B97F4A7C15ULL) ^
                          (static_cast<std::uint64_t>(cy) * 0xC2B2AE3D27D4EB4FULL);
  return static_cast<std::uint32_t>((h ^ (h >> 31)) >> 32);
}

void GridIndex::Add(double x, double y, int item) {
  m_built = false;
  // The cells within reach: mostly the point's own, a neighbour only when
  // the point lies within reach of a border (the reach has room to spare
  // over the callers' tolerances, so rounding here never loses a cell).
  const double vx = x * m_inverse, vy = y * m_inverse;
  if (std::fabs(vx) < 1e15 && std::fabs(vy) < 1e15) {
    const std::int64_t cx = Floor(vx), cy = Floor(vy);
    const double rx = m_reach * m_inverse;
    const double fx = vx - static_cast<double>(cx), fy = vy - static_cast<double>(cy);
    if (fx > rx && fx < 1 - rx && fy > rx && fy < 1 - rx) {
      m_pending.push_back({CellKey(cx, cy), item});
      return;
    }
  }
  const std::int64_t x0 = Coordinate(x - m_reach), x1 = Coordinate(x + m_reach);
  const std::int64_t y0 = Coordinate(y - m_reach), y1 = Coordinate(y + m_reach);
  for (std::int64_t cx = x0; cx <= x1; ++cx)
    for (std::int64_t cy = y0; cy <= y1; ++cy) m_pending.push_back({CellKey(cx, cy), item});
}

void GridIndex::Build() const {
  std::uint32_t buckets = 1024;
  // About one item per bucket: every user compares what it finds, and a
  // smaller table is walked and counted in faster than a sparse one.
  while (buckets < m_pending.size() && buckets < (1u << 26)) buckets *= 2;
  m_mask = buckets - 1;
  // The items in bucket order, each bucket's items in the order added: a
  // stable radix sort of two passes over half the bucket bits each. A
  // counting sort straight into the buckets would write all over tables
  // larger than the caches; each pass here writes to a few thousand
  // sequential streams and counts in a table that stays in the first level.
  const int bits = std::countr_zero(buckets);
  const int lowBits = bits / 2;
  const size_t n = m_pending.size();
  std::unique_ptr<Entry[]> sorted(new Entry[n]), by(new Entry[n]);
  auto pass = [n](const Entry* from, Entry* to, int shift, std::uint32_t digits) {
    std::vector<std::uint32_t> next(static_cast<size_t>(digits) + 2, 0);
    for (size_t k = 0; k < n; ++k) ++next[((from[k].key >> shift) & digits) + 1];
    for (size_t d = 1; d < next.size(); ++d) next[d] += next[d - 1];
    for (size_t k = 0; k < n; ++k) to[next[(from[k].key >> shift) & digits]++] = from[k];
  };
  pass(m_pending.data(), by.get(), 0, (1u << lowBits) - 1);
  pass(by.get(), sorted.get(), lowBits, (1u << (bits - lowBits)) - 1);
  // Sorted, the bucket starts fill in one forward walk.
  m_begin.assign(static_cast<size_t>(buckets) + 1, 0);
  m_items.resize(n);
  for (size_t k = 0; k < n; ++k) {
    ++m_begin[(sorted[k].key & m_mask) + 1];
    m_items[k] = sorted[k].item;
  }
  for (std::uint32_t b = 0; b < buckets; ++b) m_begin[b + 1] += m_begin[b];
  m_built = true;
}

std::pair<const int*, const int*> GridIndex::Near(double x, double y) const {
  if (!m_built) Build();
  const std::uint32_t b = CellKey(Coordinate(x), Coordinate(y)) & m_mask;
  return {m_items.data() + m_begin[b], m_items.data() + m_begin[b + 1]};
}

int GridIndex::First(double x, double y, int from, const std::function<bool(int)>& accept) const {
  const auto [begin, end] = Near(x, y);
  int best = -1;
  for (const int* at = begin; at != end; ++at)
    if (*at >= from && (best < 0 || *at < best) && accept(*at)) best = *at;
  return best;
}

void GridIndex::Prefetch(double x, double y) const {
  if (!m_built) Build();
  const std::uint32_t b = CellKey(Coordinate(x), Coordinate(y)) & m_mask;
  __builtin_prefetch(&m_begin[b]);
  __builtin_prefetch(m_items.data() + m_begin[b]);
}

std::vector<char> GridIndex::ItemsWithNeighbours(int count, const std::function<bool(int, int)>& same) const {
  std::vector<char> met(static_cast<size_t>(count), 0);
  // Most items are alone in their cell. A table of bits, about sixteen per
  // item, marks each key seen and each seen twice; only the items of keys
  // seen twice (those of one cell, and some whose keys share the bits by
  // chance) are sorted by key and compared.
  int bits = 10;
  while (bits < 30 && (size_t{1} << bits) < 16 * m_pending.size()) ++bits;
  const std::uint32_t mask = (std::uint32_t{1} << bits) - 1;
  std::vector<std::uint64_t> seen(size_t{1} << (bits - 6), 0), twice(seen.size(), 0);
  for (const Entry& e : m_pending) {
    const std::uint32_t b = e.key & mask;
    const std::uint64_t bit = std::uint64_t{1} << (b & 63);
    twice[b >> 6] |= seen[b >> 6] & bit;
    seen[b >> 6] |= bit;
  }
  std::vector<Entry> shared;
  for (const Entry& e : m_pending) {
    const std::uint32_t b = e.key & mask;
    if (twice[b >> 6] & (std::uint64_t{1} << (b & 63))) shared.push_back(e);
  }
  std::sort(shared.begin(), shared.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
  for (size_t begin = 0, end = 0; begin < shared.size(); begin = end) {
    for (end = begin + 1; end < shared.size() && shared[end].key == shared[begin].key;) ++end;
    for (size_t x = begin; x < end; ++x) {
      const int a = shared[x].item;
      if (met[static_cast<size_t>(a)]) continue;
      for (size_t y = begin; y < end; ++y) {
        const int c = shared[y].item;
        if (c == a || !same(a, c)) continue;
        met[static_cast<size_t>(a)] = met[static_cast<size_t>(c)] = 1;
        break;
      }
    }
  }
  return met;
}

void GridIndex::ForEachNear(double x, double y, const std::function<void(int)>& visit) const {
  const auto [begin, end] = Near(x, y);
  for (const int* at = begin; at != end; ++at) visit(*at);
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
      m_turned(segments.size(), 0),
      m_byEnd(kPointCell, kPointReach),
      m_byDirection(kVectorCell, kVectorReach) {
  const std::uint32_t n = static_cast<std::uint32_t>(m_segs.size());
  {
    GridIndex allEnds(kPointCell, kPointReach);
    allEnds.Reserve(2 * static_cast<size_t>(n) + n / 8);
    for (std::uint32_t end = 0; end < 2 * n; ++end)
      allEnds.Add(EndPoint(end).x, EndPoint(end).y, static_cast<int>(end));
    m_endMet = allEnds.ItemsWithNeighbours(static_cast<int>(2 * n), [this](int a, int b) {
      return Same(EndPoint(static_cast<std::uint32_t>(a)), EndPoint(static_cast<std::uint32_t>(b)));
    });
  }
  for (std::uint32_t end = 0; end < 2 * n; ++end)
    if (m_endMet[end]) m_byEnd.Add(EndPoint(end).x, EndPoint(end).y, static_cast<int>(end));
  // All four pieces of a rectangle meet others at both ends. A piece that
  // does not can take part only by being turned round as the scan turns
  // pieces, which matters only where a turn can reach such a piece through
  // a chain of parallel pieces. So the pieces filed by direction are those
  // and every piece parallel to one of them, step by step: in a drawing of
  // loose lines a few, and every other piece is known at once to have no
  // partner. Nothing is turned round yet: the pieces are as read.
  auto parallel = [this](std::uint32_t a, std::uint32_t b) {
    const AcGeVector3d da = m_segs[a].end - m_segs[a].start;
    const AcGeVector3d db = m_segs[b].end - m_segs[b].start;
    return da.isEqualTo(db, kVectorTol) || da.isEqualTo(-db, kVectorTol);
  };
  std::vector<char> filed(n, 0);
  std::vector<std::uint32_t> added;
  for (std::uint32_t s = 0; s < n; ++s) {
    if (m_endMet[2 * s] && m_endMet[2 * s + 1]) {
      filed[s] = 1;
      added.push_back(s);
    }
  }
  auto file = [](GridIndex& index, const AcGeVector3d& d, std::uint32_t s) {
    index.Add(d.x, d.y, static_cast<int>(s));
    index.Add(-d.x, -d.y, static_cast<int>(s));
  };
  while (!added.empty() && added.size() < n) {
    GridIndex step(kVectorCell, kVectorReach);
    for (std::uint32_t s : added) file(step, m_segs[s].end - m_segs[s].start, s);
    added.clear();
    for (std::uint32_t s = 0; s < n; ++s) {
      if (filed[s]) continue;
      const AcGeVector3d d = m_segs[s].end - m_segs[s].start;
      const auto [begin, end] = step.Near(d.x, d.y);
      if (std::any_of(begin, end, [&](int t) { return parallel(s, static_cast<std::uint32_t>(t)); })) added.push_back(s);
    }
    for (std::uint32_t s : added) filed[s] = 1;
  }
  for (std::uint32_t s = 0; s < n; ++s)
    if (filed[s]) file(m_byDirection, m_segs[s].end - m_segs[s].start, s);
  m_hasParallel = m_byDirection.ItemsWithNeighbours(static_cast<int>(n), [&parallel](int a, int b) {
    return parallel(static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b));
  });
}

void SegmentPairing::TurnRound(int s) {
  std::swap(m_segs[static_cast<size_t>(s)].start, m_segs[static_cast<size_t>(s)].end);
  m_turned[static_cast<size_t>(s)] ^= 1;
}

int SegmentPairing::Connector(int i, int from, std::uint32_t a, const AcGePoint3d& b) const {
  // An end no other end meets is joined to nothing.
  if (!m_endMet[a]) return -1;
  const AcGePoint3d& pa = EndPoint(a);
  const auto [begin, end] = m_byEnd.Near(pa.x, pa.y);
  int first = -1;
  for (const int* at = begin; at != end; ++at) {
    const int k = *at / 2;
    if (k < from || (first >= 0 && k >= first) || !Partner(i, k)) continue;
    const PairSegment& seg = m_segs[static_cast<size_t>(k)];
    if ((Same(seg.start, pa) && Same(seg.end, b)) || (Same(seg.start, b) && Same(seg.end, pa))) first = k;
  }
  return first;
}

bool SegmentPairing::PairOne(int i, const Found& found, bool& more) {
  // No piece along this one: no parallel side, nothing to turn round.
  if (!m_hasParallel[static_cast<size_t>(i)]) return false;
  const std::uint32_t startEnd = StartEnd(i);
  const AcGePoint3d s = m_segs[static_cast<size_t>(i)].start;
  const AcGePoint3d e = m_segs[static_cast<size_t>(i)].end;
  const AcGeVector3d d = e - s;
  const int from = i + 1;
  auto forward = [&](int j) { return Direction(j).isEqualTo(d, kVectorTol); };
  auto reversed = [&](int j) { return !forward(j) && Direction(j).isEqualTo(-d, kVectorTol); };

  // The scan would try every parallel piece in order; only one whose
  // (turned) start is joined to this start by some free piece can pass
  // the first connector, so those are the candidates.
  std::vector<int> candidates;
  const bool startMet = m_endMet[startEnd] != 0;
  auto candidatesAt = [&](std::uint32_t end) {
    const AcGePoint3d& p = EndPoint(end);
    // An end that no other end meets is filed nowhere; the only end at its
    // point is its own.
    const int alone = static_cast<int>(end);
    const auto [begin, stop] = m_endMet[end] ? m_byEnd.Near(p.x, p.y) : std::pair<const int*, const int*>(&alone, &alone + 1);
    for (const int* at = begin; at != stop; ++at) {
      const int j = *at / 2;
      const std::uint32_t other = static_cast<std::uint32_t>(*at);
      if (j < from || !Partner(i, j) || !Same(EndPoint(other), p)) continue;
      const bool isStart = other == StartEnd(j);
      if ((isStart && forward(j)) || (!isStart && reversed(j))) candidates.push_back(j);
    }
  };
  if (startMet) {
    const auto [begin, stop] = m_byEnd.Near(s.x, s.y);
    for (const int* at = begin; at != stop; ++at) {
      const int k = *at / 2;
      const std::uint32_t end = static_cast<std::uint32_t>(*at);
      if (k >= from && Partner(i, k) && Same(EndPoint(end), s)) candidatesAt(end ^ 1u);
    }
  }
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());

  int winner = -1, k = -1, m = -1;
  for (int j : candidates) {
    const bool turn = reversed(j);
    const AcGePoint3d js = turn ? m_segs[j].end : m_segs[j].start;
    const AcGePoint3d je = turn ? m_segs[j].start : m_segs[j].end;
    k = Connector(i, from, startEnd, js);
    if (k < 0) continue;
    m = Connector(i, from, startEnd ^ 1u, je);
    if (m < 0) continue;
    if (!IsRectangle(s, e, je, js)) continue;
    winner = j;
    break;
  }

  // The scan turns round every reversed parallel piece it takes on its way:
  // the pieces along the opposite of this piece's direction.
  const auto [begin, stop] = m_byDirection.Near(-d.x, -d.y);
  for (const int* at = begin; at != stop; ++at) {
    const int j = *at;
    if (j >= from && (winner < 0 || j <= winner) && Partner(i, j) && reversed(j)) TurnRound(j);
  }

  if (winner < 0) return false;
  for (int used : {winner, k, m}) m_free[static_cast<size_t>(used)] = 0;
  more = found(i, winner, k, m);
  return true;
}

bool SegmentPairing::Run(const Found& found, const std::function<bool()>& stop,
                         const std::function<void(int)>& progress) {
  bool more = true;
  const int n = static_cast<int>(m_segs.size());
  constexpr int kAhead = 8;  // the lookups are random: fetch a few pieces ahead
  for (int i = 0; i < n && more; ++i) {
    if (i + kAhead < n && m_hasParallel[static_cast<size_t>(i + kAhead)]) {
      const PairSegment& next = m_segs[static_cast<size_t>(i + kAhead)];
      m_byEnd.Prefetch(next.start.x, next.start.y);
      m_byEnd.Prefetch(next.end.x, next.end.y);
      const AcGeVector3d d = next.end - next.start;
      m_byDirection.Prefetch(-d.x, -d.y);
      m_byDirection.Prefetch(d.x, d.y);
    }
    if (stop && stop()) return false;
    if (Free(i)) PairOne(i, found, more);
    if (progress) progress(i);
  }
  return true;
}

}  // namespace kvt
