#include "dragentity.h"

#include <cmath>

#include "kwtcmdbase.h"

ACRX_DXF_DEFINE_MEMBERS(KVDragEntity001, AcDbEntity, 31, 125, 3071, KWDRAGENTITY001,
                        L"KWTENTITYAPP|Product Desc:     QOR批量处理系统 drag entity|"
                        L"Company:          QOR工作室|WEB Address:      https://qor.example")

namespace {

constexpr double kFullTurn = 6.283185307;

// The point that every jig's last sample is compared with, shared by all
// jigs of the module.
AcGePoint3d g_lastSample(0, 0, 0);

// The circles the entity draws lie in the x-y plane.
const AcGeVector3d kNormal(0, 0, 1);

}  // namespace

KVDragEntity001::KVDragEntity001()
    : m_ptCenter(0, 0, 0),
      m_dOuterRadius(10.0),
      m_dInnerRadius(5.0),
      m_nSpokes(10),
      m_ptRegionStart(0, 0, 0),
      m_ptRegionEnd(0, 0, 0),
      m_nRegionFlag(0) {}

KVDragEntity001::~KVDragEntity001() = default;

AcGePoint3d KVDragEntity001::center() const {
  assertReadEnabled();
  return m_ptCenter;
}

Acad::ErrorStatus KVDragEntity001::setCenter(const AcGePoint3d& center) {
  assertWriteEnabled();
  m_ptCenter = center;
  return Acad::eOk;
}

double KVDragEntity001::outerRadius() const {
  assertReadEnabled();
  return m_dOuterRadius;
}

Acad::ErrorStatus KVDragEntity001::setOuterRadius(double radius) {
  assertWriteEnabled();
  m_dOuterRadius = radius;
  return Acad::eOk;
}

double KVDragEntity001::innerRadius() const {
  assertReadEnabled();
  return m_dInnerRadius;
}

Acad::ErrorStatus KVDragEntity001::setInnerRadius(double radius) {
  assertWriteEnabled();
  m_dInnerRadius = radius;
  return Acad::eOk;
}

int KVDragEntity001::spokes() const {
  assertReadEnabled();
  return m_nSpokes;
}

Acad::ErrorStatus KVDragEntity001::setSpokes(int spokes) {
  assertWriteEnabled();
  m_nSpokes = spokes;
  return Acad::eOk;
}

AcGePoint3d KVDragEntity001::regionStart() const {
  assertReadEnabled();
  return m_ptRegionStart;
}

Acad::ErrorStatus KVDragEntity001::setRegionStart(const AcGePoint3d& point) {
  assertWriteEnabled();
  m_ptRegionStart = point;
  return Acad::eOk;
}

AcGePoint3d KVDragEntity001::regionEnd() const {
  assertReadEnabled();
  return m_ptRegionEnd;
}

Acad::ErrorStatus KVDragEntity001::setRegionEnd(const AcGePoint3d& point) {
  assertWriteEnabled();
  m_ptRegionEnd = point;
  return Acad::eOk;
}

int KVDragEntity001::regionFlag() const {
  assertReadEnabled();
  return m_nRegionFlag;
}

Acad::ErrorStatus KVDragEntity001::setRegionFlag(int flag) {
  assertWriteEnabled();
  m_nRegionFlag = flag;
  return Acad::eOk;
}

Adesk::Boolean KVDragEntity001::subWorldDraw(AcGiWorldDraw* mode) {
  AcGiWorldGeometry& geometry = mode->geometry();
  AcGiSubEntityTraits& traits = mode->subEntityTraits();
  traits.setColor(3);
  geometry.circle(m_ptCenter, m_dOuterRadius, kNormal);
  traits.setColor(1);
  geometry.circle(m_ptCenter, m_dInnerRadius, kNormal);
  traits.setColor(2);
  for (int i = 0; i < m_nSpokes; ++i) {
    const double angle = i * kFullTurn / m_nSpokes;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const AcGePoint3d spoke[2] = {
        AcGePoint3d(m_ptCenter.x + m_dOuterRadius * c, m_ptCenter.y + m_dOuterRadius * s, m_ptCenter.z),
        AcGePoint3d(m_ptCenter.x + m_dInnerRadius * c, m_ptCenter.y + m_dInnerRadius * s, m_ptCenter.z)};
    geometry.polyline(2, spoke);
  }
  if (m_nRegionFlag != 0) {
    AcGePoint3d c1(m_ptRegionStart.x, m_ptRegionStart.y, 0);
    AcGePoint3d c3(m_ptRegionEnd.x, m_ptRegionEnd.y, 0);
    AcGePoint3d c2(c3.x, c1.y, 0);
    AcGePoint3d c4(c1.x, c3.y, 0);
    for (AcGePoint3d* c : {&c1, &c2, &c3, &c4}) CKWTCmdBase::UcsToWcs(*c);
    traits.setColor(3);
    for (const AcGePoint3d& c : {c1, c2, c3, c4}) geometry.circle(c, m_dOuterRadius / 2, kNormal);
    traits.setColor(4);
    const AcGePoint3d outline[5] = {c1, c2, c3, c4, c1};
    geometry.polyline(5, outline);
    const AcGePoint3d diagonal1[2] = {c1, c3};
    geometry.polyline(2, diagonal1);
    const AcGePoint3d diagonal2[2] = {c4, c2};
    geometry.polyline(2, diagonal2);
  }
  return AcDbEntity::subWorldDraw(mode);
}

// ---------------------------------------------------------------- jig

CKVTFramePtDrag::CKVTFramePtDrag()
    : m_nCandidateCount(0),
      m_dOuterRadius(10.0),
      m_dInnerRadius(20.0),
      m_nSpokes(10),
      m_nDragStatus(kNormal),
      m_nChosen(0),
      m_ptRegionStart(0, 0, 0),
      m_ptRegionEnd(0, 0, 0),
      m_nMode(kChooseCandidate) {
  for (AcGePoint3d& p : m_ptCandidates) p.set(0, 0, 0);
}

CKVTFramePtDrag::~CKVTFramePtDrag() = default;

AcGePoint3d CKVTFramePtDrag::RegionOffsetPoint(const AcGePoint3d& point) const {
  AcGePoint3d p = point;
  CKWTCmdBase::WcsToUcs(p);
  p.x += 2 * (m_dOuterRadius + m_dInnerRadius);
  p.y -= m_dOuterRadius + m_dInnerRadius;
  CKWTCmdBase::UcsToWcs(p);
  return p;
}

int CKVTFramePtDrag::NearestCandidate(const AcGePoint3d& point) const {
  const int count = m_nCandidateCount < kMaxCandidates ? m_nCandidateCount : kMaxCandidates;
  if (count < 2) return 0;
  int best = 0;
  double bestDistance = point.distanceTo(m_ptCandidates[0]);
  for (int i = 1; i < count; ++i) {
    const double d = point.distanceTo(m_ptCandidates[i]);
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

BOOL CKVTFramePtDrag::StartDrag(const AcGePoint3d& point, int mode) {
  m_nMode = mode;
  if (mode == kChooseCandidate) m_nChosen = NearestCandidate(point);
  if (!m_pEntity) {
    m_pEntity = std::make_unique<KVDragEntity001>();
    m_pEntity->setOuterRadius(m_dOuterRadius);
    m_pEntity->setInnerRadius(m_dInnerRadius);
    m_pEntity->setSpokes(m_nSpokes);
    m_pEntity->setCenter(m_ptCandidates[m_nChosen]);
  }
  if (mode == kRegionStart) {
    m_pEntity->setRegionStart(point);
    m_pEntity->setRegionEnd(RegionOffsetPoint(point));
  } else if (mode == kRegionEnd) {
    m_pEntity->setRegionEnd(point);
  }
  m_pEntity->setRegionFlag(mode);
  m_nDragStatus = drag();
  return m_nDragStatus == kNormal;
}

AcEdJig::DragStatus CKVTFramePtDrag::sampler() {
  setSpecialCursorType(kNoSpecialCursor);
  setUserInputControls(
      static_cast<UserInputControls>(kAnyBlankTerminatesInput | kAccept3dCoordinates | kNullResponseAccepted));
  AcGePoint3d point;
  const DragStatus status = acquirePoint(point);
  // A cancel or keyword brings no point: nothing is remembered or moved.
  if (status != kNormal) return status;
  // A point equal to the previous sample changes no picture, but it is
  // still the point picked (the same point typed for two drags in a row).
  const bool unchanged = point.isEqualTo(g_lastSample);
  g_lastSample = point;
  switch (m_nMode) {
    case kRegionStart:
      m_pEntity->setRegionStart(point);
      m_pEntity->setRegionEnd(RegionOffsetPoint(point));
      m_ptRegionStart = point;
      break;
    case kRegionEnd:
      m_pEntity->setRegionEnd(point);
      m_ptRegionEnd = point;
      break;
    default:
      m_nChosen = NearestCandidate(point);
      break;
  }
  return unchanged ? kNoChange : status;
}

Adesk::Boolean CKVTFramePtDrag::update() {
  if (m_nMode == kChooseCandidate) m_pEntity->setCenter(m_ptCandidates[m_nChosen]);
  return true;
}

AcDbEntity* CKVTFramePtDrag::entity() const { return m_pEntity.get(); }
