#include "getframeinfo.h"

#include <cmath>
#include <vector>

#include "framepoints.h"
#include "module/dbopen.h"
#include "segmentpairing.h"

namespace {

// "Level": two coordinates closer than 1e-5.
bool Level(double a, double b) { return std::fabs(a - b) < 1e-5; }

// Keeps the entries whose key point is not repeated.
void KeepFirstOccurrences(AcGePoint3dArray& keys, AcGePoint3dArray& partners) {
  const std::vector<bool> repeated = kvt::RepeatedPoints(keys);
  AcGePoint3dArray k, p;
  for (int i = 0; i < keys.length(); ++i) {
    if (repeated[static_cast<size_t>(i)]) continue;
    k.append(keys[i]);
    p.append(partners[i]);
  }
  keys = k;
  partners = p;
}

}  // namespace

CGetFrameInfo::CGetFrameInfo() = default;
CGetFrameInfo::~CGetFrameInfo() = default;

BOOL CGetFrameInfo::FindFrames() {
  CollectLines();
  if (!RemoveDuplicateLines()) return FALSE;
  BuildFrames();
  return TRUE;
}

void CGetFrameInfo::AddPiece(const AcGePoint3d& s, const AcGePoint3d& e) {
  if (Level(s.y, e.y)) {
    // Horizontal: a side of the frame's width, or nothing.
    if (std::fabs(std::fabs(s.x - e.x) - m_dWidth) < m_dWidthTolerance) {
      m_aHorzLeft.append(s.x <= e.x ? s : e);
      m_aHorzRight.append(s.x <= e.x ? e : s);
    }
    return;
  }
  if (Level(s.x, e.x) && std::fabs(std::fabs(s.y - e.y) - m_dHeight) < m_dHeightTolerance) {
    m_aVertLower.append(s.y <= e.y ? s : e);
    m_aVertUpper.append(s.y <= e.y ? e : s);
  }
}

void CGetFrameInfo::CollectLines() {
  for (AcDbObjectId id : m_aIds) {
    kvt::Opened<AcDbEntity> entity;
    if (entity.open(id, AcDb::kForRead)) AddSides(entity.get());
  }
}

void CGetFrameInfo::AddSides(const AcDbEntity* entity) {
  if (auto* line = AcDbLine::cast(entity)) {
    AddPiece(line->startPoint(), line->endPoint());
    return;
  }
  auto* pline = AcDbPolyline::cast(entity);
  if (pline == nullptr || pline->numVerts() < 2) return;
  AcGePoint3dArray points;
  bool straight = true;
  for (unsigned v = 0; v < pline->numVerts() && straight; ++v) {
    double bulge = 0;
    straight = pline->getBulgeAt(v, bulge) == Acad::eOk && bulge == 0.0;
    AcGePoint3d p;
    pline->getPointAt(v, p);
    points.append(p);
  }
  if (!straight) return;
  if (pline->isClosed()) points.append(points[0]);
  for (int k = 0; k + 1 < points.length(); ++k) AddPiece(points[k], points[k + 1]);
}

BOOL CGetFrameInfo::RemoveDuplicateLines() {
  KeepFirstOccurrences(m_aHorzLeft, m_aHorzRight);
  KeepFirstOccurrences(m_aVertLower, m_aVertUpper);
  return m_aHorzLeft.length() >= 2 && m_aVertLower.length() >= 2 ? TRUE : FALSE;
}

void CGetFrameInfo::BuildFrames() {
  const int horizontals = m_aHorzLeft.length();
  const int verticals = m_aVertLower.length();
  std::vector<char> horzFree(static_cast<size_t>(horizontals), 1);
  std::vector<char> vertFree(static_cast<size_t>(verticals), 1);
  kvt::GridIndex byLeft(1e-6, 1e-9), byLower(1e-6, 1e-9), byUpper(1e-6, 1e-9);
  for (int h = 0; h < horizontals; ++h) byLeft.Add(m_aHorzLeft[h].x, m_aHorzLeft[h].y, h);
  for (int v = 0; v < verticals; ++v) {
    byLower.Add(m_aVertLower[v].x, m_aVertLower[v].y, v);
    byUpper.Add(m_aVertUpper[v].x, m_aVertUpper[v].y, v);
  }
  // The first free upright whose lower (or upper) end is p.
  auto uprightAt = [&](const kvt::GridIndex& index, const AcGePoint3dArray& ends, const AcGePoint3d& p) {
    return index.First(p.x, p.y, 0, [&](int v) { return vertFree[static_cast<size_t>(v)] && ends[v].isEqualTo(p); });
  };

  for (int h = 0; h < horizontals; ++h) {
    if (!horzFree[static_cast<size_t>(h)]) continue;
    horzFree[static_cast<size_t>(h)] = 0;
    const AcGePoint3d left = m_aHorzLeft[h];
    const AcGePoint3d right = m_aHorzRight[h];
    // The first upright at the left end, tested for a lower-end match
    // before an upper-end match: rising from it makes h the bottom.
    const int rising = uprightAt(byLower, m_aVertLower, left);
    const int hanging = uprightAt(byUpper, m_aVertUpper, left);
    int first = rising;
    if (first < 0 || (hanging >= 0 && hanging < first)) first = hanging;
    if (first < 0) {
      horzFree[static_cast<size_t>(h)] = 1;
      continue;
    }
    const bool bottom = first == rising;
    vertFree[static_cast<size_t>(first)] = 0;
    // The other upright must run the same way, so that this candidate sets
    // all four corners itself.
    const int second = bottom ? uprightAt(byLower, m_aVertLower, right) : uprightAt(byUpper, m_aVertUpper, right);
    int closing = -1;
    AcGePoint3d lowerLeft, upperRight;
    if (second >= 0) {
      vertFree[static_cast<size_t>(second)] = 0;
      const AcGePoint3d topLeft = bottom ? m_aVertUpper[first] : left;
      const AcGePoint3d topRight = bottom ? m_aVertUpper[second] : right;
      const AcGePoint3d bottomLeft = bottom ? left : m_aVertLower[first];
      const AcGePoint3d bottomRight = bottom ? right : m_aVertLower[second];
      if (std::fabs(topLeft.y - topRight.y) <= m_dHeight) {
        const AcGePoint3d wantLeft = bottom ? topLeft : bottomLeft;
        const AcGePoint3d wantRight = bottom ? topRight : bottomRight;
        closing = byLeft.First(wantLeft.x, wantLeft.y, 0, [&](int c) {
          return horzFree[static_cast<size_t>(c)] && m_aHorzLeft[c].isEqualTo(wantLeft) &&
                 m_aHorzRight[c].isEqualTo(wantRight);
        });
      }
      lowerLeft = bottomLeft;
      upperRight = topRight;
    }
    if (closing < 0) {
      // The sides of a failed candidate serve later candidates.
      horzFree[static_cast<size_t>(h)] = 1;
      vertFree[static_cast<size_t>(first)] = 1;
      if (second >= 0) vertFree[static_cast<size_t>(second)] = 1;
      continue;
    }
    horzFree[static_cast<size_t>(closing)] = 0;
    m_aMinPoints.append(lowerLeft);
    m_aMaxPoints.append(upperRight);
  }
}
