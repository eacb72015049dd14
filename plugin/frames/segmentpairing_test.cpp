// The indexed pairing against the plain scan it replaces: on many random
// buffers of pieces on a small grid (so that ends meet, pieces repeat and
// run both ways), both find the same rectangles with the same partners in
// the same order and leave the same pieces turned round (but for pieces
// that no turn of the scan can make part of a rectangle). Also the rectangle
// test and the grid index on its own.
#include "segmentpairing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace {

using kvt::PairSegment;

const AcGeTol kVec(AcGeContext::gTol.equalPoint(), 1e-5);

struct Pairing {
  std::array<int, 4> pieces;
  bool operator==(const Pairing& o) const { return pieces == o.pieces; }
};

// The scan, as the frame-area analysis describes it.
std::vector<Pairing> Scan(std::vector<PairSegment>& segs, bool sameColour, int limit) {
  const int n = static_cast<int>(segs.size());
  std::vector<int> flag(static_cast<size_t>(n), 1);
  std::vector<Pairing> out;
  auto partner = [&](int i, int s) { return flag[s] == 1 && (!sameColour || segs[s].colour == segs[i].colour); };
  auto joins = [&](int s, const AcGePoint3d& a, const AcGePoint3d& b) {
    return (segs[s].start.isEqualTo(a) && segs[s].end.isEqualTo(b)) ||
           (segs[s].start.isEqualTo(b) && segs[s].end.isEqualTo(a));
  };
  for (int i = 0; i < n; ++i) {
    if (flag[i] != 1) continue;
    const AcGeVector3d d = segs[i].end - segs[i].start;
    for (int j = i + 1; j < n; ++j) {
      if (!partner(i, j)) continue;
      if ((segs[j].end - segs[j].start).isEqualTo(d, kVec)) {
      } else if ((segs[j].start - segs[j].end).isEqualTo(d, kVec)) {
        std::swap(segs[j].start, segs[j].end);
      } else {
        continue;
      }
      int k = -1, m = -1;
      for (int c = i + 1; c < n && k < 0; ++c)
        if (partner(i, c) && joins(c, segs[i].start, segs[j].start)) k = c;
      if (k < 0) continue;
      for (int c = i + 1; c < n && m < 0; ++c)
        if (partner(i, c) && joins(c, segs[i].end, segs[j].end)) m = c;
      if (m < 0) continue;
      if (!kvt::IsRectangle(segs[i].start, segs[i].end, segs[j].end, segs[j].start)) continue;
      flag[j] = flag[k] = flag[m] = 0;
      out.push_back({{i, j, k, m}});
      break;
    }
    if (static_cast<int>(out.size()) >= limit) break;
  }
  return out;
}

std::vector<PairSegment> RandomPieces(std::mt19937& rng, int count) {
  std::uniform_int_distribution<int> coord(0, 4);
  std::uniform_int_distribution<int> colour(1, 2);
  std::vector<PairSegment> segs;
  while (static_cast<int>(segs.size()) < count) {
    PairSegment s;
    s.start.set(coord(rng) * 10.0, coord(rng) * 10.0, 0);
    // Mostly sides of the grid's cells, some diagonals and longer pieces.
    switch (rng() % 5) {
      case 0: s.end = s.start + AcGeVector3d(10, 0, 0); break;
      case 1: s.end = s.start + AcGeVector3d(-10, 0, 0); break;
      case 2: s.end = s.start + AcGeVector3d(0, 10, 0); break;
      case 3: s.end = s.start + AcGeVector3d(0, -10, 0); break;
      default: s.end.set(coord(rng) * 10.0, coord(rng) * 10.0, 0); break;
    }
    s.colour = colour(rng);
    segs.push_back(s);
  }
  return segs;
}

TEST(SegmentPairing, FindsWhatTheScanFindsOnRandomBuffers) {
  std::mt19937 rng(20240613);
  int rectangles = 0;
  for (int round = 0; round < 400; ++round) {
    const int count = 4 + static_cast<int>(rng() % 60);
    const bool sameColour = round % 3 == 0;
    const int limit = round % 7 == 0 ? 2 : 1 << 30;
    std::mt19937 replay = rng;
    std::vector<PairSegment> scanned = RandomPieces(rng, count);
    std::vector<PairSegment> indexed = scanned;
    const std::vector<Pairing> expected = Scan(scanned, sameColour, limit);
    std::vector<Pairing> got;
    kvt::SegmentPairing pairing(indexed, sameColour);
    pairing.Run([&](int i, int j, int k, int m) {
      got.push_back({{i, j, k, m}});
      return static_cast<int>(got.size()) < limit;
    });
    ASSERT_EQ(got.size(), expected.size()) << "round " << round;
    for (size_t r = 0; r < got.size(); ++r) EXPECT_EQ(got[r].pieces, expected[r].pieces) << "round " << round;
    // A piece that meets no other at one end can be in no rectangle; the
    // pairing leaves it as read unless a chain of parallel pieces joins it
    // to a piece that meets others at both ends, and turns every other
    // piece round as the scan turns it.
    const std::vector<PairSegment> read = RandomPieces(replay, count);
    std::vector<char> joined(read.size(), 0);
    auto met = [&](size_t s, const AcGePoint3d& p, const AcGePoint3d& own) {
      if (own.isEqualTo(p)) return true;
      for (size_t o = 0; o < read.size(); ++o)
        if (o != s && (read[o].start.isEqualTo(p) || read[o].end.isEqualTo(p))) return true;
      return false;
    };
    for (size_t s = 0; s < read.size(); ++s)
      joined[s] = met(s, read[s].start, read[s].end) && met(s, read[s].end, read[s].start);
    for (bool grew = true; grew;) {
      grew = false;
      for (size_t s = 0; s < read.size(); ++s) {
        if (joined[s]) continue;
        const AcGeVector3d d = read[s].end - read[s].start;
        for (size_t o = 0; o < read.size() && !joined[s]; ++o) {
          const AcGeVector3d e = read[o].end - read[o].start;
          if (joined[o] && (d.isEqualTo(e, kVec) || d.isEqualTo(-e, kVec))) joined[s] = grew = true;
        }
      }
    }
    for (size_t s = 0; s < scanned.size(); ++s) {
      const PairSegment& want = joined[s] ? scanned[s] : read[s];
      EXPECT_TRUE(indexed[s].start == want.start && indexed[s].end == want.end) << "round " << round << " piece " << s;
    }
    rectangles += static_cast<int>(got.size());
  }
  EXPECT_GT(rectangles, 100);  // the buffers do hold rectangles
}

TEST(SegmentPairing, StopsWhenAskedAndReportsProgress) {
  std::vector<PairSegment> segs = {{{0, 0, 0}, {10, 0, 0}}, {{0, 10, 0}, {10, 10, 0}},
                                   {{0, 0, 0}, {0, 10, 0}}, {{10, 0, 0}, {10, 10, 0}}};
  int asked = 0;
  std::vector<int> progress;
  kvt::SegmentPairing stopped(segs, false);
  EXPECT_FALSE(stopped.Run([](int, int, int, int) { return true; }, [&] { return ++asked > 2; },
                           [&](int i) { progress.push_back(i); }));
  EXPECT_EQ(progress, (std::vector<int>{0, 1}));
  std::vector<std::array<int, 4>> found;
  kvt::SegmentPairing full(segs, false);
  EXPECT_TRUE(full.Run([&](int i, int j, int k, int m) {
    found.push_back({i, j, k, m});
    return true;
  }));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], (std::array<int, 4>{0, 1, 2, 3}));
}

TEST(SegmentPairing, RectangleTestNeedsParallelEqualSidesAndARightAngle) {
  const struct {
    AcGePoint3d p1, p2, p3, p4;
    int rectangle;
  } cases[] = {
      {{0, 0, 0}, {420, 0, 0}, {420, 297, 0}, {0, 297, 0}, 1},
      {{0, 0, 0}, {100, 100, 0}, {0, 200, 0}, {-100, 100, 0}, 1},              // turned by 45 degrees
      {{0, 0, 0}, {100, 0, 0}, {150, 100, 0}, {50, 100, 0}, 0},                 // a parallelogram
      {{0, 0, 0}, {100, 0, 0}, {90, 100, 0}, {10, 100, 0}, 0},                  // a trapezoid
      {{0, 0, 0}, {420, 0, 0}, {420, 297, 0}, {0.000001, 297, 0}, 1},           // within 1e-5
      {{0, 0, 0}, {420, 0, 0}, {420, 297, 0}, {0.0001, 297, 0}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(kvt::IsRectangle(c.p1, c.p2, c.p3, c.p4), c.rectangle) << c.p3.x;
}

TEST(GridIndex, FindsEveryItemWithinReachAcrossCellBordersAndTheSmallestAccepted) {
  kvt::GridIndex index(1.0, 0.01);
  const std::vector<std::pair<double, double>> points = {
      {5.0, 5.0}, {1.001, 0.5}, {1.0005, 0.999}, {1e300, -1e300}, {0.999, 0.5}, {-1e300, 1e300}};
  for (size_t i = 0; i < points.size(); ++i) index.Add(points[i].first, points[i].second, static_cast<int>(i));
  // The index offers candidates (its cell, and whatever shares its bucket);
  // the caller's test decides, as here by the distance.
  auto within = [&](double x, double y) {
    return [&, x, y](int item) {
      const auto& p = points[static_cast<size_t>(item)];
      return std::fabs(p.first - x) <= 0.01 && std::fabs(p.second - y) <= 0.01;
    };
  };
  for (double x : {0.995, 1.0, 1.005}) {
    EXPECT_EQ(index.First(x, 0.5, 0, within(x, 0.5)), 1) << x;  // 1.001 and 0.999 both near
    EXPECT_EQ(index.First(x, 0.5, 2, within(x, 0.5)), 4) << x;
    EXPECT_EQ(index.First(x, 0.5, 5, within(x, 0.5)), -1) << x;
  }
  EXPECT_EQ(index.First(1.0, 1.005, 0, within(1.0, 1.005)), 2);  // near two borders
  EXPECT_EQ(index.First(1e300, -1e300, 0, within(1e300, -1e300)), 3);  // far away: no overflow
  EXPECT_EQ(index.First(-1e300, 1e300, 0, within(-1e300, 1e300)), 5);
  std::vector<int> near;
  index.ForEachNear(1.0, 0.995, [&](int item) { near.push_back(item); });
  std::sort(near.begin(), near.end());
  const std::vector<int> expected = {1, 2, 4};
  EXPECT_TRUE(std::includes(near.begin(), near.end(), expected.begin(), expected.end()));
  EXPECT_TRUE(std::adjacent_find(near.begin(), near.end()) == near.end());  // each once
}

}  // namespace
