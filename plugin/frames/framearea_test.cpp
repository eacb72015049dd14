// The frame-area records: measures, equality whatever the starting corner,
// containment with the outline counted as inside, the layout record's
// copies and its clean-up steps.
#include "framearea.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "afx/exception.h"

namespace {

CFrameArea Area(std::vector<AcGePoint3d> corners) {
  CFrameArea a;
  for (int i = 0; i < 4; ++i) a.SetCorner(i, corners[static_cast<size_t>(i)]);
  return a;
}

// An axis-parallel rectangle from (x, y) of w x h, corners from the lower
// left, counter-clockwise.
CFrameArea Box(double x, double y, double w, double h) {
  return Area({{x, y, 0}, {x + w, y, 0}, {x + w, y + h, 0}, {x, y + h, 0}});
}

TEST(FrameArea, MeasuresTakeTheSidesFromCornerZero) {
  const CFrameArea a3 = Box(0, 0, 420, 297);
  EXPECT_DOUBLE_EQ(a3.GetWidth(0), 420);
  EXPECT_DOUBLE_EQ(a3.GetHeight(0), 297);
  EXPECT_DOUBLE_EQ(a3.GetWidth(1), 420);
  EXPECT_DOUBLE_EQ(a3.GetHeight(1), 297);
  EXPECT_NEAR(a3.GetAspectRatio(), 420.0 / 297.0, 1e-12);
  EXPECT_NEAR(a3.GetDiagonal(), std::hypot(420.0, 297.0), 1e-9);
  // Standing upright: flag 0 follows the corners, flag 1 the longer side.
  const CFrameArea upright = Box(0, 0, 297, 420);
  EXPECT_DOUBLE_EQ(upright.GetWidth(0), 297);
  EXPECT_DOUBLE_EQ(upright.GetWidth(1), 420);
  EXPECT_DOUBLE_EQ(upright.GetHeight(1), 297);
  EXPECT_DOUBLE_EQ(Box(0, 0, 100, 0.000001).GetAspectRatio(), -1.0);
  EXPECT_DOUBLE_EQ(CFrameArea().GetAspectRatio(), -1.0);
  EXPECT_TRUE(a3.GetMinPoint(0).isEqualTo(AcGePoint3d(0, 0, 0)));
  EXPECT_TRUE(a3.GetMaxPoint(0).isEqualTo(AcGePoint3d(420, 297, 0)));
}

TEST(FrameArea, SameRectangleWhateverCornerItStartsAtAndItsDirection) {
  const CFrameArea a = Box(0, 0, 420, 297);
  const AcGePoint3d p0(0, 0, 0), p1(420, 0, 0), p2(420, 297, 0), p3(0, 297, 0);
  const struct {
    CFrameArea other;
    int same;
  } cases[] = {
      {Area({p0, p1, p2, p3}), 1},
      {Area({p1, p2, p3, p0}), 1},  // starting one corner later
      {Area({p2, p3, p0, p1}), 1},
      {Area({p0, p3, p2, p1}), 1},  // the other way round
      {Area({p3, p2, p1, p0}), 1},
      {Area({p0, AcGePoint3d(500, 0, 0), p2, AcGePoint3d(0, 400, 0)}), 0},  // one diagonal shared
      {Area({p0, p2, p1, p3}), 0},  // the same points in an order that is no rectangle outline
      {Box(0, 0, 420, 297.001), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(a.IsSameRectangle(c.other), c.same) << c.other.GetCorner(1).x;
}

TEST(FrameArea, ContainsWhatLiesInsideOrOnItsOutline) {
  const CFrameArea outer = Box(0, 0, 420, 297);
  const CFrameArea tilted = Area({{0, 0, 0}, {100, 100, 0}, {0, 200, 0}, {-100, 100, 0}});
  const struct {
    const CFrameArea& container;
    CFrameArea inner;
    int contains;
  } cases[] = {
      {outer, Box(10, 10, 400, 277), 1},  // a border 10 inside
      {outer, Box(0, 0, 420, 297), 1},    // the same outline
      {outer, Box(0, 10, 200, 100), 1},   // touching from inside along a side
      {outer, Box(300, 200, 200, 50), 0}, // overlapping partly
      {outer, Box(500, 0, 10, 10), 0},
      {outer, Box(-1e-3, 0, 10, 10), 0},
      {tilted, Box(-10, 90, 20, 20), 1},
      {tilted, Box(0, 0, 1, 1), 0},   // a corner on the outline, the others outside
      {tilted, Box(-50, 50, 100, 100), 1},  // all four corners on the outline
  };
  for (const auto& c : cases) EXPECT_EQ(c.container.ContainsFrame(c.inner), c.contains) << c.inner.GetCorner(0).x;
}

TEST(LayoutFrameArea, FramesAreReachedByIndexWithinRange) {
  CLayoutFrameArea record;
  EXPECT_EQ(record.AddFrame(Box(0, 0, 1, 1)), 0);
  EXPECT_EQ(record.AddFrame(Box(5, 0, 1, 1)), 1);
  EXPECT_DOUBLE_EQ(record.GetFrameAt(1).GetCorner(0).x, 5);
  for (int bad : {-1, 2, 1000}) EXPECT_THROW(record.GetFrameAt(bad), CInvalidArgException) << bad;
  const CLayoutFrameArea& constRecord = record;
  EXPECT_THROW(constRecord.GetFrameAt(2), CInvalidArgException);
}

TEST(LayoutFrameArea, CopiesTakeTheFramesAndTheirOwnSettings) {
  CLayoutFrameArea record;
  record.SetValue(7);
  record.AddFrame(Box(0, 0, 420, 297));
  CLayoutFrameArea plain(record);
  EXPECT_EQ(plain.GetSettings(), nullptr);
  CLayoutFrameAreaSettings settings;
  settings.m_strText[1] = L"A3";
  settings.m_nValue[2] = 9;
  record.SetSettings(&settings);
  CLayoutFrameArea copy(record);
  ASSERT_NE(copy.GetSettings(), nullptr);
  EXPECT_NE(copy.GetSettings(), record.GetSettings());  // a copy of its own
  EXPECT_EQ(copy.GetSettings()->m_strText[1], CString(L"A3"));
  EXPECT_EQ(copy.GetSettings()->m_nValue[2], 9);
  EXPECT_EQ(copy.GetValue(), 7);
  EXPECT_EQ(copy.GetFrameCount(), 1);
  copy = plain;
  EXPECT_EQ(copy.GetSettings(), nullptr);
  copy = record;
  record.SetSettings(nullptr);
  ASSERT_NE(copy.GetSettings(), nullptr);
  EXPECT_EQ(copy.GetSettings()->m_strText[1], CString(L"A3"));
}

TEST(LayoutFrameArea, CleanUpKeepsTheFirstOfEqualsAndTheOutermost) {
  CLayoutFrameArea record;
  CFrameArea first = Box(0, 0, 420, 297);
  first.SetName(L"first");
  record.AddFrame(first);
  record.AddFrame(Box(10, 10, 400, 277));  // inside the first
  CFrameArea turned = Area({{420, 297, 0}, {0, 297, 0}, {0, 0, 0}, {420, 0, 0}});
  record.AddFrame(turned);
  record.AddFrame(Box(0, 0, 420, 297));
  record.AddFrame(Box(300, 200, 400, 277));  // overlapping the first partly
  record.RemoveDuplicateFrames();
  ASSERT_EQ(record.GetFrameCount(), 3);
  EXPECT_EQ(record.GetFrameAt(0).GetName(), CString(L"first"));
  record.RemoveNestedFrames();
  ASSERT_EQ(record.GetFrameCount(), 2);
  EXPECT_EQ(record.GetFrameAt(0).GetName(), CString(L"first"));
  EXPECT_DOUBLE_EQ(record.GetFrameAt(1).GetCorner(0).x, 300);

  // Merging appends only what is new, also against what the merge added.
  CLayoutFrameArea source;
  source.AddFrame(Box(0, 0, 420, 297));
  source.AddFrame(Box(1000, 0, 420, 297));
  source.AddFrame(Box(1000, 0, 420, 297));
  record.MergeFrames(source);
  ASSERT_EQ(record.GetFrameCount(), 3);
  EXPECT_DOUBLE_EQ(record.GetFrameAt(2).GetCorner(0).x, 1000);
}

}  // namespace
