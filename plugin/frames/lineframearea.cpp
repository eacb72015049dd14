// The third search of the frame-area analysis: rectangles of four separate
// straight pieces (lines, and the sides of polylines the polyline search
// did not take) of one layout, at any angle. Every usable piece of the
// layout is collected, however many there are, and paired through the
// indexes of segmentpairing.h; a layout gives at most 300 frames.
#include <cmath>
#include <memory>
#include <unordered_set>

#include "arx/services/aced.h"
#include "frameareaanalyse.h"
#include "frameareascan.h"
#include "framepoints.h"
#include "module/dbopen.h"

using kvt::Opened;
using kvt::PairSegment;

namespace {

constexpr int kFramesPerLayout = 300;

}  // namespace

void CFrameAreaAnalyse::SetUpLineSearch(CLineFrameAreaAnalyse& lines) const {
  lines.TakeLayoutsAndFilters(*this, m_nLineFilter);
  lines.m_nSameColor = m_nSameColor;
  lines.m_nEcho = m_nEcho;
  lines.m_dMinF = m_dMinF;
  lines.m_dMaxF = m_dMaxF;
  lines.m_dMinH = m_dMinH;
  lines.m_dMaxH = m_dMaxH;
}

int CFrameAreaAnalyse::FindLineFrameAreas() {
  CLineFrameAreaAnalyse lines;
  SetUpLineSearch(lines);
  lines.m_aExcluded.append(m_aRecognised);
  const int n = lines.AnalyseLayouts(*Scan(false, false, true));
  if (n <= 0) {
    acutPrintf(L"在文档的“%s”中没有检索到组合图框\n", GetSpaceDescription(m_nLayoutMode));
    return 0;
  }
  acutPrintf(L"在文档的“%s”中共检索到组合图框%d个\n", GetSpaceDescription(m_nLayoutMode), n);
  MergeLayouts(lines);
  return 1;
}

// ---------------------------------------------------------------- CLineFrameAreaAnalyse

CLineFrameAreaAnalyse::CLineFrameAreaAnalyse() = default;

int CLineFrameAreaAnalyse::AnalyseLayouts() {
  CFrameAreaScan scan;
  CFrameAreaScan::Wanted wanted;
  wanted.linework = true;
  if (!m_nEcho) wanted.pieces = this;
  scan.Gather(wanted);
  return AnalyseLayouts(scan);
}

std::vector<AcDbObjectId> CLineFrameAreaAnalyse::SearchedLayouts() const {
  std::vector<AcDbObjectId> searched;
  AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
  Opened<AcDbDictionary> dictionary;
  if (db == nullptr || db->getLayoutDictionary(dictionary.out(), AcDb::kForRead) != Acad::eOk || !dictionary)
    return searched;
  const AcDbObjectId current = GetCurrentLayoutId();
  const AcDbObjectId model = GetModelLayoutId();
  std::unique_ptr<AcDbDictionaryIterator> it(dictionary->newIterator());
  for (; it && !it->done(); it->next()) {
    const AcDbObjectId layout = it->objectId();
    bool admit = false;
    if (m_nLayoutMode == 0) admit = layout == current;
    else if (m_nLayoutMode == 3) admit = layout == model;
    else if (layout == model) admit = m_nLayoutMode == 2;
    else admit = m_aLayoutIds.isEmpty() || m_aLayoutIds.contains(layout);
    if (admit) searched.push_back(layout);
  }
  return searched;
}

int CLineFrameAreaAnalyse::AnalyseLayouts(CFrameAreaScan& scan) {
  ClearLayouts();
  AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
  {
    Opened<AcDbDictionary> dictionary;
    if (db == nullptr || db->getLayoutDictionary(dictionary.out(), AcDb::kForRead) != Acad::eOk || !dictionary) return 0;
    std::unique_ptr<AcDbDictionaryIterator> it(dictionary->newIterator());
    if (!it || it->done()) return 0;
  }
  const std::vector<AcDbObjectId>& selection = scan.Linework();
  if (selection.empty()) {
    acutPrintf(L"组合图框搜索时遇到空文档自动结束\n");
    return 0;
  }
  const std::vector<AcDbObjectId> searched = SearchedLayouts();
  // The pieces of every searched layout, in selection order. With the echo
  // on, each layout walks the whole selection through the entity test, so
  // that every refusal is named; otherwise the scan has filed each
  // entity's pieces under its own layout, which the entity test of any
  // other layout would refuse.
  std::vector<std::vector<PairSegment>> pieces;
  if (m_nEcho) {
    pieces.resize(searched.size());
    for (size_t l = 0; l < searched.size(); ++l) CollectSegments(selection, searched[l], pieces[l]);
  } else {
    pieces = scan.TakePieces(searched, m_aExcluded);
  }
  for (size_t l = 0; l < searched.size(); ++l) {
    Echo(wxString::Format(L"共提取线段%d条\n", static_cast<int>(pieces[l].size())));
    if (pieces[l].empty()) continue;
    PairSegments(searched[l], pieces[l]);
    Echo(wxString::Format(L"去重前矩形个数：%d", GetAreaCount()));
    Echo(wxString::Format(L"去重后矩形个数：%d", GetAreaCount()));
  }
  RemoveRedundantAreas(L"组合");
  return GetAreaCount();
}

int CLineFrameAreaAnalyse::CollectSegments(const std::vector<AcDbObjectId>& selection, AcDbObjectId layoutId,
                                           std::vector<PairSegment>& segments) {
  acedSetStatusBarProgressMeter(wxString::Format(L"%s - 提取线段", GetLayoutNameById(layoutId)).wc_str(), 0,
                                static_cast<int>(selection.size()));
  const std::unordered_set<AcDbObjectId> excluded(m_aExcluded.begin(), m_aExcluded.end());
  for (size_t i = 0; i < selection.size(); ++i) {
    if (excluded.count(selection[i]) != 0) {
      Echo(L"[实体被指定句柄条件过滤]");
    } else {
      AddLayoutSegments(*this, selection[i], layoutId, segments);
    }
    acedSetStatusBarProgressMeterPos(static_cast<int>(i) + 1);
  }
  acedRestoreStatusBar();
  return 1;
}

int AddLayoutSegments(const CLineFrameAreaAnalyse& analyser, AcDbObjectId id, AcDbObjectId layoutId,
                      std::vector<PairSegment>& segments) {
  Opened<AcDbEntity> entity;
  if (!entity.open(id, AcDb::kForRead)) return -1;
  return AddEntitySegments(analyser, entity.get(), layoutId, segments);
}

int AddEntitySegments(const CLineFrameAreaAnalyse& analyser, AcDbEntity* entity, AcDbObjectId layoutId,
                      std::vector<PairSegment>& segments) {
  auto* line = AcDbLine::cast(entity);
  auto* lw = line == nullptr ? AcDbPolyline::cast(entity) : nullptr;
  auto* poly = line == nullptr && lw == nullptr &&
                       (AcDb2dPolyline::cast(entity) != nullptr || AcDb3dPolyline::cast(entity) != nullptr)
                   ? static_cast<AcDbPolylineBase*>(entity)
                   : nullptr;
  if (line == nullptr && lw == nullptr && poly == nullptr) return -1;
  if (!analyser.AcceptEntity(entity, layoutId, 3)) return -4;
  const int colour = entity->colorIndex();
  auto take = [&](const AcGePoint3d& a, const AcGePoint3d& b) {
    const double length = a.distanceTo(b);
    if (length >= analyser.m_dMinH && length <= analyser.m_dMaxH) {
      segments.push_back(PairSegment{a, b, colour});
      return true;
    }
    if (line != nullptr && analyser.m_nEcho)
      acutPrintf(L"[实体因长度限制被过滤%g（%g,%g）]", length, analyser.m_dMinH, analyser.m_dMaxH);
    return false;
  };
  // A line, the commonest, needs no list of points.
  if (line != nullptr) return take(line->startPoint(), line->endPoint()) ? 0 : -5;
  AcGePoint3dArray points;
  if (lw != nullptr) {
    if (kvt::LightweightVertices(lw, points)) return -3;
    if (lw->isClosed() && points.length() > 0) points.append(points[0]);
  } else {
    kvt::OldPolylineVertices(poly, points);
    if (poly->isClosed() && points.length() >= 3) points.append(points[0]);
  }
  bool added = false;
  for (int k = 0; k + 1 < points.length(); ++k) added = take(points[k], points[k + 1]) || added;
  return added ? 0 : -5;
}

int CLineFrameAreaAnalyse::PairSegments(AcDbObjectId layoutId, std::vector<PairSegment>& segments) {
  const CString layoutName = GetLayoutNameById(layoutId);
  GetLayoutRecord(layoutId);  // created here even when no frame is found
  const long long n = static_cast<long long>(segments.size());
  acutPrintf(L"“%s”中共找到直线段%lld条，预计需要分析%lld次，按ESC键可取消\n", layoutName, n, n * (n - 1) / 2);
  acedSetStatusBarProgressMeter(wxString::Format(L"%s - 分析图框", layoutName).wc_str(), 0, static_cast<int>(n));
  bool stopped = false;
  kvt::SegmentPairing pairing(segments, m_nSameColor != 0);
  const bool complete = pairing.Run(
      [&](int i, int j, int, int) {
        CFrameArea area;
        const AcGePoint3d corners[4] = {segments[i].start, segments[i].end, segments[j].end, segments[j].start};
        for (int c = 0; c < 4; ++c) area.SetCorner(c, AcGePoint3d(corners[c].x, corners[c].y, 0));
        const double ratio = area.GetAspectRatio();
        CLayoutFrameArea& record = GetLayoutRecord(layoutId);
        if (ratio >= m_dMinF && ratio <= m_dMaxF) record.AddFrame(area);
        if (record.GetFrameCount() < kFramesPerLayout) return true;
        acutPrintf(L"单个布局内图幅达到300个上限，强行结束分析！");
        stopped = true;
        return false;
      },
      [] { return acedUsrBrk() != 0; },
      [n](int i) {
        if (i % 256 == 255 || i + 1 == n) acedSetStatusBarProgressMeterPos(i + 1);
      });
  acedRestoreStatusBar();
  return complete || stopped ? 1 : 0;
}
