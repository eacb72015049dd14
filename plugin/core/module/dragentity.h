// The interactive frame pick: the user chooses a reference corner of a
// frame and then drags out a region relative to it. KVDragEntity001 draws
// the rubber band (a target of two circles and spokes at the chosen corner,
// and the region with its corners and diagonals); it never enters a drawing
// and exists only while a CKVTFramePtDrag runs. The module registers its
// runtime class at load and removes it at unload.
#pragma once

#include <memory>

#include "arx/db/db.h"
#include "arx/services/dbjig.h"

class KVDragEntity001 : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(KVDragEntity001);
  KVDragEntity001();
  ~KVDragEntity001() override;

  AcGePoint3d center() const;
  Acad::ErrorStatus setCenter(const AcGePoint3d& center);
  double outerRadius() const;
  Acad::ErrorStatus setOuterRadius(double radius);
  double innerRadius() const;
  Acad::ErrorStatus setInnerRadius(double radius);
  int spokes() const;
  Acad::ErrorStatus setSpokes(int spokes);
  AcGePoint3d regionStart() const;
  Acad::ErrorStatus setRegionStart(const AcGePoint3d& point);
  AcGePoint3d regionEnd() const;
  Acad::ErrorStatus setRegionEnd(const AcGePoint3d& point);
  // Non-zero: the region is drawn.
  int regionFlag() const;
  Acad::ErrorStatus setRegionFlag(int flag);

 protected:
  // Draws, in this order: the outer circle (colour 3), the inner circle
  // (colour 1), the spokes (colour 2), and with the region flag set a circle
  // of half the outer radius at each region corner (colour 3), the region's
  // outline and its two diagonals (colour 4). The region corners are taken
  // in user coordinates and drawn in world ones.
  Adesk::Boolean subWorldDraw(AcGiWorldDraw* mode) override;

 private:
  AcGePoint3d m_ptCenter;
  double m_dOuterRadius;
  double m_dInnerRadius;
  int m_nSpokes;
  AcGePoint3d m_ptRegionStart;
  AcGePoint3d m_ptRegionEnd;
  int m_nRegionFlag;
};

class CKVTFramePtDrag : public AcEdJig {
 public:
  static constexpr int kMaxCandidates = 20;
  enum Mode {
    kChooseCandidate = 0,  // the candidate nearest to the cursor
    kRegionStart = 1,
    kRegionEnd = 2,
  };

  CKVTFramePtDrag();
  ~CKVTFramePtDrag() override;

  // One drag in the mode, starting from point (world coordinates). TRUE when
  // the user picked (kNormal); the status is kept in m_nDragStatus.
  BOOL StartDrag(const AcGePoint3d& point, int mode);

  DragStatus sampler() override;
  Adesk::Boolean update() override;
  AcDbEntity* entity() const override;

  // The point 2 * (outer + inner) to the right of point and (outer + inner)
  // below it, in user coordinates: where a region starting at point first
  // ends.
  AcGePoint3d RegionOffsetPoint(const AcGePoint3d& point) const;
  // The first candidate nearest to point; 0 with fewer than two candidates.
  int NearestCandidate(const AcGePoint3d& point) const;

  // Filled by the caller before the first drag.
  AcGePoint3d m_ptCandidates[kMaxCandidates];
  int m_nCandidateCount;
  double m_dOuterRadius;
  double m_dInnerRadius;
  int m_nSpokes;

  // Results.
  int m_nDragStatus;
  int m_nChosen;              // the candidate chosen in mode 0
  AcGePoint3d m_ptRegionStart;  // the last point picked in mode 1
  AcGePoint3d m_ptRegionEnd;    // the last point picked in mode 2

 private:
  int m_nMode;
  std::unique_ptr<KVDragEntity001> m_pEntity;
};
