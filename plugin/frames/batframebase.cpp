#include "batframebase.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "afx/crt.h"
#include "afx/filename.h"
#include "afx/folders.h"
#include "frameorder.h"
#include "arx/services/adslib.h"
#include "getframeinfo.h"
#include "getxrefgeom.h"
#include "module/dbopen.h"
#include "settings/commandcontrol.h"

using kvt::Opened;

namespace {

// Two coordinates of the inner-frame rules are equal when closer than 1e-5.
bool RuleEqual(double a, double b) { return std::fabs(a - b) < 1e-5; }

AcDbLayoutManager* LayoutManager() { return acdbHostApplicationServices()->layoutManager(); }

// The text after the last "\" or "/" (the whole text when it has neither).
CString AfterLastSeparator(const CString& path) { return path.Mid(afx::LastPathSeparator(path) + 1); }

bool HasSeparator(const CString& text) { return afx::LastPathSeparator(text) >= 0; }

// The block record of a reference and whether it comes from an external
// reference; false when the reference's block cannot be opened.
bool ReferencedBlock(const AcDbBlockReference* ref, CString& upperName, bool& isXref, CString& upperPath) {
  Opened<AcDbBlockTableRecord> block;
  if (!block.open(ref->blockTableRecord(), AcDb::kForRead)) return false;
  upperName = block->name();
  upperName.MakeUpper();
  isXref = block->isFromExternalReference();
  const ACHAR* path = nullptr;
  block->pathName(path);
  upperPath = path != nullptr ? path : L"";
  upperPath.MakeUpper();
  return true;
}

}  // namespace

double FrameNumber(const CString& text) { return _wtof(text.wc_str()); }

BatFrameBase::BatFrameBase() {
  const CCommandControl control;
  m_nFrameCheck = control.GetFrameCheck();
  m_dFrameCheckAbsolutely = FrameNumber(control.GetFrameCheckAbsolutely());
  m_dFrameCheckRelative = FrameNumber(control.GetFrameCheckRelative());
  m_nFrameSame = control.GetFrameSame();
  m_dFrameSameAbsolutely = FrameNumber(control.GetFrameSameAbsolutely());
  m_dFrameSameRelative = FrameNumber(control.GetFrameSameRelative());
}

BatFrameBase::~BatFrameBase() = default;

void BatFrameBase::ReadFrameSearchParams(bool readFrameType) {
  const int frameType = m_nFrameType;
  ReadFrameSearch(*this);
  if (!readFrameType) m_nFrameType = frameType;
  m_strLayer.MakeUpper();
  m_strBlock.MakeUpper();
  m_strFile.MakeUpper();
}

// ---------------------------------------------------------------- layouts

BOOL BatFrameBase::LoadLayoutNames() {
  if (m_pWorkDb == nullptr) return FALSE;
  Opened<AcDbDictionary> dictionary;
  if (m_pWorkDb->getLayoutDictionary(dictionary.out(), AcDb::kForRead) != Acad::eOk || !dictionary) return FALSE;
  std::unique_ptr<AcDbDictionaryIterator> it(dictionary->newIterator());
  if (!it) return FALSE;
  for (; !it->done(); it->next()) m_aLayoutNames.Add(CString(it->name()));

  const int sort = CCommandControl().GetLayoutSort();
  if (sort == 1) {
    // Tab order: entries that are no layout are dropped.
    std::vector<int> tabs(static_cast<size_t>(m_aLayoutNames.GetSize()), 0);
    for (int i = m_aLayoutNames.GetSize() - 1; i >= 0; --i) {
      AcDbLayout* layout = nullptr;
      if (dictionary->getAt(m_aLayoutNames[i].wc_str(), layout, AcDb::kForRead) != Acad::eOk || layout == nullptr) {
        m_aLayoutNames.RemoveAt(i);
        tabs.erase(tabs.begin() + i);
        continue;
      }
      tabs[static_cast<size_t>(i)] = layout->getTabOrder();
      layout->close();
    }
    // The exchange sort swaps on a strictly smaller key only.
    for (int i = 0; i < m_aLayoutNames.GetSize(); ++i) {
      for (int j = i + 1; j < m_aLayoutNames.GetSize(); ++j) {
        if (tabs[static_cast<size_t>(j)] < tabs[static_cast<size_t>(i)]) {
          std::swap(tabs[static_cast<size_t>(i)], tabs[static_cast<size_t>(j)]);
          std::swap(m_aLayoutNames[i], m_aLayoutNames[j]);
        }
      }
    }
  } else if (sort == 2) {
    for (int i = 0; i < m_aLayoutNames.GetSize(); ++i) {
      for (int j = i + 1; j < m_aLayoutNames.GetSize(); ++j) {
        if (m_aLayoutNames[j].ToStdWstring() < m_aLayoutNames[i].ToStdWstring())
          std::swap(m_aLayoutNames[i], m_aLayoutNames[j]);
      }
    }
  }
  return TRUE;
}

bool LayoutNameMatches(const CString& layoutName, const CString& names, int equal, int alpha) {
  CString filter = names;
  CString name = layoutName;
  if (alpha == 0) {
    filter.MakeUpper();
    name.MakeUpper();
  }
  bool matched = false;
  int start = 0;
  while (!matched && start <= filter.GetLength()) {
    int comma = filter.Find(L',', start);
    if (comma < 0) comma = filter.GetLength();
    const CString piece = filter.Mid(start, comma - start);
    start = comma + 1;
    if (piece.IsEmpty()) continue;
    matched = equal != 0 ? name == piece : name.Find(piece.wc_str()) >= 0;
  }
  return matched;
}

BOOL BatFrameBase::IsLayoutSelected(int index) {
  if (index < 0 || index >= m_aLayoutNames.GetSize()) return FALSE;
  const bool matched = LayoutNameMatches(m_aLayoutNames[index], m_strLayoutName, m_nLayoutNameEuqal, m_nLayoutNameAlpha);
  return (m_nLayoutType == 0 ? matched : !matched) ? TRUE : FALSE;
}

BOOL BatFrameBase::OpenLayout(int index, Opened<AcDbLayout>& layout, AcDb::OpenMode mode) {
  layout.reset();
  if (index < 0 || index >= m_aLayoutNames.GetSize()) return FALSE;
  return kvt::OpenLayout(m_pWorkDb, m_aLayoutNames[index].wc_str(), layout, mode) ? TRUE : FALSE;
}

AcDbObjectId BatFrameBase::GetLayoutBlockId(int index) {
  Opened<AcDbLayout> layout;
  return OpenLayout(index, layout, AcDb::kForRead) ? layout->getBlockTableRecordId() : AcDbObjectId();
}

BOOL BatFrameBase::IsModelLayout(int index) {
  const AcDbObjectId block = GetLayoutBlockId(index);
  return !block.isNull() && m_pWorkDb != nullptr && block == m_pWorkDb->modelSpaceId() ? TRUE : FALSE;
}

BOOL BatFrameBase::IsLayoutSearched(int index) {
  if (IsModelLayout(index)) return m_nHasMode != 0 ? TRUE : FALSE;
  if (m_nHasPaper == 0) return FALSE;
  return m_nPaperPart == 0 || IsLayoutSelected(index) ? TRUE : FALSE;
}

void BatFrameBase::SetCurrentLayout(int index) {
  if (index < 0 || index >= m_aLayoutNames.GetSize()) return;
  if (AcDbLayoutManager* manager = LayoutManager()) manager->setCurrentLayout(m_aLayoutNames[index].wc_str());
}

// ---------------------------------------------------------------- the skeleton

void BatFrameBase::SearchLayouts(bool sort, const std::function<void(int index)>& handle) {
  m_bStopSearch = false;
  for (int i = 0; i < m_aLayoutNames.GetSize() && !m_bStopSearch; ++i) {
    if (!IsLayoutSearched(i)) continue;
    ClearFrames();
    SetCurrentLayout(i);
    if (!FindFrames(i)) continue;
    if (sort) SortFrames(m_nFrameSortType);
    if (handle) handle(i);
  }
}

BOOL BatFrameBase::RunFrameSearch(const std::function<void(int index)>& handle) {
  if (!LoadLayoutNames()) return FALSE;
  SearchLayouts(true, handle);
  return TRUE;
}

BOOL BatFrameBase::CountFrames() {
  if (!LoadLayoutNames()) return FALSE;
  int frames = 0;
  int layouts = 0;
  SearchLayouts(false, [&](int) {
    frames += GetFrameCount();
    ++layouts;
  });
  SaveIValue(L"FileFrameCount", frames);
  SaveIValue(L"FileLayoutCount", layouts);
  return TRUE;
}

void BatFrameBase::ReadFrameFitOptions() {
  const CCommandControl control;
  m_bFrameAutoFit = m_nFrameSize == 0 && control.GetFrameAutoFit() != 0;
  m_bFrameFitByHeight = control.GetFrameFitByHeight() != 0;
  m_dStandardFitValue = control.GetStandardFitValue();
}

double BatFrameBase::GetFrameScale(int i) const {
  if (!m_bFrameAutoFit || m_dStandardFitValue == 0.0) return 1.0;
  const double size = m_bFrameFitByHeight ? m_aMaxPoints[i].y - m_aMinPoints[i].y : m_aMaxPoints[i].x - m_aMinPoints[i].x;
  return std::fabs(size) / m_dStandardFitValue;
}

BOOL BatFrameBase::GetTempFolder(CString& folder, BOOL withSeparator) {
  folder = afx::GetTempFolder();
  if (folder.IsEmpty()) return FALSE;
  if (!withSeparator) {
    while (folder.GetLength() > 1 && folder.EndsWith(L"/")) folder = folder.Left(folder.GetLength() - 1);
  }
  return TRUE;
}

// ---------------------------------------------------------------- finders

void BatFrameBase::ClearFrames() {
  m_aMinPoints.setLogicalLength(0);
  m_aMaxPoints.setLogicalLength(0);
  m_aEntityIds.setLogicalLength(0);
}

BOOL BatFrameBase::WalkLayout(int index, const std::function<void(AcDbEntity*)>& visit) {
  const AcDbObjectId blockId = GetLayoutBlockId(index);
  if (blockId.isNull()) return FALSE;
  Opened<AcDbBlockTableRecord> block;
  if (!block.open(blockId, AcDb::kForRead)) return FALSE;
  AcDbBlockTableRecordIterator* raw = nullptr;
  if (block->newIterator(raw) != Acad::eOk || raw == nullptr) return FALSE;
  std::unique_ptr<AcDbBlockTableRecordIterator> it(raw);
  for (; !it->done(); it->step()) {
    AcDbEntity* entity = nullptr;
    if (it->getEntity(entity, AcDb::kForRead) != Acad::eOk || entity == nullptr) continue;
    Opened<AcDbEntity> held(entity);
    visit(entity);
  }
  return TRUE;
}

BOOL BatFrameBase::PassesLayerAndColor(AcDbEntity* entity) {
  if (m_nFrameLC == 0) return TRUE;
  if (m_strLayer != L"*" && GetEntityLayer(entity, 1) != m_strLayer) return FALSE;
  return entity->colorIndex() == m_nFrameColor ? TRUE : FALSE;
}

double BatFrameBase::GetWidthTolerance() {
  if (m_nFrameCheck == 1) return m_dFrameCheckAbsolutely;
  if (m_nFrameCheck == 2) return FrameNumber(m_strTKWidth) * m_dFrameCheckRelative;
  return 0.0001;
}

double BatFrameBase::GetHeightTolerance() {
  if (m_nFrameCheck == 1) return m_dFrameCheckAbsolutely;
  if (m_nFrameCheck == 2) return FrameNumber(m_strTKHeigh) * m_dFrameCheckRelative;
  return 0.0001;
}

BOOL BatFrameBase::PassesSize(const AcDbExtents& extents) {
  const double w = extents.maxPoint().x - extents.minPoint().x;
  const double h = extents.maxPoint().y - extents.minPoint().y;
  return std::fabs(w - FrameNumber(m_strTKWidth)) <= GetWidthTolerance() &&
                 std::fabs(h - FrameNumber(m_strTKHeigh)) <= GetHeightTolerance()
             ? TRUE
             : FALSE;
}

void BatFrameBase::AddFrame(const AcDbExtents& extents, AcDbObjectId id, bool withId) {
  m_aMinPoints.append(extents.minPoint());
  m_aMaxPoints.append(extents.maxPoint());
  if (withId) m_aEntityIds.append(id);
}

BOOL BatFrameBase::FindBlockFrames(int index) {
  CGetXRefGeom geometry;
  return WalkLayout(index, [&](AcDbEntity* entity) {
    auto* ref = AcDbBlockReference::cast(entity);
    CString name, path;
    bool isXref = false;
    if (ref == nullptr || !ReferencedBlock(ref, name, isXref, path) || isXref) return;
    if (!PassesLayerAndColor(entity)) return;
    if (m_nFrameProp != 0 && m_strBlock != L"*" && name != m_strBlock) return;
    AcDbExtents extents;
    // A reference whose block has no line or polyline point gives no frame.
    if (!geometry.GetRefExtents(entity->objectId(), extents) || !extents.isValid()) return;
    if (m_nFrameSize != 0 && !PassesSize(extents)) return;
    AddFrame(extents, entity->objectId(), true);
  });
}

BOOL BatFrameBase::FindXrefFrames(int index) {
  ClearFrames();
  CGetXRefGeom geometry;
  return WalkLayout(index, [&](AcDbEntity* entity) {
    auto* ref = AcDbBlockReference::cast(entity);
    CString name, path;
    bool isXref = false;
    if (ref == nullptr || !ReferencedBlock(ref, name, isXref, path) || !isXref) return;
    if (!PassesLayerAndColor(entity)) return;
    if (m_nFrameProp != 0) {
      if (m_strBlock != L"*" && name != m_strBlock) return;
      if (m_strFile != L"*") {
        // A file filter without a folder names the file alone.
        if (!HasSeparator(m_strFile)) path = AfterLastSeparator(path);
        if (path != m_strFile) return;
      }
    }
    AcDbExtents extents;
    if (!geometry.GetRefExtents(entity->objectId(), extents) || !extents.isValid()) return;
    if (m_nFrameSize != 0 && !PassesSize(extents)) return;
    AddFrame(extents, AcDbObjectId(), false);
  });
}

BOOL BatFrameBase::FindPolylineFrames(int index) {
  return WalkLayout(index, [&](AcDbEntity* entity) {
    auto* pline = AcDbPolyline::cast(entity);
    AcDbExtents extents;
    if (pline == nullptr || !IsRectPolyline(pline, extents)) return;
    if (m_nFrameSize != 0 && !PassesSize(extents)) return;
    if (!PassesLayerAndColor(entity)) return;
    AddFrame(extents, AcDbObjectId(), false);
  });
}

BOOL BatFrameBase::FindLineFrames(int index) {
  CGetFrameInfo lines;
  lines.m_dWidth = FrameNumber(m_strTKWidth);
  lines.m_dHeight = FrameNumber(m_strTKHeigh);
  lines.m_dWidthTolerance = GetWidthTolerance();
  lines.m_dHeightTolerance = GetHeightTolerance();
  // The walk has each entity open already: its sides are taken there
  // rather than opening every line of the drawing a second time.
  const BOOL walked = WalkLayout(index, [&](AcDbEntity* entity) {
    if (PassesLayerAndColor(entity)) lines.AddSides(entity);
  });
  if (!walked) return FALSE;
  if (lines.RemoveDuplicateLines()) lines.BuildFrames();
  for (int i = 0; i < lines.m_aMinPoints.length(); ++i) {
    m_aMinPoints.append(lines.m_aMinPoints[i]);
    m_aMaxPoints.append(lines.m_aMaxPoints[i]);
  }
  return TRUE;
}

BOOL BatFrameBase::FindFrames(int index) {
  switch (m_nFrameType) {
    case 0: return FindBlockFrames(index);
    case 1: return FindXrefFrames(index);
    case 2: return FindPolylineFrames(index);
    case 3: return FindLineFrames(index);
    default: return FALSE;
  }
}

BOOL BatFrameBase::IsRectPolyline(const AcDbPolyline* polyline, AcDbExtents& extents) {
  const int n = static_cast<int>(polyline->numVerts());
  if (n < 4) return FALSE;
  for (int v = 0; v <= n - 2; ++v) {
    double bulge = 0;
    if (polyline->getBulgeAt(static_cast<unsigned>(v), bulge) != Acad::eOk || bulge != 0.0) return FALSE;
  }
  AcGePoint3dArray points;
  for (int v = 0; v < n; ++v) {
    AcGePoint3d p;
    polyline->getPointAt(static_cast<unsigned>(v), p);
    points.append(p);
  }
  if (points[0].isEqualTo(points[n - 1])) {
    points.removeLast();
  } else if (!polyline->isClosed()) {
    return FALSE;
  }
  return CheckFrameRect(points, extents);
}

BOOL BatFrameBase::CheckFrameRect(const AcGePoint3dArray& input, AcDbExtents& extents) {
  AcGePoint3dArray points;
  for (int i = 0; i < input.length(); ++i) {
    if (points.length() > 0 && input[i].isEqualTo(points.last())) continue;
    points.append(input[i]);
  }
  if (points.length() != 4) return FALSE;
  const AcGePoint3d& p0 = points[0];
  const AcGePoint3d& p1 = points[1];
  const AcGePoint3d& p2 = points[2];
  const AcGePoint3d& p3 = points[3];
  if (RuleEqual(p0.y, p1.y)) {
    if (!RuleEqual(p1.x, p2.x)) return acutPrintf(L"多线结点不符合图框内框规则A！\n"), FALSE;
    if (!RuleEqual(p2.y, p3.y)) return acutPrintf(L"多线结点不符合图框内框规则B！\n"), FALSE;
    if (!RuleEqual(p3.x, p0.x)) return acutPrintf(L"多线结点不符合图框内框规则C！\n"), FALSE;
  } else {
    if (!RuleEqual(p0.x, p1.x)) {
      acutPrintf(L"多线结点不符合图框内框规则G（Pt1=（%f,%f）,Pt2=（%f,%f））！\n", p0.x, p0.y, p1.x, p1.y);
      return FALSE;
    }
    if (!RuleEqual(p1.y, p2.y)) return acutPrintf(L"多线结点不符合图框内框规则D！\n"), FALSE;
    if (!RuleEqual(p2.x, p3.x)) return acutPrintf(L"多线结点不符合图框内框规则E！\n"), FALSE;
    if (!RuleEqual(p3.y, p0.y)) return acutPrintf(L"多线结点不符合图框内框规则F！\n"), FALSE;
  }
  for (const AcGePoint3d& p : points) extents.addPoint(p);
  return TRUE;
}

// ---------------------------------------------------------------- de-duplication and orders

double BatFrameBase::SmallestDiagonal() const {
  double smallest = 0;
  for (int i = 0; i < m_aMinPoints.length(); ++i) {
    const double d = m_aMinPoints[i].distanceTo(m_aMaxPoints[i]);
    if (i == 0 || d < smallest) smallest = d;
  }
  return smallest;
}

void BatFrameBase::SwapFrames(int i, int j) {
  std::swap(m_aMinPoints[i], m_aMinPoints[j]);
  std::swap(m_aMaxPoints[i], m_aMaxPoints[j]);
  if (m_aEntityIds.length() > 0) std::swap(m_aEntityIds[i], m_aEntityIds[j]);
}

void BatFrameBase::SortFrames(int order) {
  RemoveDuplicateFrames();
  if (CCommandControl().GetFrameSortAuto() != 0) SortFramesSmart(order);
  else SortFramesSimple(order);
}

void BatFrameBase::RemoveDuplicateFrames() {
  double distance = 0;
  if (m_nFrameSame == 2) distance = m_dFrameSameRelative * SmallestDiagonal();
  else if (m_nFrameSame != 0) distance = m_dFrameSameAbsolutely;
  for (int k = m_aMinPoints.length() - 1; k >= 1; --k) {
    bool duplicate = false;
    for (int j = 0; j < k && !duplicate; ++j) {
      duplicate = m_nFrameSame == 0 ? m_aMinPoints[j].isEqualTo(m_aMinPoints[k])
                                    : m_aMinPoints[j].distanceTo(m_aMinPoints[k]) < distance;
    }
    if (!duplicate) continue;
    m_aMinPoints.removeAt(k);
    m_aMaxPoints.removeAt(k);
    if (m_aEntityIds.length() > 0) m_aEntityIds.removeAt(k);
  }
}

namespace {

// The tolerance of an order: mode 1 the absolute text, 2 the relative text
// times the smallest diagonal, anything else 0.
double SortTolerance(int mode, const CString& absolute, const CString& relative, double smallestDiagonal) {
  if (mode == 1) return FrameNumber(absolute);
  if (mode == 2) return FrameNumber(relative) * smallestDiagonal;
  return 0.0;
}

// An order outside 0 to 7 reads as order 0.
int KnownOrder(int order) { return order >= 0 && order <= 7 ? order : 0; }

}  // namespace

BOOL BatFrameBase::IsFrameBefore(const AcGePoint3d& a, const AcGePoint3d& b, int order, double t) {
  const bool sameRow = std::fabs(b.y - a.y) < t;
  const bool sameColumn = std::fabs(b.x - a.x) < t;
  switch (KnownOrder(order)) {
    case 0: return sameRow ? a.x < b.x : a.y > b.y;
    case 1: return sameRow ? a.x > b.x : a.y > b.y;
    case 2: return sameRow ? a.x < b.x : a.y < b.y;
    case 3: return sameRow ? a.x > b.x : a.y < b.y;
    case 4: return sameColumn ? a.y > b.y : a.x < b.x;
    case 5: return sameColumn ? a.y < b.y : a.x < b.x;
    case 6: return sameColumn ? a.y > b.y : a.x > b.x;
    default: return sameColumn ? a.y < b.y : a.x > b.x;
  }
}

BOOL BatFrameBase::IsCellBefore(int ra, int ca, int rb, int cb, int order) {
  return kvt::CellBefore(ra, ca, rb, cb, order) ? TRUE : FALSE;
}

void BatFrameBase::SortFramesSimple(int order) {
  const int n = m_aMinPoints.length();
  if (n < 2) return;
  const CCommandControl control;
  const double t = SortTolerance(control.GetFrameSortE(), control.GetFrameSortAbsolutelyE(),
                                 control.GetFrameSortRelativeE(), SmallestDiagonal());
  for (int i = 0; i < n - 1; ++i)
    for (int j = i + 1; j < n; ++j)
      if (!IsFrameBefore(m_aMinPoints[i], m_aMinPoints[j], order, t)) SwapFrames(i, j);
}

void BatFrameBase::SortFramesSmart(int order) {
  const int n = m_aMinPoints.length();
  if (n < 2) return;
  const CCommandControl control;
  const double t = SortTolerance(control.GetFrameSortA(), control.GetFrameSortAbsolutelyA(),
                                 control.GetFrameSortRelativeA(), SmallestDiagonal());
  std::vector<double> minX, maxX, minY, maxY;
  for (int i = 0; i < n; ++i) {
    minX.push_back(m_aMinPoints[i].x);
    maxX.push_back(m_aMaxPoints[i].x);
    minY.push_back(m_aMinPoints[i].y);
    maxY.push_back(m_aMaxPoints[i].y);
  }
  std::vector<int> row = kvt::AssignBands(minY, maxY, t);
  std::vector<int> column = kvt::AssignBands(minX, maxX, t);
  for (int i = 0; i < n - 1; ++i) {
    for (int j = i + 1; j < n; ++j) {
      const size_t a = static_cast<size_t>(i), b = static_cast<size_t>(j);
      if (IsCellBefore(row[a], column[a], row[b], column[b], order)) continue;
      SwapFrames(i, j);
      std::swap(row[a], row[b]);
      std::swap(column[a], column[b]);
    }
  }
}

void BatFrameBase::GetFrameWindow(int i, double scale, AcGePoint3d& minPoint, AcGePoint3d& maxPoint) {
  minPoint = m_aMinPoints[i];
  maxPoint = m_aMaxPoints[i];
  if (m_nFrameType != 2 && m_nFrameType != 3) return;
  minPoint.x -= FrameNumber(m_strLeft) * scale;
  minPoint.y -= FrameNumber(m_strBottom) * scale;
  maxPoint.x += FrameNumber(m_strRight) * scale;
  maxPoint.y += FrameNumber(m_strTop) * scale;
}
