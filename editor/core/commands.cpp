// The command line of the session: reading commands from the input, running
// built-in commands, system variables typed as commands and the commands of
// modules, and the built-in commands themselves.
#include <wx/filename.h>

#include <algorithm>
#include <cmath>
#include <exception>

#include "arx/services/accmd.h"
#include "session.h"
#include "viewcoords.h"

namespace editor {

namespace {

// Keeps the depth of command-line calls; the outermost call runs what the
// current document queued.
struct ContextGuard {
  std::vector<std::unique_ptr<InputContext>>& stack;
  ContextGuard(std::vector<std::unique_ptr<InputContext>>& s, std::unique_ptr<InputContext> ctx) : stack(s) {
    stack.push_back(std::move(ctx));
  }
  ~ContextGuard() { stack.pop_back(); }
};

}  // namespace

wxString EditorSession::ActiveCommandNames() const {
  wxString names;
  for (const wxString& n : m_activeCommands) {
    if (!names.empty()) names += L"'";
    names += n;
  }
  return names;
}

void EditorSession::BeginCommand(const wxString& name) {
  m_activeCommands.push_back(name.Upper());
  if (EditorDocument* doc = m_docs.Current()) doc->EnterCommand();
  if (m_activeCommands.size() == 1 && m_busyListener) m_busyListener(true);
}

void EditorSession::EndCommand() {
  if (EditorDocument* doc = m_docs.Current()) doc->LeaveCommand();
  m_activeCommands.pop_back();
  m_initGet = Keywords{};
  if (m_activeCommands.empty() && m_busyListener) m_busyListener(false);
}

void EditorSession::Execute(const wxString& text, bool interactive) {
  auto ctx = std::make_unique<InputContext>(interactive, false);
  ctx->Push(std::make_unique<InputSource>(text));
  ContextGuard guard(m_contexts, std::move(ctx));
  RunContext();
}

void EditorSession::RunQueuedInput() {
  EditorDocument* doc = m_docs.Current();
  if (doc == nullptr || doc->PendingInput().empty() || !m_contexts.empty()) return;
  auto ctx = std::make_unique<InputContext>(false, false);
  ContextGuard guard(m_contexts, std::move(ctx));
  RunContext();
}

void EditorSession::RunContext() {
  InputContext& ctx = *m_contexts.back();
  for (;;) {
    // Text that commands queued runs before the rest of this call's text,
    // in the order it was queued.
    if (!ctx.Isolated()) {
      EditorDocument* doc = m_docs.Current();
      if (doc != nullptr && !doc->PendingInput().empty()) {
        std::deque<wxString> queued;
        queued.swap(doc->PendingInput());
        for (auto it = queued.rbegin(); it != queued.rend(); ++it) ctx.Push(std::make_unique<InputSource>(*it));
      }
    }
    std::optional<InputItem> item = ctx.Next(false);
    if (!item) return;
    if (item->kind == InputItem::Cancel || item->IsEnter()) continue;
    if (item->kind == InputItem::Lisp) {
      if (m_echo) PrintLine(L"Command: " + item->text);
      EvaluateLisp(item->text);
      continue;
    }
    if (item->kind != InputItem::Text) {
      PrintLine(L"Command: " + item->Echo());
      PrintLine(L"Unknown command.");
      continue;
    }
    DispatchToken(*item);
  }
}

bool EditorSession::DispatchToken(const InputItem& item) {
  wxString typed = item.text;
  if (m_echo) PrintLine(L"Command: " + typed);
  wxString name = typed;
  // A leading apostrophe asks for the transparent form; "_" for the global
  // name.
  if (name.StartsWith(L"'")) name = name.Mid(1);
  wxString bare = name.StartsWith(L"_") ? name.Mid(1) : name;
  auto builtin = m_builtins.find(bare.Upper());
  if (builtin != m_builtins.end()) {
    RunBuiltin(bare.Upper(), builtin->second);
    return true;
  }
  if (AcEdCommand* cmd = acedRegCmds->lookupTypedName(name.wc_str())) {
    RunModuleCommand(typed, cmd);
    return true;
  }
  if (const VarDef* def = m_vars.Find(bare)) {
    RunVariableCommand(*def);
    return true;
  }
  PrintLine(wxString::Format(L"Unknown command \"%s\".", typed.Upper()));
  return false;
}

void EditorSession::RunModuleCommand(const wxString& typed, AcEdCommand* command) {
  wxString global = command->globalName();
  AcRxFunctionPtr function = command->functionAddr();
  AcDbObjectIdArray openBefore;
  acdbGetOpenObjects(openBefore);
  BeginCommand(global);
  try {
    function();
  } catch (const CommandRunaway&) {
    PrintLine(wxString::Format(L"; error: %s kept asking for input after it ran out and was stopped", global));
  } catch (const std::exception& e) {
    PrintLine(wxString::Format(L"; error: %s failed: %s", global, wxString::FromUTF8(e.what())));
  } catch (...) {
    PrintLine(wxString::Format(L"; error: %s failed", global));
  }
  CloseObjectsLeftOpen(global, openBefore);
  EndCommand();
  (void)typed;
}

void EditorSession::RunBuiltin(const wxString& name, const Builtin& builtin) {
  BeginCommand(name);
  try {
    builtin();
  } catch (const CommandRunaway&) {
    PrintLine(wxString::Format(L"; error: %s was stopped", name));
  } catch (const std::exception& e) {
    PrintLine(wxString::Format(L"; error: %s failed: %s", name, wxString::FromUTF8(e.what())));
  }
  EndCommand();
}

void EditorSession::RunVariableCommand(const VarDef& def) {
  BeginCommand(def.name);
  VarValue current;
  int rc = m_vars.Get(def.name, m_docs.Current(), current);
  if (rc != RTNORM) {
    PrintLine(wxString::Format(L"%s cannot be read without a drawing.", def.name));
  } else if (def.readOnly) {
    PrintLine(wxString::Format(L"%s = %s (read only)", def.name, current.Format()));
  } else {
    for (;;) {
      std::optional<InputItem> item =
          ReadInput(wxString::Format(L"Enter new value for %s <%s>: ", def.name, current.Format()), def.type == RTSTR);
      if (!item || item->IsEnter()) break;
      std::optional<VarValue> v = VarValue::Parse(item->kind == InputItem::Text ? item->text : item->Echo(), def.type);
      if (v && m_vars.Set(def.name, m_docs.Current(), *v) == RTNORM) break;
      if (def.minValue < def.maxValue) {
        PrintLine(wxString::Format(L"Requires an integer between %d and %d.", def.minValue, def.maxValue));
      } else {
        PrintLine(L"Invalid value.");
      }
    }
  }
  EndCommand();
}

int EditorSession::CommandS(const resbuf* args) {
  // The arguments are the only input: a prompt that finds none left
  // cancels the command, whatever the surrounding call holds.
  std::deque<InputItem> items;
  for (const resbuf* rb = args; rb != nullptr; rb = rb->rbnext) {
    InputItem item;
    switch (rb->restype) {
      case RTSTR: item = InputItem::MakeText(rb->resval.rstring ? rb->resval.rstring : L""); break;
      case RTPOINT:
      case RT3DPOINT:
        item.kind = InputItem::Point;
        item.point[0] = rb->resval.rpoint[0];
        item.point[1] = rb->resval.rpoint[1];
        item.point[2] = rb->restype == RTPOINT ? 0.0 : rb->resval.rpoint[2];
        break;
      case RTSHORT:
        item.kind = InputItem::Number;
        item.number = rb->resval.rint;
        item.text = wxString::Format(L"%d", static_cast<int>(rb->resval.rint));
        break;
      case RTLONG:
        item.kind = InputItem::Number;
        item.number = rb->resval.rlong;
        item.text = wxString::Format(L"%d", static_cast<int>(rb->resval.rlong));
        break;
      case RTREAL:
      case RTANG:
        item.kind = InputItem::Number;
        item.number = rb->resval.rreal;
        item.text = wxString::FromCDouble(rb->resval.rreal);
        break;
      case RTENAME:
      case RTPICKS:
        item.kind = InputItem::Entity;
        item.entity[0] = rb->resval.rlname[0];
        item.entity[1] = rb->resval.rlname[1];
        break;
      default: return RTERROR;
    }
    // A number typed where text is read reads as that text.
    items.push_back(std::move(item));
  }
  if (items.empty() || items.front().kind != InputItem::Text) return RTERROR;
  VarValue echo;
  m_vars.Get(L"CMDECHO", nullptr, echo);
  bool savedEcho = m_echo;
  m_echo = echo.i != 0;
  auto ctx = std::make_unique<InputContext>(false, true);
  ctx->Push(std::make_unique<InputSource>(std::move(items)));
  int result = RTNORM;
  {
    ContextGuard guard(m_contexts, std::move(ctx));
    InputContext& c = *m_contexts.back();
    unsigned long cancelsBefore = m_cancelEvents;
    while (std::optional<InputItem> first = c.Next(false)) {
      if (first->kind != InputItem::Text || first->text.empty()) continue;
      if (!DispatchToken(*first)) {
        result = RTREJ;
        break;
      }
      if (m_cancelEvents != cancelsBefore) result = RTCAN;
    }
  }
  m_echo = savedEcho;
  return result;
}

void EditorSession::EvaluateLisp(const wxString& expression) {
  if (m_lisp) {
    m_lisp(expression);
    return;
  }
  PrintLine(L"LISP not available");
}

void EditorSession::CloseObjectsLeftOpen(const wxString& command, const AcDbObjectIdArray& openBefore) {
  AcDbObjectIdArray open;
  acdbGetOpenObjects(open);
  for (int i = 0; i < open.length(); ++i) {
    AcDbObjectId id = open[i];
    // What a command that called this one holds open stays open.
    if (openBefore.contains(id)) continue;
    AcDbHandle handle = id.handle();
    wchar_t text[20] = {0};
    handle.getIntoAsciiBuffer(text, 20);
    if (acdbCloseOpenObject(id) == Acad::eOk)
      PrintLine(wxString::Format(L"Warning: %s left object %s open; it was closed", command, text));
  }
}

// ---------------------------------------------------------------- built-ins

void EditorSession::RegisterBuiltins() {
  m_builtins[L"ZOOM"] = [this] { CmdZoom(); };
  m_builtins[L"REGEN"] = [this] { CmdRegen(); };
  m_builtins[L"QSAVE"] = [this] { CmdQsave(); };
  m_builtins[L"SETVAR"] = [this] { CmdSetvar(); };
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
      L"[All/Center/Dynamic/Extents/Previous/Scale/Window/Object] <real time>: ",
      false);
  if (!item || item->IsEnter()) return;
  ViewState& view = doc->CurrentView();
  if (std::optional<AcGePoint3d> first = PointFromItem(*item)) {
    std::optional<InputItem> second = ReadInput(L"Specify opposite corner: ", false);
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
    std::optional<InputItem> a = ReadInput(L"Specify first corner: ", false);
    std::optional<AcGePoint3d> p1 = a ? PointFromItem(*a) : std::nullopt;
    if (!p1) return;
    std::optional<InputItem> b = ReadInput(L"Specify opposite corner: ", false);
    std::optional<AcGePoint3d> p2 = b ? PointFromItem(*b) : std::nullopt;
    if (p2) ZoomWindow(*p1, *p2);
  } else if (option == L"CENTER") {
    std::optional<InputItem> c = ReadInput(L"Specify center point: ", false);
    std::optional<AcGePoint3d> pc = c ? PointFromItem(*c) : std::nullopt;
    if (!pc) return;
    std::optional<InputItem> m = ReadInput(wxString::Format(L"Enter magnification or height <%s>: ",
                                                            wxString::FromCDouble(view.height, 4)),
                                           false);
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
        ReadInput(wxString::Format(L"Save drawing as <%s>: ", doc->docTitle()), true);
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
  std::optional<InputItem> name = ReadInput(L"Enter variable name or [?]: ", false);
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
        ReadInput(wxString::Format(L"Enter new value for %s <%s>: ", def->name, current.Format()), def->type == RTSTR);
    if (!item || item->IsEnter()) return;
    std::optional<VarValue> v = VarValue::Parse(item->kind == InputItem::Text ? item->text : item->Echo(), def->type);
    if (v && m_vars.Set(def->name, m_docs.Current(), *v) == RTNORM) return;
    PrintLine(L"Invalid value.");
  }
}

}  // namespace editor
