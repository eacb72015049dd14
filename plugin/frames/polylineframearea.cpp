// The second search of the frame-area analysis: closed rectangular
// polylines (lightweight, 2D or 3D) of a searched layout. The polylines it
// takes are handed to the line search, which leaves them alone.
#include <cmath>
#include <memory>

#include "arx/services/aced.h"
#include "frameareaanalyse.h"
#include "frameareascan.h"
#include "framepoints.h"
#include "module/dbopen.h"
#include "module/kwtselect.h"

using kvt::Opened;

namespace {

// Lightweight polylines of more than three vertices and every old-style
// polyline.
resbuf* PolylineFilter() {
  return acutBuildList(-4, L"<or", -4, L"<or", -4, L"<and", RTDXF0, L"LWPOLYLINE", -4, L">", 90, 3, -4, L"and>",
                       RTDXF0, L"POLYLINE", -4, L"or>", RTDXF0, L"POLYLINE", -4, L"or>", 0);
}

}  // namespace

int CFrameAreaAnalyse::FindPolylineFrameAreas() {
  CPolylineFrameAreaAnalyse polylines;
  polylines.m_nEcho = m_nEcho;
  polylines.TakeLayoutsAndFilters(*this, m_nPolyFilter);
  polylines.m_dMinF = m_dMinF;
  polylines.m_dMaxF = m_dMaxF;
  // With MinH 0 the range is 0 to MaxH.
  polylines.m_dLowerFactor = 1.0;
  polylines.m_dUpperFactor = m_dMinH > 0 ? m_dMaxH / m_dMinH : m_dMaxH;
  polylines.m_nSizeCheck = 1;
  polylines.m_dBaseSize = m_dMinH;
  const int n = polylines.AnalysePolylines(Scan(false, true, false)->Polylines(), 3);
  if (n <= 0) {
    acutPrintf(L"在文档的“%s”中没有检索到多段线图框\n", GetSpaceDescription(m_nLayoutMode));
    return 0;
  }
  acutPrintf(L"在文档的“%s”中共检索到多段线图框%d个\n", GetSpaceDescription(m_nLayoutMode), n);
  MergeLayouts(polylines);
  m_aRecognised.append(polylines.m_aRecognised);
  return 1;
}

// ---------------------------------------------------------------- CPolylineFrameAreaAnalyse

CPolylineFrameAreaAnalyse::CPolylineFrameAreaAnalyse() = default;

int CPolylineFrameAreaAnalyse::AnalysePolylines(int selectAll, int kind) {
  ClearLayouts();
  resbuf* filter = PolylineFilter();
  const std::vector<AcDbObjectId> ids = SelectEntities(selectAll ? L"A" : nullptr, filter);
  acutRelRb(filter);
  return AnalysePolylines(ids, kind);
}

int CPolylineFrameAreaAnalyse::AnalysePolylines(const std::vector<AcDbObjectId>& ids, int kind) {
  ClearLayouts();
  if (ids.empty()) return 0;
  acedSetStatusBarProgressMeter(L"分析多线图框", 0, static_cast<int>(ids.size()));
  acutPrintf(L"共有检索到多段线%d条，正在分析……\n", static_cast<int>(ids.size()));
  for (size_t i = 0; i < ids.size(); ++i) {
    bool selected = false;
    {
      Opened<AcDbEntity> entity;
      selected = entity.open(ids[i], AcDb::kForRead) && IsLayoutSelected(entity.get());
    }
    if (selected) AnalysePolyline(ids[i], AcDbObjectId(), kind);
    acedSetStatusBarProgressMeterPos(static_cast<int>(i) + 1);
  }
  acedRestoreStatusBar();
  RemoveRedundantAreas(L"多段线");
  return GetAreaCount();
}

int GetPolylinePoints(const CFrameAreaBase& analyser, AcDbObjectId id, AcDbObjectId layoutId,
                      AcGePoint3dArray& points, int kind) {
  Opened<AcDbEntity> entity;
  if (!entity.open(id, AcDb::kForRead)) return -1;
  auto* lw = AcDbPolyline::cast(entity.get());
  auto* poly2d = AcDb2dPolyline::cast(entity.get());
  auto* poly3d = AcDb3dPolyline::cast(entity.get());
  if (lw == nullptr && poly2d == nullptr && poly3d == nullptr) return -1;
  if (!analyser.AcceptEntity(entity.get(), layoutId, kind)) {
    const wchar_t* format = lw != nullptr       ? L"【多段线实体属性匹配未通过（%ld,%d）】"
                            : poly2d != nullptr ? L"【二维多段线实体属性匹配未通过（%ld,%d）】"
                                                : L"【三维多段线实体属性匹配未通过（%ld,%d）】";
    if (analyser.m_nEcho) acutPrintf(format, static_cast<long>(layoutId.asOldId()), kind);
    return -4;
  }
  bool arc = false;
  bool closed = false;
  if (lw != nullptr) {
    arc = kvt::LightweightVertices(lw, points);
    closed = lw->isClosed();
  } else {
    auto* poly = static_cast<AcDbPolylineBase*>(entity.get());
    kvt::OldPolylineVertices(poly, points);
    closed = poly->isClosed();
  }
  if (closed && points.length() > 2) points.append(points[0]);
  if (points.length() < 5) return -2;
  if (arc) return -3;
  return points.length();
}

int CPolylineFrameAreaAnalyse::AnalysePolyline(AcDbObjectId id, AcDbObjectId layoutId, int kind) {
  AcGePoint3dArray p;
  if (GetPolylinePoints(*this, id, layoutId, p, kind) < 1) {
    Echo(L"【没有获得线段】\n");
    return 0;
  }
  for (int i = p.length() - 1; i >= 1; --i)
    if (p[i].isEqualTo(p[i - 1])) p.removeAt(i);
  for (int i = p.length() - 2; i >= 1; --i) {
    const double through = p[i - 1].distanceTo(p[i]) + p[i].distanceTo(p[i + 1]);
    if (std::fabs(p[i - 1].distanceTo(p[i + 1]) - through) < 1e-5) p.removeAt(i);
  }
  bool quadrilateral = p.length() >= 5;
  for (int a = 0; a < 4 && quadrilateral; ++a)
    for (int b = a + 1; b < 4 && quadrilateral; ++b) quadrilateral = !p[a].isEqualTo(p[b]);
  for (int i = 4; i < p.length() && quadrilateral; ++i) quadrilateral = p[i].isEqualTo(p[i - 4]);
  if (!quadrilateral) {
    Echo(L"【没有获得四边形】\n");
    return 0;
  }
  if (!kvt::IsRectangle(p[0], p[1], p[2], p[3], m_nEcho)) {
    Echo(L"【四边形非矩形】\n");
    return 0;
  }
  CFrameArea area;
  for (int c = 0; c < 4; ++c) area.SetCorner(c, AcGePoint3d(p[c].x, p[c].y, 0));
  if (m_nSizeCheck) {
    const double ratio = area.GetAspectRatio();
    if (ratio < m_dMinF || ratio > m_dMaxF) {
      Echo(L"【不符合长/短边关系】\n");
      return 0;
    }
    const double shortSide =
        std::min(area.GetCorner(0).distanceTo(area.GetCorner(3)), area.GetCorner(0).distanceTo(area.GetCorner(1)));
    const double lower = m_dBaseSize * m_dLowerFactor;
    const double upper = m_dBaseSize > 0 ? m_dBaseSize * m_dUpperFactor : m_dUpperFactor;
    if (shortSide < lower || shortSide > upper) {
      Echo(L"【不符合图框大小】\n");
      return 0;
    }
  }
  Opened<AcDbEntity> entity;
  Opened<AcDbBlockTableRecord> owner;
  AcDbObjectId layout;
  if (entity.open(id, AcDb::kForRead) && owner.open(entity->ownerId(), AcDb::kForRead)) layout = owner->getLayoutId();
  GetLayoutRecord(layout).AddFrame(area);
  m_aRecognised.append(id);
  return 1;
}
