// ZOOM: the view of the current layout. Every change is remembered for ZOOM
// Previous (ten views per layout).
#include <algorithm>
#include <cmath>

#include "session.h"
#include "viewcoords.h"

namespace editor {

namespace {

// A scale typed as n (of the limits), nX (of the current view) or nXP (of
// paper space; without viewports here, of the current view).
struct ZoomScale {
  double factor = 0;
  bool ofView = false;
};

std::optional<ZoomScale> ParseZoomScale(const InputItem& item) {
  wxString t = item.kind == InputItem::Number ? item.Echo() : item.text.Upper();
  ZoomScale s;
  if (t.EndsWith(L"XP")) {
    t = t.Left(t.length() - 2);
    s.ofView = true;
  } else if (t.EndsWith(L"X")) {
    t = t.Left(t.length() - 1);
    s.ofView = true;
  }
  std::optional<double> f = ParseReal(t);
  if (!f || !(*f > 0)) return std::nullopt;
  s.factor = *f;
  return s;
}

}  // namespace

void EditorSession::ZoomToWorldBox(const AcDbExtents& world) {
  EditorDocument* doc = m_docs.Current();
  ViewState& view = doc->CurrentView();
  AcDbExtents box(world.minPoint(), world.maxPoint());
  box.transformBy(WorldToDisplay(view));
  const AcGePoint3d lo = box.minPoint();
  const AcGePoint3d hi = box.maxPoint();
  view.center.set((lo.x + hi.x) / 2, (lo.y + hi.y) / 2);
  view.aspect = ScreenAspect();
  view.height = std::max({hi.y - lo.y, (hi.x - lo.x) / view.aspect, 1e-9});
}

void EditorSession::ZoomWindow(const AcGePoint3d& ucs1, const AcGePoint3d& ucs2) {
  EditorDocument* doc = m_docs.Current();
  ViewState& view = doc->CurrentView();
  AcGeMatrix3d toDisplay = WorldToDisplay(view) * UserToWorld(doc->database());
  AcGePoint3d a = toDisplay * ucs1;
  AcGePoint3d b = toDisplay * ucs2;
  double w = std::fabs(b.x - a.x);
  double h = std::fabs(b.y - a.y);
  if (w <= 0 && h <= 0) {
    PrintLine(L"Invalid window.");
    return;
  }
  doc->RememberView();
  view.center.set((a.x + b.x) / 2, (a.y + b.y) / 2);
  view.aspect = ScreenAspect();
  view.height = std::max(h, w / view.aspect);
}

bool EditorSession::SpaceBox(bool extents, bool limits, AcDbExtents& box) {
  EditorDocument* doc = m_docs.Current();
  AcDbDatabase* db = doc->database();
  const bool model = doc->IsModelSpaceCurrent();
  bool any = false;
  if (extents) {
    db->updateExt(true);
    const AcGePoint3d lo = model ? db->extmin() : db->pextmin();
    const AcGePoint3d hi = model ? db->extmax() : db->pextmax();
    if (lo.x <= hi.x && lo.y <= hi.y) {
      box.addPoint(lo);
      box.addPoint(hi);
      any = true;
    }
  }
  if (limits || !any) {
    const AcGePoint2d a = model ? db->limmin() : db->plimmin();
    const AcGePoint2d b = model ? db->limmax() : db->plimmax();
    box.addPoint(AcGePoint3d(a.x, a.y, 0));
    box.addPoint(AcGePoint3d(b.x, b.y, 0));
  }
  return true;
}

void EditorSession::ZoomExtents() {
  AcDbExtents box;
  SpaceBox(true, false, box);
  m_docs.Current()->RememberView();
  ZoomToWorldBox(box);
}

void EditorSession::ZoomScaled(const ZoomScaleRequest& request) {
  EditorDocument* doc = m_docs.Current();
  ViewState& view = doc->CurrentView();
  double base = view.height;
  if (!request.ofView) {
    // Of the limits: the height that shows them whole.
    AcDbExtents limits;
    SpaceBox(false, true, limits);
    AcDbExtents box(limits.minPoint(), limits.maxPoint());
    box.transformBy(WorldToDisplay(view));
    base = std::max(box.maxPoint().y - box.minPoint().y, (box.maxPoint().x - box.minPoint().x) / ScreenAspect());
  }
  doc->RememberView();
  view.height = base / request.factor;
}

void EditorSession::CmdZoom() {
  EditorDocument* doc = m_docs.Current();
  if (doc == nullptr) {
    PrintLine(L"No drawing is open.");
    return;
  }
  InitGet(0, L"All Center Dynamic Extents Previous Scale Window Object");
  Keywords kw = TakeInitGet();
  std::optional<InputItem> item = ReadInput(
      L"Specify corner of window, enter a scale factor (nX or nXP), or\n"
      L"[All/Center/Dynamic/Extents/Previous/Scale/Window/Object] <real time>: ");
  if (!item || item->IsEnter()) return;
  auto readPoint = [&](const wchar_t* prompt) -> std::optional<AcGePoint3d> {
    std::optional<InputItem> p = ReadInput(prompt);
    return p ? PointFromItem(*p) : std::nullopt;
  };
  auto scaled = [&](const InputItem& typed) {
    std::optional<ZoomScale> s = ParseZoomScale(typed);
    if (!s) {
      PrintLine(L"Requires a point, a scale factor or an option keyword.");
      return;
    }
    ZoomScaled(ZoomScaleRequest{s->factor, s->ofView});
  };
  if (std::optional<AcGePoint3d> first = PointFromItem(*item)) {
    if (std::optional<AcGePoint3d> second = readPoint(L"Specify opposite corner: ")) ZoomWindow(*first, *second);
    return;
  }
  std::optional<wxString> word = item->kind == InputItem::Text ? MatchKeyword(kw, item->text) : std::nullopt;
  if (!word) {
    scaled(*item);
    return;
  }
  const wxString option = word->Upper();
  ViewState& view = doc->CurrentView();
  if (option == L"EXTENTS") {
    ZoomExtents();
  } else if (option == L"ALL") {
    AcDbExtents box;
    SpaceBox(true, true, box);
    doc->RememberView();
    ZoomToWorldBox(box);
  } else if (option == L"PREVIOUS") {
    if (!doc->RestorePreviousView()) PrintLine(L"No previous view saved.");
  } else if (option == L"SCALE") {
    std::optional<InputItem> factor = ReadInput(L"Enter a scale factor (nX or nXP): ");
    if (factor && !factor->IsEnter()) scaled(*factor);
  } else if (option == L"WINDOW") {
    std::optional<AcGePoint3d> p1 = readPoint(L"Specify first corner: ");
    if (!p1) return;
    if (std::optional<AcGePoint3d> p2 = readPoint(L"Specify opposite corner: ")) ZoomWindow(*p1, *p2);
  } else if (option == L"OBJECT") {
    std::vector<AcDbObjectId> ids;
    if (InteractiveSelection(L"Select objects: ", L"Remove objects: ", EntityFilter(), false, ids) != RTNORM ||
        ids.empty())
      return;
    AcDbExtents box;
    bool any = false;
    for (const AcDbObjectId& id : ids) {
      AcDbEntity* ent = nullptr;
      if (acdbOpenAcDbEntity(ent, id, AcDb::kForRead) != Acad::eOk) continue;
      AcDbExtents e;
      if (ent->getGeomExtents(e) == Acad::eOk) {
        box.addExt(e);
        any = true;
      }
      ent->close();
    }
    if (!any) return;
    doc->RememberView();
    ZoomToWorldBox(box);
  } else if (option == L"CENTER") {
    std::optional<AcGePoint3d> pc = readPoint(L"Specify center point: ");
    if (!pc) return;
    std::optional<InputItem> m = ReadInput(
        wxString::Format(L"Enter magnification or height <%s>: ", wxString::FromCDouble(view.height, 4)));
    if (!m) return;
    double height = view.height;
    if (!m->IsEnter()) {
      wxString t = m->kind == InputItem::Number ? m->Echo() : m->text.Upper();
      bool relative = t.EndsWith(L"X");
      if (relative) t = t.Left(t.length() - 1);
      std::optional<double> v = ParseReal(t);
      if (!v || *v <= 0) return;
      height = relative ? view.height / *v : *v;
    }
    doc->RememberView();
    AcGePoint3d d = WorldToDisplay(view) * (UserToWorld(doc->database()) * *pc);
    view.center.set(d.x, d.y);
    view.height = height;
  } else {
    PrintLine(wxString::Format(L"The %s option is not available here.", *word));
  }
}

}  // namespace editor
