#include "batcxtk.h"

#include <cmath>

#include "afx/filename.h"
#include "arx/services/aced.h"
#include "formula/clipboarddata.h"
#include "getxrefgeom.h"
#include "module/dbopen.h"
#include "module/dragentity.h"
#include "module/kvtgeom.h"
#include "module/kwtselect.h"

using kvt::Opened;

namespace {

const wchar_t kSeparator[] = L"[*|*]";
const wchar_t kAgainPolylineRule[] = L"多线点不符合图框规则，请重新选择\n";
const wchar_t kAgainPolylineCount[] = L"多线点个数不正确（%d），请重新选择图框\n";
const wchar_t kAgainCount[] = L"实体个数不正确\n";
const wchar_t kAgainKind[] = L"请选择外部参照、块、多线或直线定义的图框\n";
const wchar_t kAgainSides[] = L"直线或多线点无法组成图框，请重新选择！\n";

bool Equal5(double a, double b) { return std::fabs(a - b) < 1e-5; }

CString Number(double value) { return CKWTGeom::GetDoubleString(value); }

// One field of a clip text.
void AddField(CString& clip, const CString& value) { clip += value + kSeparator; }

CString ColorLine(int color) {
  if (color == 0) return L"图框颜色：随块\n";
  if (color == 256) return L"图框颜色：随层\n";
  return wxString::Format(L"图框颜色：%d\n", color);
}

// The ends of a side: a line or a polyline of two vertices; false for
// anything else.
bool SideEnds(AcDbObjectId id, AcGePoint3d& a, AcGePoint3d& b) {
  Opened<AcDbEntity> entity;
  if (!entity.open(id, AcDb::kForRead)) return false;
  if (auto* line = AcDbLine::cast(entity.get())) {
    a = line->startPoint();
    b = line->endPoint();
    return true;
  }
  auto* pline = AcDbPolyline::cast(entity.get());
  if (pline == nullptr || pline->numVerts() != 2) return false;
  pline->getPointAt(0, a);
  pline->getPointAt(1, b);
  return true;
}

struct Side {
  AcGePoint3d low;   // the left end of a horizontal side, the lower of a vertical one
  AcGePoint3d high;
};

}  // namespace

CBatCxtk::CBatCxtk() = default;
CBatCxtk::~CBatCxtk() = default;

BOOL CBatCxtk::Execute(int mode) {
  if (mode == 0) return PickFrame();
  if (mode == 1) return PickRegion();
  return TRUE;
}

BOOL CBatCxtk::GetRectSize(const AcGePoint3d* p, double& width, double& height, AcGePoint3d* corners) {
  if (Equal5(p[0].y, p[1].y)) {
    if (!Equal5(p[1].x, p[2].x) || !Equal5(p[2].y, p[3].y) || !Equal5(p[3].x, p[0].x)) return FALSE;
  } else if (!Equal5(p[0].x, p[1].x) || !Equal5(p[1].y, p[2].y) || !Equal5(p[2].x, p[3].x) ||
             !Equal5(p[3].y, p[0].y)) {
    return FALSE;
  }
  double minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
  for (int i = 1; i < 4; ++i) {
    minX = std::min(minX, p[i].x);
    maxX = std::max(maxX, p[i].x);
    minY = std::min(minY, p[i].y);
    maxY = std::max(maxY, p[i].y);
  }
  width = maxX - minX;
  height = maxY - minY;
  if (corners != nullptr) {
    const double z = p[0].z;
    corners[0].set(minX, minY, z);
    corners[1].set(maxX, minY, z);
    corners[2].set(maxX, maxY, z);
    corners[3].set(minX, maxY, z);
  }
  return TRUE;
}

// The polyline answer of GetFrameEntities: 2, or 0 after printing why it
// is refused.
int CBatCxtk::PolylineFrame(AcDbObjectId id, double& width, double& height, AcGePoint3d* corners) {
  Opened<AcDbPolyline> pline;
  if (!pline.open(id, AcDb::kForRead)) return 0;
  const int n = static_cast<int>(pline->numVerts());
  if (n < 4) {
    acutPrintf(kAgainPolylineCount, n);
    return 0;
  }
  AcGePoint3dArray points;
  for (int v = 0; v < n; ++v) {
    AcGePoint3d p;
    pline->getPointAt(static_cast<unsigned>(v), p);
    if (points.length() > 0 && p.isEqualTo(points.last())) continue;
    points.append(p);
  }
  if (!pline->isClosed()) {
    // Open, it must come back to its start on a fifth vertex.
    if (points.length() != 5 || !points[4].isEqualTo(points[0])) {
      acutPrintf(kAgainPolylineRule);
      return 0;
    }
    points.removeLast();
  }
  if (points.length() != 4) {
    acutPrintf(kAgainPolylineCount, points.length());
    return 0;
  }
  WcsToUcs(points);
  AcGePoint3d box[4];
  if (!GetRectSize(points.asArrayPtr(), width, height, box)) {
    acutPrintf(kAgainPolylineRule);
    return 0;
  }
  UcsToWcs(box, 4);
  if (corners != nullptr)
    for (int i = 0; i < 4; ++i) corners[i] = box[i];
  return 2;
}

BOOL CBatCxtk::FourSides(const AcDbObjectIdArray& ids, double& width, double& height, AcGePoint3d* corners) {
  Side horizontal[2], vertical[2];
  int horizontals = 0, verticals = 0;
  for (AcDbObjectId id : ids) {
    AcGePoint3d a, b;
    if (!SideEnds(id, a, b)) return FALSE;
    WcsToUcs(a);
    WcsToUcs(b);
    if (a.isEqualTo(b)) return FALSE;
    if (std::fabs(a.y - b.y) < 1e-5) {
      if (horizontals == 2) return FALSE;
      horizontal[horizontals++] = a.x <= b.x ? Side{a, b} : Side{b, a};
    } else if (std::fabs(a.x - b.x) < 1e-5) {
      if (verticals == 2) return FALSE;
      vertical[verticals++] = a.y <= b.y ? Side{a, b} : Side{b, a};
    } else {
      return FALSE;
    }
  }
  if (horizontals != 2 || verticals != 2) return FALSE;
  if (horizontal[1].low.y < horizontal[0].low.y) std::swap(horizontal[0], horizontal[1]);
  if (vertical[1].low.x < vertical[0].low.x) std::swap(vertical[0], vertical[1]);
  const Side& lower = horizontal[0];
  const Side& upper = horizontal[1];
  const Side& left = vertical[0];
  const Side& right = vertical[1];
  // The ends must meet exactly.
  if (!left.high.isEqualTo(upper.low) || !right.high.isEqualTo(upper.high) || !left.low.isEqualTo(lower.low) ||
      !right.low.isEqualTo(lower.high))
    return FALSE;
  width = upper.high.x - upper.low.x;
  height = upper.low.y - lower.low.y;
  AcGePoint3d box[4] = {lower.low, lower.high, upper.high, upper.low};
  UcsToWcs(box, 4);
  if (corners != nullptr)
    for (int i = 0; i < 4; ++i) corners[i] = box[i];
  return TRUE;
}

int CBatCxtk::GetFrameEntities(AcDbObjectIdArray& ids, double& width, double& height, AcGePoint3d* corners) {
  const ACHAR* prompts[2] = {L"选择图框实体（单线图框选择四个实体，其他图框选择一个实体）", L"删除实体"};
  for (;;) {
    ids.removeAll();
    std::vector<AcDbObjectId> selected;
    if (SelectEntities(selected, L"_:$", prompts, nullptr, nullptr) == RTCAN) return 0;
    for (AcDbObjectId id : selected) ids.append(id);
    if (ids.length() == 1) {
      Opened<AcDbEntity> entity;
      if (!entity.open(ids[0], AcDb::kForRead)) {
        acutPrintf(kAgainKind);
        continue;
      }
      if (AcDbBlockReference::cast(entity.get()) != nullptr) return 1;
      const bool polyline = AcDbPolyline::cast(entity.get()) != nullptr;
      entity.reset();
      if (!polyline) {
        acutPrintf(kAgainKind);
        continue;
      }
      if (PolylineFrame(ids[0], width, height, corners) == 2) return 2;
      continue;
    }
    if (ids.length() == 4) {
      if (FourSides(ids, width, height, corners)) return 3;
      acutPrintf(kAgainSides);
      continue;
    }
    acutPrintf(kAgainCount);
  }
}

BOOL CBatCxtk::SelectFrameEntity(const CString& prefix, CString& description, CString& clip, AcGePoint3d* corners) {
  AcDbObjectIdArray ids;
  double width = 0, height = 0;
  const int kind = GetFrameEntities(ids, width, height, corners);
  if (kind == 0) return FALSE;
  description.Empty();
  clip = prefix;
  auto size = [&] {
    description += L"图框大小：" + Number(width) + L"×" + Number(height) + L"\n";
    AddField(clip, Number(width));
    AddField(clip, Number(height));
  };

  if (kind == 1) {
    AcDbExtents extents;
    if (!CGetXRefGeom().GetRefExtents(ids[0], extents) || !extents.isValid()) return FALSE;
    const AcGePoint3d lo = extents.minPoint();
    const AcGePoint3d hi = extents.maxPoint();
    width = hi.x - lo.x;
    height = hi.y - lo.y;
    if (corners != nullptr) {
      corners[0].set(lo.x, lo.y, lo.z);
      corners[1].set(hi.x, lo.y, lo.z);
      corners[2].set(hi.x, hi.y, lo.z);
      corners[3].set(lo.x, hi.y, lo.z);
    }
    Opened<AcDbBlockReference> ref;
    if (!ref.open(ids[0], AcDb::kForRead)) {
      acutPrintf(L"请选择外部参照或块定义的图框\n");
      return FALSE;
    }
    Opened<AcDbBlockTableRecord> block;
    if (!block.open(ref->blockTableRecord(), AcDb::kForRead)) return FALSE;
    const bool xref = block->isFromExternalReference();
    description += xref ? L"图框类型：外部引用\n" : L"图框类型：图块图框\n";
    AddField(clip, xref ? L"1" : L"0");
    size();
    const int color = ref->colorIndex();
    const CString layer = GetEntityLayer(ref.get(), 0);
    const CString name = block->name();
    description += ColorLine(color);
    description += L"图框层名：" + layer + L"\n";
    description += L"图块名称：" + name + L"\n";
    AddField(clip, wxString::Format(L"%d", color));
    AddField(clip, layer);
    AddField(clip, name);
    if (xref) {
      const ACHAR* path = nullptr;
      block->pathName(path);
      CString file = path != nullptr ? path : L"";
      file = file.Mid(afx::LastPathSeparator(file) + 1);
      description += L"文件名称：" + file + L"\n";
      AddField(clip, file);
    }
    return TRUE;
  }

  if (kind == 2) {
    Opened<AcDbEntity> pline;
    if (!pline.open(ids[0], AcDb::kForRead)) return FALSE;
    description += L"图框类型：多线图框\n";
    AddField(clip, L"2");
    size();
    const int color = pline->colorIndex();
    const CString layer = GetEntityLayer(pline.get(), 0);
    description += ColorLine(color) + L"图框层名：" + layer + L"\n";
    AddField(clip, wxString::Format(L"%d", color));
    AddField(clip, layer);
    return TRUE;
  }

  description += L"图框类型：单线图框\n";
  AddField(clip, L"3");
  size();
  int firstColor = 0;
  CString firstLayer;
  bool sameColor = true, sameLayer = true;
  for (int i = 0; i < ids.length(); ++i) {
    Opened<AcDbEntity> side;
    if (!side.open(ids[i], AcDb::kForRead)) return FALSE;
    const int color = side->colorIndex();
    const CString layer = GetEntityLayer(side.get(), 0);
    if (i == 0) {
      firstColor = color;
      firstLayer = layer;
    }
    sameColor = sameColor && color == firstColor;
    sameLayer = sameLayer && layer == firstLayer;
  }
  description += sameColor ? ColorLine(firstColor) : CString(L"图框颜色：<不统一>\n");
  description += sameLayer ? L"图框层名：" + firstLayer + L"\n" : CString(L"图框层名：<不统一>\n");
  AddField(clip, wxString::Format(L"%d", firstColor));
  AddField(clip, firstLayer);
  return TRUE;
}

void CBatCxtk::OfferClipText(const CString& description, const CString& notice, const CString& caption,
                             const CString& clip) {
  acutPrintf(L"%s", description);
  const CString text = description + L"\n" + CString(L'*', 56) + L"\n" + notice +
                       L"\n\n是否需要将图框信息复制到剪贴板以便在图框设置界面上粘贴？";
  CAcadMainFrame* frame = acedGetAcadFrame();
  const int answer = frame != nullptr ? frame->MessageBox(text.wc_str(), caption.wc_str(), MB_YESNO | MB_ICONINFORMATION)
                                      : acedMessageBox(text.wc_str(), caption.wc_str(), MB_YESNO | MB_ICONINFORMATION);
  if (answer != IDYES) return;
  // Without a window system (a host run headless) there is no clipboard.
  if (!CQORClipboardData::SetClipText(clip)) acutPrintf(L"无法打开剪贴板，图框信息没有复制。\n");
}

BOOL CBatCxtk::PickFrame() {
  CString description, clip;
  if (!SelectFrameEntity(L"QORBatch1:", description, clip, nullptr)) return FALSE;
  OfferClipText(description, L"注意：必须关闭本对话框才能开始批量打印！", L"图框信息", clip);
  return TRUE;
}

BOOL CBatCxtk::PickRegion() {
  CKVTFramePtDrag jig;
  jig.m_nCandidateCount = 4;
  // The jig's marker colour index (the field it keeps as its spoke count).
  jig.m_nSpokes = 12;
  CString description, clip;
  if (!SelectFrameEntity(L"QORBatch2:", description, clip, jig.m_ptCandidates)) return FALSE;
  // Corner numbers of the texts: 0 lower left, 1 lower right, 2 upper left,
  // 3 upper right.
  std::swap(jig.m_ptCandidates[2], jig.m_ptCandidates[3]);
  const double m = std::min(jig.m_ptCandidates[0].distanceTo(jig.m_ptCandidates[1]),
                            jig.m_ptCandidates[0].distanceTo(jig.m_ptCandidates[3]));
  jig.m_dOuterRadius = m / 297 * 5;
  jig.m_dInnerRadius = m / 297 * 10;

  acutPrintf(L"选择图框定位点：");
  if (!jig.StartDrag(jig.m_ptCandidates[0], CKVTFramePtDrag::kChooseCandidate)) return FALSE;
  const int k = jig.m_nChosen;
  acutPrintf(L"选择区域起点：");
  if (!jig.StartDrag(jig.m_ptCandidates[k], CKVTFramePtDrag::kRegionStart)) return FALSE;
  acutPrintf(L"选择区域终点：");
  if (!jig.StartDrag(jig.m_ptRegionStart, CKVTFramePtDrag::kRegionEnd)) return FALSE;

  AcGePoint3d corners[4] = {jig.m_ptCandidates[0], jig.m_ptCandidates[1], jig.m_ptCandidates[2],
                            jig.m_ptCandidates[3]};
  AcGePoint3d first = jig.m_ptRegionStart;
  AcGePoint3d second = jig.m_ptRegionEnd;
  WcsToUcs(corners, 4);
  WcsToUcs(first);
  WcsToUcs(second);
  static const wchar_t* const names[4] = {L"左下角", L"右下角", L"左上角", L"右上角"};
  const AcGePoint3d& base = corners[k];
  const double x1 = first.x - base.x, y1 = first.y - base.y;
  const double x2 = second.x - base.x, y2 = second.y - base.y;
  description += wxString::Format(L"图框基点：%s（%f,%f）\n", names[k], base.x, base.y);
  description += L"区域坐标：（" + Number(x1) + L"," + Number(y1) + L"） - （" + Number(x2) + L"," + Number(y2) + L"）\n";
  AddField(clip, wxString::Format(L"%d", k));
  for (double v : {x1, y1, x2, y2}) AddField(clip, Number(v));
  OfferClipText(description, L"注意：必须关闭本对话框才能执行批量操作！", L"图框和信息区域", clip);
  return TRUE;
}
