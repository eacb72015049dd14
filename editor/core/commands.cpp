// The editor's own small built-in commands (ZOOM, REGEN, QSAVE, SETVAR).
#include <wx/filename.h>

#include <algorithm>
#include <cmath>
#include <exception>

#include "arx/services/accmd.h"
#include "session.h"
#include "viewcoords.h"

namespace editor {

// ---------------------------------------------------------------- built-ins

void EditorSession::RegisterBuiltins() {
  m_builtins[L"ZOOM"] = Builtin{[this] { CmdZoom(); }, true};
  m_builtins[L"REGEN"] = Builtin{[this] { CmdRegen(); }, false};
  m_builtins[L"QSAVE"] = Builtin{[this] { CmdQsave(); }, false};
  m_builtins[L"SETVAR"] = Builtin{[this] { CmdSetvar(); }, true};
  m_builtins[L"SCRIPT"] = Builtin{[this] { CmdScript(); }, false};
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
  view.center.set((a.x + b.x) / 2, (a.y + b.y) / 2);
  view.height = std::max(h, w / ScreenAspect());
}

void EditorSession::ZoomExtents() {
  EditorDocument* doc = m_docs.Current();
  AcDbDatabase* db = doc->database();
  db->updateExt(true);
  bool model = doc->IsModelSpaceCurrent();
  AcGePoint3d lo = model ? db->extmin() : db->pextmin();
  AcGePoint3d hi = model ? db->extmax() : db->pextmax();
  ViewState& view = doc->CurrentView();
  if (!(lo.x <= hi.x && lo.y <= hi.y)) {
    // An empty drawing: its limits.
    AcGePoint2d a = model ? db->limmin() : db->plimmin();
    AcGePoint2d b = model ? db->limmax() : db->plimmax();
    lo.set(a.x, a.y, 0);
    hi.set(b.x, b.y, 0);
  }
  AcDbExtents box(lo, hi);
  box.transformBy(WorldToDisplay(view));
  AcGePoint3d dlo = box.minPoint();
  AcGePoint3d dhi = box.maxPoint();
  view.center.set((dlo.x + dhi.x) / 2, (dlo.y + dhi.y) / 2);
  double h = dhi.y - dlo.y;
  double w = dhi.x - dlo.x;
  view.height = std::max({h, w / ScreenAspect(), 1e-9});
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
  ViewState& view = doc->CurrentView();
  if (std::optional<AcGePoint3d> first = PointFromItem(*item)) {
    std::optional<InputItem> second = ReadInput(L"Specify opposite corner: ");
    std::optional<AcGePoint3d> p2 = second ? PointFromItem(*second) : std::nullopt;
    if (p2) ZoomWindow(*first, *p2);
    return;
  }
  std::optional<wxString> word = item->kind == InputItem::Text ? MatchKeyword(kw, item->text) : std::nullopt;
  if (!word) {
    // A scale factor: n (of the limits), nX (of the current view).
    wxString t = item->kind == InputItem::Number ? item->Echo() : item->text.Upper();
    if (t.EndsWith(L"XP")) t = t.Left(t.length() - 2);
    else if (t.EndsWith(L"X")) t = t.Left(t.length() - 1);
    std::optional<double> factor = ParseReal(t);
    if (factor && *factor > 0) {
      view.height /= *factor;
    } else {
      PrintLine(L"Requires a point, a scale factor or an option keyword.");
    }
    return;
  }
  wxString option = word->Upper();
  if (option == L"EXTENTS" || option == L"ALL") {
    ZoomExtents();
  } else if (option == L"WINDOW") {
    std::optional<InputItem> a = ReadInput(L"Specify first corner: ");
    std::optional<AcGePoint3d> p1 = a ? PointFromItem(*a) : std::nullopt;
    if (!p1) return;
    std::optional<InputItem> b = ReadInput(L"Specify opposite corner: ");
    std::optional<AcGePoint3d> p2 = b ? PointFromItem(*b) : std::nullopt;
    if (p2) ZoomWindow(*p1, *p2);
  } else if (option == L"CENTER") {
    std::optional<InputItem> c = ReadInput(L"Specify center point: ");
    std::optional<AcGePoint3d> pc = c ? PointFromItem(*c) : std::nullopt;
    if (!pc) return;
    std::optional<InputItem> m = ReadInput(wxString::Format(L"Enter magnification or height <%s>: ",
                                                            wxString::FromCDouble(view.height, 4)));
    double height = view.height;
    if (m && !m->IsEnter()) {
      wxString t = m->kind == InputItem::Number ? m->Echo() : m->text.Upper();
      bool relative = t.EndsWith(L"X");
      if (relative) t = t.Left(t.length() - 1);
      std::optional<double> v = ParseReal(t);
      if (!v || *v <= 0) return;
      height = relative ? view.height / *v : *v;
    } else if (!m) {
      return;
    }
    AcGePoint3d d = WorldToDisplay(view) * (UserToWorld(doc->database()) * *pc);
    view.center.set(d.x, d.y);
    view.height = height;
  } else {
    PrintLine(wxString::Format(L"The %s option is not available here.", *word));
  }
}

void EditorSession::CmdRegen() {
  if (m_docs.Current() == nullptr) return;
  PrintLine(L"Regenerating model.");
  m_ui->DocumentsChanged();
}

void EditorSession::CmdQsave() {
  EditorDocument* doc = m_docs.Current();
  if (doc == nullptr) {
    PrintLine(L"No drawing is open.");
    return;
  }
  wxString why;
  bool ok;
  if (doc->IsNew()) {
    std::optional<InputItem> item =
        ReadInput(wxString::Format(L"Save drawing as <%s>: ", doc->docTitle()), ReadMode::FileName);
    if (!item) return;
    wxString name = item->IsEnter() ? wxString(doc->docTitle()) : item->text;
    name.Trim(true).Trim(false);
    ok = doc->SaveAs(name, &why);
  } else {
    ok = doc->Save(&why);
  }
  if (!ok) PrintLine(L"** The drawing was not saved: " + why);
}

void EditorSession::CmdSetvar() {
  std::optional<InputItem> name = ReadInput(L"Enter variable name or [?]: ");
  if (!name || name->IsEnter()) return;
  if (name->text == L"?") {
    for (const VarDef& def : m_vars.Table()) {
      VarValue v;
      if (m_vars.Get(def.name, m_docs.Current(), v) == RTNORM) {
        PrintLine(wxString::Format(L"%-16s %s%s", def.name, v.Format(), def.readOnly ? L"  (read only)" : L""));
      }
    }
    return;
  }
  const VarDef* def = m_vars.Find(name->text);
  if (def == nullptr) {
    PrintLine(wxString::Format(L"Unknown variable name \"%s\".", name->text.Upper()));
    return;
  }
  // The rest is the variable's own prompt; the command name stays SETVAR.
  VarValue current;
  if (m_vars.Get(def->name, m_docs.Current(), current) != RTNORM) {
    PrintLine(wxString::Format(L"%s cannot be read without a drawing.", def->name));
    return;
  }
  if (def->readOnly) {
    PrintLine(wxString::Format(L"%s = %s (read only)", def->name, current.Format()));
    return;
  }
  for (;;) {
    std::optional<InputItem> item =
        ReadInput(wxString::Format(L"Enter new value for %s <%s>: ", def->name, current.Format()), def->type == RTSTR ? ReadMode::Line : ReadMode::Token);
    if (!item || item->IsEnter()) return;
    std::optional<VarValue> v = VarValue::Parse(item->kind == InputItem::Text ? item->text : item->Echo(), def->type);
    if (v && m_vars.Set(def->name, m_docs.Current(), *v) == RTNORM) return;
    PrintLine(L"Invalid value.");
  }
}

}  // namespace editor
