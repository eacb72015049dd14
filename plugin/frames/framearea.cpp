#include "framearea.h"

#include <algorithm>
#include <cmath>

#include "afx/exception.h"
#include "module/kwtcmdbase.h"

namespace {

// The closest distance from p to the segment a-b in the plane.
double DistanceToSegment(const AcGePoint2d& p, const AcGePoint2d& a, const AcGePoint2d& b) {
  const AcGeVector2d ab = b - a;
  const double length2 = ab.x * ab.x + ab.y * ab.y;
  double t = length2 > 0 ? ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / length2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return p.distanceTo(AcGePoint2d(a.x + t * ab.x, a.y + t * ab.y));
}

bool SamePoint(const AcGePoint3d& a, const AcGePoint3d& b) { return a.isEqualTo(b); }

// The pair (a, b) equals (c, d) in either order.
bool SamePair(const AcGePoint3d& a, const AcGePoint3d& b, const AcGePoint3d& c, const AcGePoint3d& d) {
  return (SamePoint(a, c) && SamePoint(b, d)) || (SamePoint(a, d) && SamePoint(b, c));
}

// The corner of the box around the four corners that pick (std::min or
// std::max) chooses coordinate by coordinate; the box lies along the user
// system's axes when flag is set.
template <typename Pick>
AcGePoint3d BoxCorner(const AcGePoint3d (&frame)[4], int flag, Pick pick) {
  AcGePoint3d corners[4] = {frame[0], frame[1], frame[2], frame[3]};
  if (flag != 0) CKWTCmdBase::WcsToUcs(corners, 4);
  AcGePoint3d p = corners[0];
  for (const AcGePoint3d& c : corners) p.set(pick(p.x, c.x), pick(p.y, c.y), pick(p.z, c.z));
  if (flag != 0) CKWTCmdBase::UcsToWcs(p);
  return p;
}

}  // namespace

// ---------------------------------------------------------------- CFrameArea

CFrameArea::CFrameArea() = default;

AcGePoint3d CFrameArea::GetCorner(int i) const { return i >= 0 && i < 4 ? m_ptCorner[i] : AcGePoint3d::kOrigin; }

void CFrameArea::SetCorner(int i, const AcGePoint3d& point) {
  if (i >= 0 && i < 4) m_ptCorner[i] = point;
}

double CFrameArea::GetWidth(int flag) const {
  const double a = m_ptCorner[0].distanceTo(m_ptCorner[1]);
  if (flag == 0) return a;
  return std::max(a, m_ptCorner[0].distanceTo(m_ptCorner[3]));
}

double CFrameArea::GetHeight(int flag) const {
  const double b = m_ptCorner[0].distanceTo(m_ptCorner[3]);
  if (flag == 0) return b;
  return std::min(b, m_ptCorner[0].distanceTo(m_ptCorner[1]));
}

double CFrameArea::GetDiagonal() const { return m_ptCorner[0].distanceTo(m_ptCorner[2]); }

double CFrameArea::GetAspectRatio() const {
  const double shorter = GetHeight(1);
  if (std::fabs(shorter) < 1e-5) return -1.0;
  return GetWidth(1) / shorter;
}

AcGePoint3d CFrameArea::GetMinPoint(int flag) const {
  return BoxCorner(m_ptCorner, flag, [](double a, double b) { return std::min(a, b); });
}

AcGePoint3d CFrameArea::GetMaxPoint(int flag) const {
  return BoxCorner(m_ptCorner, flag, [](double a, double b) { return std::max(a, b); });
}

int CFrameArea::IsSameRectangle(const CFrameArea& b) const {
  const AcGePoint3d* a = m_ptCorner;
  const AcGePoint3d* o = b.m_ptCorner;
  // The diagonal 0-2 of this area against either diagonal of the other,
  // then the diagonal 1-3 against the other's remaining one.
  if (SamePair(a[0], a[2], o[0], o[2])) return SamePair(a[1], a[3], o[1], o[3]) ? 1 : 0;
  if (SamePair(a[0], a[2], o[1], o[3])) return SamePair(a[1], a[3], o[0], o[2]) ? 1 : 0;
  return 0;
}

int CFrameArea::ContainsFrame(const CFrameArea& inner) const {
  AcGePoint2d outline[4];
  for (int k = 0; k < 4; ++k) outline[k].set(m_ptCorner[k].x, m_ptCorner[k].y);
  const double tolerance = AcGeContext::gTol.equalPoint();
  for (int c = 0; c < 4; ++c) {
    const AcGePoint2d p(inner.m_ptCorner[c].x, inner.m_ptCorner[c].y);
    // A corner on the outline counts as inside.
    bool onOutline = false;
    for (int k = 0; k < 4 && !onOutline; ++k) onOutline = DistanceToSegment(p, outline[k], outline[(k + 1) % 4]) <= tolerance;
    if (onOutline) continue;
    // A ray from the corner in the direction (1, 0): an odd number of
    // crossings is inside. A side is counted with its lower end in and its
    // upper end out, so that a ray through a vertex counts once.
    int crossings = 0;
    for (int k = 0; k < 4; ++k) {
      const AcGePoint2d& a = outline[k];
      const AcGePoint2d& b = outline[(k + 1) % 4];
      if ((a.y <= p.y) == (b.y <= p.y)) continue;
      const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (x > p.x) ++crossings;
    }
    if (crossings % 2 == 0) return 0;
  }
  return 1;
}

void CFrameArea::WcsToUcs() { CKWTCmdBase::WcsToUcs(m_ptCorner, 4); }
void CFrameArea::UcsToWcs() { CKWTCmdBase::UcsToWcs(m_ptCorner, 4); }

// ---------------------------------------------------------------- CLayoutFrameArea

CLayoutFrameArea::CLayoutFrameArea() = default;
CLayoutFrameArea::CLayoutFrameArea(AcDbObjectId layoutId) : m_idLayout(layoutId) {}

CLayoutFrameArea::CLayoutFrameArea(const CLayoutFrameArea& other)
    : m_idLayout(other.m_idLayout), m_nValue(other.m_nValue) {
  m_aFrames.Copy(other.m_aFrames);
  SetSettings(other.m_pSettings.get());
}

CLayoutFrameArea& CLayoutFrameArea::operator=(const CLayoutFrameArea& other) {
  if (this == &other) return *this;
  m_idLayout = other.m_idLayout;
  m_nValue = other.m_nValue;
  m_aFrames.Copy(other.m_aFrames);
  SetSettings(other.m_pSettings.get());
  return *this;
}

CLayoutFrameArea::~CLayoutFrameArea() = default;

void CLayoutFrameArea::SetSettings(const CLayoutFrameAreaSettings* settings) {
  m_pSettings = settings != nullptr ? std::make_unique<CLayoutFrameAreaSettings>(*settings) : nullptr;
}

CFrameArea& CLayoutFrameArea::GetFrameAt(int i) {
  if (i < 0 || i >= m_aFrames.GetSize()) AfxThrowInvalidArgException();
  return m_aFrames[i];
}

const CFrameArea& CLayoutFrameArea::GetFrameAt(int i) const {
  if (i < 0 || i >= m_aFrames.GetSize()) AfxThrowInvalidArgException();
  return m_aFrames[i];
}

int CLayoutFrameArea::AddFrame(const CFrameArea& area) {
  CFrameArea copy = area;
  return m_aFrames.Add(copy);
}

void CLayoutFrameArea::RemoveFrameAt(int i) {
  if (i < 0 || i >= m_aFrames.GetSize()) AfxThrowInvalidArgException();
  m_aFrames.RemoveAt(i);
}

void CLayoutFrameArea::FramesUcsToWcs() {
  for (CFrameArea& f : m_aFrames) f.UcsToWcs();
}

void CLayoutFrameArea::FramesWcsToUcs() {
  for (CFrameArea& f : m_aFrames) f.WcsToUcs();
}

void CLayoutFrameArea::RemoveDuplicateFrames() {
  for (int i = m_aFrames.GetSize() - 1; i >= 1; --i) {
    for (int j = i - 1; j >= 0; --j) {
      if (m_aFrames[i].IsSameRectangle(m_aFrames[j])) {
        m_aFrames.RemoveAt(i);
        break;
      }
    }
  }
}

void CLayoutFrameArea::RemoveNestedFrames() {
  for (int i = m_aFrames.GetSize() - 1; i >= 0; --i) {
    for (int j = m_aFrames.GetSize() - 1; j >= 0; --j) {
      if (j != i && m_aFrames[j].ContainsFrame(m_aFrames[i])) {
        m_aFrames.RemoveAt(i);
        break;
      }
    }
  }
}

void CLayoutFrameArea::MergeFrames(const CLayoutFrameArea& source) {
  for (const CFrameArea& frame : source.m_aFrames) {
    bool held = false;
    for (const CFrameArea& mine : m_aFrames) {
      if (mine.IsSameRectangle(frame)) {
        held = true;
        break;
      }
    }
    if (!held) AddFrame(frame);
  }
}
