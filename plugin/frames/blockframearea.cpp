// The first search of the frame-area analysis: block definitions whose own
// linework holds a rectangle of frame proportions, then every reference to
// them in a searched layout, sized by the block's points as the reference
// places them.
#include <algorithm>
#include <cmath>
#include <memory>

#include "arx/services/aced.h"
#include "frameareaanalyse.h"
#include "formula/fileinfo.h"
#include "frameareascan.h"
#include "framepoints.h"
#include "module/dbopen.h"
#include "module/debuglog.h"
#include "module/kwtcmdbase.h"

using kvt::Opened;
using kvt::PairSegment;

namespace {

constexpr size_t kBlockPieceLimit = 200;
constexpr int kMaxNesting = 64;
const AcGeTol kVectorTol(AcGeContext::gTol.equalPoint(), 1e-5);

// The pieces of a polyline's outline: its vertices, the first again at the
// end when it is closed (a lightweight one with at least one vertex, an
// old-style one with at least three). Empty for a lightweight polyline
// with an arc. Vertices of a lightweight polyline lie in its plane (z 0).
bool PolylineVertices(AcDbEntity* entity, AcGePoint3dArray& points) {
  if (auto* pline = AcDbPolyline::cast(entity)) {
    if (kvt::LightweightVertices(pline, points)) {
      points.removeAll();
      return true;
    }
    if (pline->isClosed() && points.length() >= 1) points.append(points[0]);
    return true;
  }
  if (AcDb2dPolyline::cast(entity) == nullptr && AcDb3dPolyline::cast(entity) == nullptr) return false;
  auto* poly = static_cast<AcDbPolylineBase*>(entity);
  kvt::OldPolylineVertices(poly, points);
  if (poly->isClosed() && points.length() >= 3) points.append(points[0]);
  return true;
}

bool AllEqual(const AcGePoint3dArray& points) {
  for (int i = 1; i < points.length(); ++i)
    if (!points[i].isEqualTo(points[0])) return false;
  return true;
}

CString BlockName(AcDbObjectId id) {
  Opened<AcDbBlockTableRecord> block;
  return block.open(id, AcDb::kForRead) ? CString(block->name()) : CString();
}

// The larger scale of a transform's x and y axes: a frame lies in the
// plane, and a reference scaled in x and y keeps a z scale of 1.
double ScaleFactor(const AcGeMatrix3d& m) {
  double scale = 0;
  for (int c = 0; c < 2; ++c)
    scale = std::max(scale, AcGeVector3d(m.entry[0][c], m.entry[1][c], m.entry[2][c]).length());
  return scale;
}

// The part of a path after its last "\" or "/" and before its last ".".
CString FileTitle(const CString& path) {
  const CString name = qorformula::PathFileName(path);
  const int dot = name.ReverseFind(L'.');
  return dot >= 0 ? name.Left(dot) : name;
}

}  // namespace

// ---------------------------------------------------------------- block test

bool CFrameAreaAnalyse::SkipsEntity(const AcDbEntity* entity) const {
  if (m_nSkipInvisible && entity->visibility() == AcDb::kInvisible) return true;
  return m_nNotHide && kvt::IsOnHiddenLayer(entity);
}

int CFrameAreaAnalyse::FindBlockFrameAreas() {
  m_strBlockFilter.MakeUpper();
  AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
  Opened<AcDbBlockTable> table;
  if (db == nullptr || db->getBlockTable(table.out(), AcDb::kForRead) != Acad::eOk || !table) return 0;
  KeepBlockReferences(Scan(true, false, false)->References());
  AcDbObjectIdArray candidates;
  AcArray<double> sizes;
  for (AcDbObjectId id : table->recordIds()) {
    if (id.isErased()) continue;
    Opened<AcDbBlockTableRecord> record;
    if (!record.open(id, AcDb::kForRead)) continue;
    double size = 0;
    if (!CheckFrameBlock(record.get(), size)) continue;
    candidates.append(id);
    sizes.append(size);
    Echo(wxString::Format(L"图块“%s”满足图框基本条件，进入分析列表！\n", record->name()));
  }
  table.reset();
  const CString count = wxString::Format(L"满足基本条件的图块%d个，准备分析图框合规性……", candidates.length());
  WriteDebugLog(L"", 0);
  WriteDebugLog(count, 0);
  acutPrintf(L"%s\n", count);

  CBlockFrameAreaAnalyse blocks;
  blocks.ShareCaches(*this);
  blocks.TakeLayoutsAndFilters(*this, m_nBlockFilter);
  blocks.m_nSkipInvisible = m_nSkipInvisible;
  blocks.m_nNotZero = m_nNotZero;
  blocks.m_nNotHide = m_nNotHide;
  blocks.m_nBlockMode = m_nBlockMode;
  blocks.m_nNameFilter = m_nNameFilter;
  blocks.m_strBlockFilter = m_strBlockFilter;
  blocks.m_strFileFilter = m_strFileFilter;
  blocks.m_dMinH = m_dMinH;
  blocks.m_dMaxH = m_dMaxH;
  if (blocks.CheckCompliance(candidates, &sizes) <= 0) {
    acutPrintf(L"在文档的“%s”没有检索到参照图框\n", GetSpaceDescription(m_nLayoutMode));
    return 0;
  }
  const CString found = wxString::Format(L"在文档的“%s”共检索到图块（或外部参照）图框%d个",
                                         GetSpaceDescription(m_nLayoutMode), blocks.GetAreaCount());
  WriteDebugLog(found, 0);
  acutPrintf(L"%s\n", found);
  MergeLayouts(blocks);
  return 1;
}

int CFrameAreaAnalyse::CheckFrameBlock(AcDbBlockTableRecord* record, double& size) {
  if (record->isLayout()) return 0;
  const CString name = record->name();
  if (name.IsEmpty()) return 0;
  auto reject = [&](const CString& text) {
    WriteDebugLog(text, 0);
    return 0;
  };
  if (name.Find(L'|') >= 0) return reject(wxString::Format(L"“%s”是外部参照文件中的块，被自动过滤×", name));
  const AcDbObjectIdArray& references = BlockReferences(record->objectId());
  const bool referenced = std::any_of(references.begin(), references.end(), [](AcDbObjectId id) {
    Opened<AcDbEntity> ref;
    return ref.open(id, AcDb::kForRead) && !kvt::IsOnHiddenLayer(ref.get());
  });
  if (!referenced) return reject(wxString::Format(L"图块或外部参照“%s”因无参照被过滤×", name));
  const bool xref = record->isFromExternalReference();
  if (m_nBlockMode == 1 && xref)
    return reject(wxString::Format(L"“%s”是外部参照，当前设定不含外部参照图框，自动过滤×", name));
  if (m_nBlockMode == 2 && !xref)
    return reject(wxString::Format(L"“%s”不是外部参照，当前设定必须外部参照图框，自动过滤×", name));
  CString upper = name;
  upper.MakeUpper();
  if (m_nNameFilter && m_strBlockFilter != L"*" && upper != m_strBlockFilter)
    return reject(wxString::Format(L"块“%s”不符合块名过滤条件（%s），被自动过滤×", name, m_strBlockFilter));
  if (m_nNameFilter && xref && m_strFileFilter != L"*") {
    const ACHAR* path = nullptr;
    if (record->pathName(path) != Acad::eOk || path == nullptr)
      return reject(wxString::Format(L"外部参照“%s”因无法获得文件名称被过滤，被自动过滤×", name));
    CString title = FileTitle(path);
    title.MakeUpper();
    if (title != m_strFileFilter)
      return reject(wxString::Format(L"块“%s”不符合文件名过滤条件（%s），被自动过滤×", name, m_strFileFilter));
  }
  WriteDebugLog(wxString::Format(L"块“%s”满足基本条件，进入图框合规性分析  <", name), 0);
  Echo(wxString::Format(L"分析图块“%s”的图框合规性！", name));
  if (CollectBlockSegments(record, size)) {
    WriteDebugLog(wxString::Format(L"块“%s”符合图框规则 >", name), 0);
    return 1;
  }
  WriteDebugLog(wxString::Format(L"块“%s”不符合图框规则，被自动过滤× >", name), 0);
  return 0;
}

bool CFrameAreaAnalyse::AddBlockPiece(const AcGePoint3d& a, const AcGePoint3d& b, double limit,
                                      std::vector<PairSegment>& segments) {
  // The buffer-full test comes before every other test of a piece.
  if (segments.size() >= kBlockPieceLimit) return false;
  if (m_nNotZero && a.isEqualTo(b)) return true;
  const AcGeVector3d d = b - a;
  if (d.length() < limit) return true;
  if (!d.isParallelTo(AcGeVector3d::kXAxis, kVectorTol) && !d.isParallelTo(AcGeVector3d::kYAxis, kVectorTol))
    return true;
  for (const PairSegment& s : segments)
    if ((s.start.isEqualTo(a) && s.end.isEqualTo(b)) || (s.start.isEqualTo(b) && s.end.isEqualTo(a))) return true;
  segments.push_back(PairSegment{a, b, 256});
  return true;
}

bool CFrameAreaAnalyse::AddBlockPieces(AcDbObjectId blockId, const AcGeMatrix3d& transform, double limit,
                                       std::vector<PairSegment>& segments, int depth,
                                       std::vector<AcDbObjectId>& path) {
  Opened<AcDbBlockTableRecord> block;
  if (!block.open(blockId, AcDb::kForRead)) return true;
  const std::vector<AcDbObjectId> ids = block->entityIds();
  block.reset();
  path.push_back(blockId);
  bool fits = true;
  for (AcDbObjectId id : ids) {
    if (id.isErased()) continue;
    Opened<AcDbEntity> entity;
    if (!entity.open(id, AcDb::kForRead) || SkipsEntity(entity.get())) continue;
    if (auto* line = AcDbLine::cast(entity.get())) {
      fits = AddBlockPiece(transform * line->startPoint(), transform * line->endPoint(), limit, segments);
    } else if (auto* ref = AcDbBlockReference::cast(entity.get())) {
      const AcDbObjectId inner = ref->blockTableRecord();
      const AcGeMatrix3d placed = transform * ref->blockTransform();
      entity.reset();
      if (depth >= kMaxNesting || std::find(path.begin(), path.end(), inner) != path.end()) continue;
      if (!AddBlockPieces(inner, placed, limit, segments, depth + 1, path)) {
        // A nested block that overflows is left out; the walk goes on.
        WriteDebugLog(wxString::Format(L"图块（%s）内实体过多，不符合常见图框规则被忽略（直线长度限值：%.2f）",
                                       BlockName(inner), limit),
                      1);
      }
      continue;
    } else {
      AcGePoint3dArray points;
      if (!PolylineVertices(entity.get(), points)) continue;
      if (m_nNotZero && points.length() > 0 && AllEqual(points)) continue;
      if (points.length() >= 20) continue;
      for (AcGePoint3d& p : points) p = transform * p;
      for (int k = 0; k + 1 < points.length() && fits; ++k)
        fits = AddBlockPiece(points[k], points[k + 1], limit, segments);
    }
    if (!fits) break;
  }
  path.pop_back();
  return fits;
}

int CFrameAreaAnalyse::CollectBlockSegments(AcDbBlockTableRecord* record, double& size) {
  // The longest straight piece of the block's own entities sets the
  // shortest piece that counts.
  double longest = 0;
  for (AcDbObjectId id : record->entityIds()) {
    if (id.isErased()) continue;
    Opened<AcDbEntity> entity;
    if (!entity.open(id, AcDb::kForRead) || SkipsEntity(entity.get())) continue;
    if (auto* line = AcDbLine::cast(entity.get())) {
      longest = std::max(longest, line->startPoint().distanceTo(line->endPoint()));
      continue;
    }
    AcGePoint3dArray points;
    if (!PolylineVertices(entity.get(), points)) continue;
    if (m_nNotZero && AcDb2dPolyline::cast(entity.get()) != nullptr && AllEqual(points)) continue;
    for (int k = 0; k + 1 < points.length(); ++k) longest = std::max(longest, points[k].distanceTo(points[k + 1]));
  }
  const double limit = longest / 100;

  std::vector<PairSegment> segments;
  std::vector<AcDbObjectId> path;
  if (!AddBlockPieces(record->objectId(), AcGeMatrix3d::kIdentity, limit, segments, 0, path)) {
    acutPrintf(L"图块（%s）内实体过多，不符合常见图框规则被忽略（直线长度限值：%.2f）\n", record->name(), limit);
    WriteDebugLog(wxString::Format(L"图块内实体过多，不符合常见图框规则被忽略（直线长度限值：%.2f）", limit), 1);
    return 0;
  }
  for (size_t k = 0; k < segments.size(); ++k) {
    Echo(wxString::Format(L"[%d],%f,%f -- %f,%f\n", static_cast<int>(k), segments[k].start.x, segments[k].start.y,
                          segments[k].end.x, segments[k].end.y));
  }
  const int count = static_cast<int>(segments.size());
  if (!FindBlockRectangles(segments, size)) {
    WriteDebugLog(wxString::Format(L"图块不满足矩形规则，不符合常见图框规则被忽略（线条数%d）", count), 1);
    return 0;
  }
  return 1;
}

int CFrameAreaAnalyse::FindBlockRectangles(std::vector<PairSegment>& segments, double& size) {
  const int count = static_cast<int>(segments.size());
  std::vector<CFrameArea> areas;
  kvt::SegmentPairing pairing(segments, false);
  pairing.Run([&](int i, int j, int, int) {
    CFrameArea area;
    const AcGePoint3d corners[4] = {segments[i].start, segments[i].end, segments[j].end, segments[j].start};
    for (int c = 0; c < 4; ++c) area.SetCorner(c, AcGePoint3d(corners[c].x, corners[c].y, 0));
    areas.push_back(area);
    return true;
  });
  if (areas.empty()) {
    Echo(L"没有找到合适的图框区域\n");
    return 0;
  }
  // The area with the largest short side (the first of equals).
  const CFrameArea* pick = nullptr;
  double shortSide = 0;
  for (const CFrameArea& area : areas) {
    const double s = std::min(area.GetCorner(0).distanceTo(area.GetCorner(3)), area.GetCorner(0).distanceTo(area.GetCorner(1)));
    if (pick == nullptr || s > shortSide) {
      pick = &area;
      shortSide = s;
    }
  }
  size = shortSide;
  const double longSide = pick->GetWidth(1);
  const double ratio = shortSide > 0 ? longSide / shortSide : 0.0;
  const int found = static_cast<int>(areas.size());
  if (ratio < m_dMinF || ratio > m_dMaxF) {
    WriteDebugLog(wxString::Format(L"图框块包含线段%d个，分析得到区域共计%d个，区域宽高比%f不满足系统（%f，%f）", count, found,
                                   ratio, m_dMinF, m_dMaxF),
                  1);
    Echo(wxString::Format(L"图框区域共计%d个，区域宽高比%f不满足系统（%f，%f）\n", found, ratio, m_dMinF, m_dMaxF));
    return 0;
  }
  WriteDebugLog(wxString::Format(L"图框块包含线段%d个，分析得到区域%d个，最大尺寸%f×%f，系数%f", count, found, longSide,
                                 shortSide, ratio),
                1);
  return 1;
}

// ---------------------------------------------------------------- references

CBlockFrameAreaAnalyse::CBlockFrameAreaAnalyse() = default;
CBlockFrameAreaAnalyse::~CBlockFrameAreaAnalyse() = default;

int CBlockFrameAreaAnalyse::CollectBlockPoints(AcDbObjectId blockId, AcGePoint3dArray& points) {
  kvt::BlockPointOptions options;
  options.skipInvisible = m_nSkipInvisible != 0;
  options.skipHidden = m_nNotHide != 0;
  options.dropLonePoints = m_nNotZero != 0;
  return kvt::CollectBlockPoints(blockId, options, points) ? 1 : 0;
}

int CBlockFrameAreaAnalyse::CheckCompliance(const AcDbObjectIdArray& ids, const AcArray<double>* sizes) {
  for (int c = 0; c < ids.length(); ++c) {
    const int at = m_aBlocks.find(ids[c]);
    if (at >= 0 && m_aPoints[static_cast<size_t>(at)]) continue;
    auto points = std::make_unique<AcGePoint3dArray>();
    // A block whose linework cannot be read is left out; the other
    // candidates' frames are still found.
    if (!CollectBlockPoints(ids[c], *points)) continue;
    m_aBlocks.append(ids[c]);
    m_aPoints.push_back(std::move(points));
    if (sizes != nullptr && c < sizes->length()) m_aSizes.append((*sizes)[c]);
  }
  const CString counts =
      wxString::Format(L"合规性检查前图块%d个，检查后%d个", ids.length(), m_aBlocks.length());
  WriteDebugLog(counts, 0);
  Echo(counts + L"\n");
  m_nSizeFilter = sizes != nullptr ? 1 : 0;
  AnalyseReferences();
  return GetAreaCount();
}

void CBlockFrameAreaAnalyse::AnalyseReferences() {
  const AcDbObjectId current = GetCurrentLayoutId();
  const AcDbObjectId model = GetModelLayoutId();
  int references = 0;
  for (AcDbObjectId block : m_aBlocks) {
    for (AcDbObjectId id : BlockReferences(block)) {
      Opened<AcDbEntity> ref;
      if (!ref.open(id, AcDb::kForRead)) continue;
      Opened<AcDbBlockTableRecord> owner;
      const AcDbObjectId layout = owner.open(ref->ownerId(), AcDb::kForRead) ? owner->getLayoutId() : AcDbObjectId();
      if (m_nLayoutMode == 0 && layout != current) continue;
      if (m_nLayoutMode == 1 && layout == model) continue;
      ++references;
    }
  }
  const CString counts = wxString::Format(L"图框区域分析，共有图框块%d个，参照%d个", m_aBlocks.length(), references);
  WriteDebugLog(counts, 0);
  Echo(counts + L"\n");
  acedSetStatusBarProgressMeter(L"分析参照图框", 0, references);
  m_nMeter = 0;
  for (int b = 0; b < m_aBlocks.length(); ++b) AnalyseBlockReferences(b);
  acedRestoreStatusBar();
}

int CBlockFrameAreaAnalyse::GetReferenceExtents(int index, const AcGeMatrix3d& transform, AcDbExtents& extents) {
  std::unique_ptr<AcGePoint3dArray>& points = m_aPoints[static_cast<size_t>(index)];
  if (!points) {
    points = std::make_unique<AcGePoint3dArray>();
    if (!CollectBlockPoints(m_aBlocks[index], *points)) return 0;
  }
  for (const AcGePoint3d& p : *points) {
    AcGePoint3d placed = transform * p;
    CKWTCmdBase::WcsToUcs(placed);
    extents.addPoint(placed);
  }
  return extents.isValid() ? 1 : 0;
}

void CBlockFrameAreaAnalyse::AnalyseBlockReferences(int index) {
  const AcDbObjectIdArray refs = BlockReferences(m_aBlocks[index]);
  const double blockSize = index < m_aSizes.length() ? m_aSizes[index] : 0.0;
  auto advance = [this] { acedSetStatusBarProgressMeterPos(++m_nMeter); };
  for (AcDbObjectId id : refs) {
    Opened<AcDbBlockReference> ref;
    if (!ref.open(id, AcDb::kForRead)) continue;
    const long number = static_cast<long>(id.asOldId());
    if (!IsLayoutSelected(ref.get())) {
      WriteDebugLog(wxString::Format(L"图块参照分析过滤（布局），块参照句柄%ld", number), 0);
      Echo(L"图块参照分析过滤（布局）");
      continue;
    }
    if (!AcceptEntity(ref.get(), AcDbObjectId(), 3)) {
      WriteDebugLog(wxString::Format(L"图块参照分析过滤（属性），块参照句柄%ld", number), 0);
      Echo(L"图块参照分析过滤（属性）");
      continue;
    }
    const AcGeMatrix3d transform = ref->blockTransform();
    if (m_nSizeFilter) {
      const double size = ScaleFactor(transform) * blockSize;
      if (size < m_dMinH || size > m_dMaxH) {
        advance();
        WriteDebugLog(wxString::Format(L"图块参照分析过滤（大小），（%f～%f），%f，块参照句柄%ld", m_dMinH, m_dMaxH, size, number), 0);
        Echo(wxString::Format(L"图块参照分析过滤（大小）,%f，%f，%f", m_dMinH, m_dMaxH, size));
        continue;
      }
    }
    AcDbExtents extents;
    if (!GetReferenceExtents(index, transform, extents)) {
      advance();
      WriteDebugLog(wxString::Format(L"图块参照分析过滤（矩阵），块参照句柄%ld", number), 0);
      Echo(L"图块参照分析过滤（矩阵）");
      continue;
    }
    const AcGePoint3d lo = extents.minPoint();
    const AcGePoint3d hi = extents.maxPoint();
    AcGePoint3d corners[4] = {{lo.x, lo.y, 0}, {hi.x, lo.y, 0}, {hi.x, hi.y, 0}, {lo.x, hi.y, 0}};
    CKWTCmdBase::UcsToWcs(corners, 4);
    CFrameArea area;
    for (int c = 0; c < 4; ++c) area.SetCorner(c, corners[c]);
    area.SetEntityId(id);
    Opened<AcDbBlockTableRecord> owner;
    const AcDbObjectId layout = owner.open(ref->ownerId(), AcDb::kForRead) ? owner->getLayoutId() : AcDbObjectId();
    GetLayoutRecord(layout).AddFrame(area);
    advance();
  }
}
