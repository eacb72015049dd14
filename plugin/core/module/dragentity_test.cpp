// The frame-point jig with scripted picks in a real editor session, and
// what its drag entity draws.
#include "dragentity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "module_testutil.h"

namespace {

// What an entity drew: circles and lines in the order drawn, each with the
// colour set at the time.
struct Drawn {
  enum Kind { kCircle, kPolyline };
  Kind kind = kCircle;
  int color = 0;
  AcGePoint3d center;
  double radius = 0;
  AcGeVector3d normal;
  AcGePoint3dArray points;
};

class RecordingDraw final : public AcGiWorldDraw, AcGiWorldGeometry, AcGiSubEntityTraits {
 public:
  AcGiWorldGeometry& geometry() const override { return const_cast<RecordingDraw&>(*this); }
  AcGiSubEntityTraits& subEntityTraits() const override { return const_cast<RecordingDraw&>(*this); }
  void setColor(Adesk::UInt16 color) override { m_color = color; }
  Adesk::UInt16 color() const override { return m_color; }
  Adesk::Boolean circle(const AcGePoint3d& center, double radius, const AcGeVector3d& normal) const override {
    Drawn d;
    d.color = m_color;
    d.center = center;
    d.radius = radius;
    d.normal = normal;
    drawn.push_back(d);
    return Adesk::kFalse;
  }
  Adesk::Boolean polyline(Adesk::UInt32 n, const AcGePoint3d* points, const AcGeVector3d*,
                          Adesk::LongPtr) const override {
    Drawn d;
    d.kind = Drawn::kPolyline;
    d.color = m_color;
    for (Adesk::UInt32 i = 0; i < n; ++i) d.points.append(points[i]);
    drawn.push_back(d);
    return Adesk::kFalse;
  }
  mutable std::vector<Drawn> drawn;

 private:
  Adesk::UInt16 m_color = 0;
};

std::vector<Drawn> DrawingOf(AcDbEntity* entity) {
  RecordingDraw recorder;
  EXPECT_TRUE(entity->worldDraw(&recorder));
  return recorder.drawn;
}

class FramePointJigTest : public kvttest::SessionTest {
 protected:
  static void FillFrame(CKVTFramePtDrag& jig) {
    const AcGePoint3d corners[] = {{0, 0, 0}, {420, 0, 0}, {420, 297, 0}, {0, 297, 0}};
    for (int i = 0; i < 4; ++i) jig.m_ptCandidates[i] = corners[i];
    jig.m_nCandidateCount = 4;
  }
};

TEST_F(FramePointJigTest, ThreeModesWithScriptedPicks) {
  RunInCommand(
      [] {
        CKVTFramePtDrag jig;
        FillFrame(jig);
        jig.setDispPrompt(L"选择图框定位点：");
        ASSERT_TRUE(jig.StartDrag(AcGePoint3d(0, 0, 0), CKVTFramePtDrag::kChooseCandidate));
        EXPECT_EQ(jig.m_nChosen, 1);
        auto* entity = static_cast<KVDragEntity001*>(jig.entity());
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(entity->center(), AcGePoint3d(420, 0, 0));
        EXPECT_EQ(entity->outerRadius(), 10.0);
        EXPECT_EQ(entity->innerRadius(), 20.0);
        EXPECT_EQ(entity->regionFlag(), 0);

        jig.setDispPrompt(L"选择区域起点：");
        ASSERT_TRUE(jig.StartDrag(jig.m_ptCandidates[jig.m_nChosen], CKVTFramePtDrag::kRegionStart));
        EXPECT_EQ(jig.m_ptRegionStart, AcGePoint3d(100, 100, 0));
        // The region first spans 2 * (10 + 20) to the right and 10 + 20 down.
        EXPECT_EQ(entity->regionEnd(), AcGePoint3d(160, 70, 0));
        EXPECT_EQ(entity->regionFlag(), 1);

        jig.setDispPrompt(L"选择区域终点：");
        ASSERT_TRUE(jig.StartDrag(jig.m_ptRegionStart, CKVTFramePtDrag::kRegionEnd));
        EXPECT_EQ(jig.m_ptRegionEnd, AcGePoint3d(300, 200, 0));
        EXPECT_EQ(entity->regionStart(), AcGePoint3d(100, 100, 0));
        EXPECT_EQ(entity->regionEnd(), AcGePoint3d(300, 200, 0));
        EXPECT_EQ(entity, jig.entity());  // one entity for all drags of the jig

        const std::vector<Drawn> drawn = DrawingOf(entity);
        ASSERT_EQ(drawn.size(), 2u + 10u + 4u + 3u);
        EXPECT_EQ(drawn[0].kind, Drawn::kCircle);
        EXPECT_EQ(drawn[0].color, 3);
        EXPECT_EQ(drawn[0].center, AcGePoint3d(420, 0, 0));
        EXPECT_EQ(drawn[0].radius, 10.0);
        EXPECT_EQ(drawn[0].normal, AcGeVector3d(0, 0, 1));
        EXPECT_EQ(drawn[1].kind, Drawn::kCircle);
        EXPECT_EQ(drawn[1].color, 1);
        EXPECT_EQ(drawn[1].radius, 20.0);
        for (int i = 2; i < 12; ++i) {
          EXPECT_EQ(drawn[i].kind, Drawn::kPolyline) << i;
          EXPECT_EQ(drawn[i].color, 2) << i;
          EXPECT_EQ(drawn[i].points.length(), 2) << i;
        }
        EXPECT_TRUE(drawn[2].points[0].isEqualTo(AcGePoint3d(430, 0, 0)));
        EXPECT_TRUE(drawn[2].points[1].isEqualTo(AcGePoint3d(440, 0, 0)));
        // The third spoke points at 72 degrees.
        EXPECT_TRUE(drawn[4].points[0].isEqualTo(AcGePoint3d(420 + 10 * std::cos(1.2566370614), 10 * std::sin(1.2566370614), 0)));
        const AcGePoint3d corners[] = {{100, 100, 0}, {300, 100, 0}, {300, 200, 0}, {100, 200, 0}};
        for (int i = 0; i < 4; ++i) {
          EXPECT_EQ(drawn[12 + i].kind, Drawn::kCircle);
          EXPECT_EQ(drawn[12 + i].color, 3);
          EXPECT_EQ(drawn[12 + i].radius, 5.0);
          EXPECT_TRUE(drawn[12 + i].center.isEqualTo(corners[i])) << i;
        }
        EXPECT_EQ(drawn[16].kind, Drawn::kPolyline);
        EXPECT_EQ(drawn[16].color, 4);
        EXPECT_EQ(drawn[16].points, (AcGePoint3dArray{corners[0], corners[1], corners[2], corners[3], corners[0]}));
        EXPECT_EQ(drawn[17].points, (AcGePoint3dArray{corners[0], corners[2]}));
        EXPECT_EQ(drawn[18].points, (AcGePoint3dArray{corners[3], corners[1]}));
        EXPECT_EQ(drawn[18].color, 4);
      },
      L"400,10 100,100 300,200 ");
  EXPECT_TRUE(History().Contains(L"选择区域终点：")) << History();
}

TEST_F(FramePointJigTest, ARepeatedPointChangesNothingAndEscCancels) {
  RunInCommand(
      [] {
        CKVTFramePtDrag jig;
        FillFrame(jig);
        ASSERT_TRUE(jig.StartDrag(AcGePoint3d(0, 0, 0), CKVTFramePtDrag::kChooseCandidate));
        EXPECT_EQ(jig.m_nChosen, 2);  // 400,280 is nearest the third corner
        // The next pick repeats the last one: nothing to redraw, but it is
        // the point picked, whatever the drag started from.
        ASSERT_TRUE(jig.StartDrag(AcGePoint3d(0, 290, 0), CKVTFramePtDrag::kChooseCandidate));
        EXPECT_EQ(jig.m_nChosen, 2);
        EXPECT_FALSE(jig.StartDrag(AcGePoint3d(0, 0, 0), CKVTFramePtDrag::kRegionStart));
        EXPECT_EQ(jig.m_nDragStatus, AcEdJig::kCancel);
        EXPECT_EQ(jig.m_ptRegionStart, AcGePoint3d(0, 0, 0));  // nothing taken from a cancel
      },
      L"400,280 400,280 ^C ");
}

TEST(FramePointJigCandidates, NearestIsTheFirstOfEqualDistances) {
  CKVTFramePtDrag jig;
  EXPECT_EQ(jig.NearestCandidate(AcGePoint3d(100, 100, 0)), 0);  // none
  jig.m_ptCandidates[0] = AcGePoint3d(50, 50, 0);
  jig.m_nCandidateCount = 1;
  EXPECT_EQ(jig.NearestCandidate(AcGePoint3d(1000, 0, 0)), 0);
  jig.m_ptCandidates[1] = AcGePoint3d(10, 0, 0);
  jig.m_ptCandidates[0] = AcGePoint3d(0, 0, 0);
  jig.m_ptCandidates[2] = AcGePoint3d(5, 5, 0);
  jig.m_nCandidateCount = 3;
  EXPECT_EQ(jig.NearestCandidate(AcGePoint3d(5, 0, 0)), 0);  // 0 and 1 tie: the lower index
  EXPECT_EQ(jig.NearestCandidate(AcGePoint3d(9, 0, 0)), 1);
  EXPECT_EQ(jig.NearestCandidate(AcGePoint3d(5, 4, 0)), 2);
  jig.m_nCandidateCount = 99;  // never past the candidates there are
  EXPECT_EQ(jig.NearestCandidate(AcGePoint3d(5, 4, 0)), 2);
}

TEST(DragEntity, DefaultsAndNoSpokes) {
  KVDragEntity001 entity;
  EXPECT_EQ(entity.outerRadius(), 10.0);
  EXPECT_EQ(entity.innerRadius(), 5.0);
  EXPECT_EQ(entity.spokes(), 10);
  EXPECT_EQ(entity.regionFlag(), 0);
  EXPECT_EQ(DrawingOf(&entity).size(), 12u);
  entity.setSpokes(0);
  const std::vector<Drawn> drawn = DrawingOf(&entity);
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].kind, Drawn::kCircle);
  EXPECT_EQ(drawn[1].kind, Drawn::kCircle);
}

}  // namespace
