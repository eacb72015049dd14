// The command line of the session: where its input comes from (command-line
// calls, queued text, synchronous command calls, LISP (command …) calls,
// scripts), how a typed word becomes a command (prefixes, the "-" forms,
// built-in, module and LISP commands, variables), how prompts read their
// answers, and how a command's failure reaches the call that ran it.
#include <algorithm>
#include <exception>

#include "arx/services/accmd.h"
#include "session.h"

namespace editor {

namespace {

// One context of the command line for the time of a call.
struct ContextGuard {
  std::vector<std::unique_ptr<InputContext>>& stack;
  ContextGuard(std::vector<std::unique_ptr<InputContext>>& s, std::unique_ptr<InputContext> ctx) : stack(s) {
    stack.push_back(std::move(ctx));
  }
  ~ContextGuard() { stack.pop_back(); }
  ContextGuard(const ContextGuard&) = delete;
  ContextGuard& operator=(const ContextGuard&) = delete;
};

// Keeps a value for a scope and puts the old one back.
template <typename T>
struct Restore {
  T& slot;
  T saved;
  Restore(T& s, T value) : slot(s), saved(s) { slot = value; }
  ~Restore() { slot = saved; }
  Restore(const Restore&) = delete;
  Restore& operator=(const Restore&) = delete;
};

// Commands the command line runs in their command-line form: the dialog
// forms do not exist here.
const wchar_t* DashForm(const wxString& upper) {
  if (upper == L"PURGE") return L"-PURGE";
  if (upper == L"XREF") return L"-XREF";
  if (upper == L"WBLOCK") return L"-WBLOCK";
  return nullptr;
}

// A typed command word: "'" (transparent), "_" (the global name) and "."
// (the built-in command, never a LISP one) in any order before the name.
struct TypedCommand {
  wxString name;  // without prefixes
  bool transparent = false;
  bool global = false;
  bool builtinOnly = false;
};

TypedCommand ParseTyped(const wxString& typed) {
  TypedCommand t;
  size_t i = 0;
  for (; i < typed.length(); ++i) {
    wxUniChar c = typed[i];
    if (c == L'\'') t.transparent = true;
    else if (c == L'_') t.global = true;
    else if (c == L'.') t.builtinOnly = true;
    else break;
  }
  t.name = typed.Mid(i);
  return t;
}

}  // namespace

// ---------------------------------------------------------------- LISP

bool EditorSession::NoLisp::EvaluateAtCommand(const wxString&) {
  m_s.PrintLine(L"LISP not available");
  return false;
}

std::optional<InputItem> EditorSession::NoLisp::EvaluateAtPrompt(const wxString&) {
  m_s.PrintLine(L"LISP not available");
  return std::nullopt;
}

void EditorSession::SetLispEvaluator(LispEvaluator* evaluator) { m_lisp = evaluator != nullptr ? evaluator : &m_noLisp; }

FeedResult EditorSession::FeedCommand(std::deque<InputItem> answers) {
  if (m_resumeTarget != nullptr) {
    // A command of this run waits: the answers are its.
    m_resumeTarget->Push(std::make_unique<InputSource>(std::move(answers)));
    return FeedResult::Taken;
  }
  auto ctx = std::make_unique<InputContext>(false, InputContext::Kind::LispFeed);
  ctx->Push(std::make_unique<InputSource>(std::move(answers)));
  ContextGuard guard(m_contexts, std::move(ctx));
  int rc = RunCommandItems();
  return rc == RTNORM ? FeedResult::Done : rc == RTCAN ? FeedResult::Cancelled : FeedResult::Rejected;
}

LispContinuation EditorSession::ContinueLisp(InputContext& ctx) {
  ctx.SetFeeder(InputContext::Feeder::Resuming);
  LispContinuation c;
  {
    Restore<InputContext*> target(m_resumeTarget, &ctx);
    c = m_lisp->ContinueForInput();
  }
  ctx.SetFeeder(c == LispContinuation::Fed     ? InputContext::Feeder::Running
                : c == LispContinuation::Ended ? InputContext::Feeder::Ended
                                               : InputContext::Feeder::Failed);
  return c;
}

// ---------------------------------------------------------------- commands

wxString EditorSession::ActiveCommandNames() const {
  wxString names;
  for (const ActiveCommand& c : m_activeCommands) {
    if (!names.empty()) names += L"'";
    names += c.name;
  }
  return names;
}

void EditorSession::BeginCommand(const wxString& name) {
  m_activeCommands.push_back(ActiveCommand{name.Upper()});
  if (EditorDocument* doc = m_docs.Current()) doc->EnterCommand();
  if (m_activeCommands.size() == 1 && m_busyListener) m_busyListener(true);
}

EditorSession::Dispatch EditorSession::EndCommand() {
  if (EditorDocument* doc = m_docs.Current()) doc->LeaveCommand();
  const ActiveCommand ended = m_activeCommands.back();
  m_activeCommands.pop_back();
  m_initGet = Keywords{};
  if (m_activeCommands.empty() && m_busyListener) m_busyListener(false);
  return ended.cancelled ? Dispatch::Cancelled : ended.failed ? Dispatch::Failed : Dispatch::Done;
}

void EditorSession::NoteCancel() {
  if (!m_activeCommands.empty()) m_activeCommands.back().cancelled = true;
}

void EditorSession::FailCommand(const wxString& why) {
  if (!why.empty()) PrintLine(why);
  if (!m_activeCommands.empty()) m_activeCommands.back().failed = true;
}

void EditorSession::Execute(const wxString& text, bool interactive) {
  RunCall(std::make_unique<InputSource>(text), interactive);
}

void EditorSession::RunCall(std::unique_ptr<InputSource> source, bool interactive) {
  auto ctx = std::make_unique<InputContext>(interactive, InputContext::Kind::Call);
  ctx->Push(std::move(source));
  ContextGuard guard(m_contexts, std::move(ctx));
  RunContext();
}

void EditorSession::RunQueuedInput() {
  EditorDocument* doc = m_docs.Current();
  if (doc == nullptr || doc->PendingInput().empty() || !m_contexts.empty()) return;
  auto ctx = std::make_unique<InputContext>(false, InputContext::Kind::Call);
  ContextGuard guard(m_contexts, std::move(ctx));
  RunContext();
}

void EditorSession::RunContext() {
  InputContext& ctx = *m_contexts.back();
  for (;;) {
    // Text that commands queued runs before the rest of this call's text,
    // in the order it was queued.
    EditorDocument* doc = m_docs.Current();
    if (doc != nullptr && !doc->PendingInput().empty()) {
      std::deque<wxString> queued;
      queued.swap(doc->PendingInput());
      for (auto it = queued.rbegin(); it != queued.rend(); ++it) ctx.Push(std::make_unique<InputSource>(*it));
    }
    // Esc between the lines of a script stops it, and so does the host told
    // to quit.
    if (ctx.RunsScript() && (m_ui->TakeUserBreak() || m_stopForQuit.load())) {
      ctx.DropScript();
      PrintLine(L"*Cancel*");
      continue;
    }
    std::optional<InputItem> item = ctx.Next(ReadMode::Token);
    if (!item) return;
    if (item->kind == InputItem::Cancel || item->IsEnter()) continue;
    // Each line has its own time for LISP.
    m_lineStarted = std::chrono::steady_clock::now();
    bool ok;
    if (item->kind == InputItem::Lisp) {
      if (m_echo) PrintLine(L"Command: " + item->text);
      ok = m_lisp->EvaluateAtCommand(item->text);
    } else {
      ok = DispatchToken(*item) == Dispatch::Done;
    }
    if (!ok) ++m_failedLines;
  }
}

int EditorSession::RunCommandItems() {
  InputContext& c = *m_contexts.back();
  // A command that waits beyond these answers is fed by the LISP run that
  // gave them, never by one further out.
  Restore<InputContext*> target(m_resumeTarget, nullptr);
  int result = RTNORM;
  while (std::optional<InputItem> first = c.Next(ReadMode::Token)) {
    if (first->kind == InputItem::Cancel || first->IsEnter()) continue;
    if (first->kind == InputItem::Lisp) {
      if (m_echo) PrintLine(L"Command: " + first->text);
      if (!m_lisp->EvaluateAtCommand(first->text)) result = RTREJ;
      continue;
    }
    Dispatch d = DispatchToken(*first);
    if (d == Dispatch::Unknown) {
      // What follows would be the unknown command's answers: none of it
      // runs as a command.
      result = RTREJ;
      break;
    }
    if (d == Dispatch::Failed && result == RTNORM) result = RTREJ;
    if (d == Dispatch::Cancelled) result = RTCAN;
  }
  return result;
}

EditorSession::Dispatch EditorSession::DispatchToken(const InputItem& item) {
  if (item.kind != InputItem::Text) {
    PrintLine(L"Command: " + item.Echo());
    PrintLine(L"Unknown command.");
    return Dispatch::Unknown;
  }
  const wxString& typed = item.text;
  if (m_echo) PrintLine(L"Command: " + typed);
  TypedCommand t = ParseTyped(typed);
  wxString upper = t.name.Upper();
  if (const wchar_t* dash = DashForm(upper)) upper = dash;
  auto builtin = m_builtins.find(upper);
  if (builtin != m_builtins.end()) {
    return RunBuiltin(upper, builtin->second);
  }
  wxString lookup = t.global ? L"_" + t.name : t.name;
  if (!t.name.empty()) {
    if (AcEdCommand* cmd = acedRegCmds->lookupTypedName(lookup.wc_str())) {
      return RunModuleCommand(cmd);
    }
  }
  if (!t.builtinOnly && !upper.empty() && m_lisp->HasCommand(upper)) {
    return RunLispCommand(upper);
  }
  if (const VarDef* def = m_vars.Find(t.name)) {
    return RunVariableCommand(*def);
  }
  PrintLine(wxString::Format(L"Unknown command \"%s\".", typed.Upper()));
  return Dispatch::Unknown;
}

bool EditorSession::RunTransparent(const wxString& typed) {
  TypedCommand t = ParseTyped(typed);
  if (!t.transparent) return false;
  wxString upper = t.name.Upper();
  auto builtin = m_builtins.find(upper);
  if (builtin != m_builtins.end() && builtin->second.transparent) {
    PrintLine(L">>" + upper);
    RunBuiltin(upper, builtin->second);
    return true;
  }
  if (const VarDef* def = m_vars.Find(t.name)) {
    PrintLine(L">>" + upper);
    RunVariableCommand(*def);
    return true;
  }
  return false;
}

EditorSession::Dispatch EditorSession::RunModuleCommand(AcEdCommand* command) {
  wxString global = command->globalName();
  AcRxFunctionPtr function = command->functionAddr();
  AcDbObjectIdArray openBefore;
  acdbGetOpenObjects(openBefore);
  BeginCommand(global);
  try {
    function();
  } catch (const CommandRunaway&) {
    FailCommand(wxString::Format(L"; error: %s kept asking for input after it ran out and was stopped", global));
  } catch (const std::exception& e) {
    FailCommand(wxString::Format(L"; error: %s failed: %s", global, wxString::FromUTF8(e.what())));
  } catch (...) {
    FailCommand(wxString::Format(L"; error: %s failed", global));
  }
  CloseObjectsLeftOpen(global, openBefore);
  return EndCommand();
}

EditorSession::Dispatch EditorSession::RunBuiltin(const wxString& name, const Builtin& builtin) {
  BeginCommand(name);
  try {
    builtin.run();
  } catch (const CommandRunaway&) {
    FailCommand(wxString::Format(L"; error: %s was stopped", name));
  } catch (const std::exception& e) {
    FailCommand(wxString::Format(L"; error: %s failed: %s", name, wxString::FromUTF8(e.what())));
  }
  return EndCommand();
}

EditorSession::Dispatch EditorSession::RunLispCommand(const wxString& name) {
  BeginCommand(name);
  if (!m_lisp->RunCommand(name)) FailCommand(wxString());
  return EndCommand();
}

EditorSession::Dispatch EditorSession::RunVariableCommand(const VarDef& def) {
  BeginCommand(def.name);
  VarValue current;
  int rc = m_vars.Get(def.name, m_docs.Current(), current);
  if (rc != RTNORM) {
    FailCommand(wxString::Format(L"%s cannot be read without a drawing.", def.name));
  } else if (def.readOnly) {
    PrintLine(wxString::Format(L"%s = %s (read only)", def.name, current.Format()));
  } else {
    for (;;) {
      std::optional<InputItem> item =
          ReadInput(wxString::Format(L"Enter new value for %s <%s>: ", def.name, current.Format()),
                    def.type == RTSTR ? ReadMode::Line : ReadMode::Token);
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
  return EndCommand();
}

int EditorSession::CommandS(const resbuf* args) {
  // The arguments are the only input: a prompt that finds none left
  // cancels the command, whatever the surrounding call holds.
  std::deque<InputItem> items;
  for (const resbuf* rb = args; rb != nullptr; rb = rb->rbnext) {
    switch (rb->restype) {
      case RTSTR: items.push_back(InputItem::MakeText(rb->resval.rstring ? rb->resval.rstring : L"")); break;
      case RTPOINT:
      case RT3DPOINT:
        items.push_back(InputItem::MakePoint(rb->resval.rpoint[0], rb->resval.rpoint[1],
                                             rb->restype == RTPOINT ? 0.0 : rb->resval.rpoint[2]));
        break;
      // A number given where text is read reads as that text.
      case RTSHORT:
        items.push_back(InputItem::MakeNumber(rb->resval.rint, wxString::Format(L"%d", int(rb->resval.rint))));
        break;
      case RTLONG:
        items.push_back(InputItem::MakeNumber(rb->resval.rlong, wxString::Format(L"%d", int(rb->resval.rlong))));
        break;
      case RTREAL:
      case RTANG:
        items.push_back(InputItem::MakeNumber(rb->resval.rreal, wxString::FromCDouble(rb->resval.rreal)));
        break;
      case RTENAME:
      case RTPICKS: {
        InputItem item;
        item.kind = rb->restype == RTPICKS ? InputItem::SelectionSet : InputItem::Entity;
        item.entity[0] = rb->resval.rlname[0];
        item.entity[1] = rb->resval.rlname[1];
        items.push_back(item);
        break;
      }
      default: return RTERROR;
    }
  }
  if (items.empty() || items.front().kind != InputItem::Text) return RTERROR;
  VarValue echo;
  m_vars.Get(L"CMDECHO", nullptr, echo);
  Restore<bool> savedEcho(m_echo, echo.i != 0);
  auto ctx = std::make_unique<InputContext>(false, InputContext::Kind::Isolated);
  ctx->Push(std::make_unique<InputSource>(std::move(items)));
  ContextGuard guard(m_contexts, std::move(ctx));
  return RunCommandItems();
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

// ---------------------------------------------------------------- prompts

EditorSession::Taken EditorSession::TakeInput(size_t level, const wxString& prompt, ReadMode mode) {
  while (level > 0) {
    InputContext& ctx = *m_contexts[level - 1];
    if (std::optional<InputItem> item = ctx.Next(mode)) return Taken{item, level};
    if (ctx.GetKind() == InputContext::Kind::LispFeed) {
      if (ctx.GetFeeder() == InputContext::Feeder::Running) {
        LispContinuation c = ContinueLisp(ctx);
        if (c == LispContinuation::Fed) continue;
      }
      if (ctx.GetFeeder() == InputContext::Feeder::Failed) return Taken{std::nullopt, level};
      // The run ended (or is the one asking): the answers come from the
      // input around it.
      --level;
      continue;
    }
    if (ctx.Interactive()) {
      Restore<InputContext*> waiting(m_waitingContext, &ctx);
      if (m_ui->WaitForUserInput(prompt)) continue;
    }
    return Taken{std::nullopt, level};
  }
  return Taken{std::nullopt, 0};
}

std::optional<InputItem> EditorSession::ReadInput(const wxString& prompt, ReadMode mode) {
  constexpr int kRunawayLimit = 1000;
  if (m_echo) {
    m_log.EndLine();
    if (!prompt.empty()) m_log.Write(prompt);
  }
  size_t level = m_contexts.size();
  for (;;) {
    Taken taken = TakeInput(level, prompt, mode);
    level = m_contexts.size();
    if (taken.item && taken.item->kind == InputItem::Pause) {
      // The answer comes from the input around the LISP that paused.
      level = taken.level - 1;
      continue;
    }
    if (taken.item) {
      InputItem& item = *taken.item;
      if (item.kind == InputItem::Lisp) {
        if (m_echo) m_log.Write(item.text + L"\n");
        std::optional<InputItem> answer = m_lisp->EvaluateAtPrompt(item.text);
        if (!answer || answer->kind == InputItem::Lisp || answer->kind == InputItem::Pause) {
          if (m_echo && !prompt.empty()) m_log.Write(prompt);
          continue;
        }
        item = *answer;
      } else if (item.kind == InputItem::Text && mode != ReadMode::Line && item.text.StartsWith(L"'") &&
                 RunTransparent(item.text)) {
        PrintLine(L"Resuming " + ActiveCommandNames() + L" command.");
        if (m_echo && !prompt.empty()) m_log.Write(prompt);
        continue;
      }
      m_cancelledPrompts = 0;
      if (m_echo) m_log.Write(item.Echo() + L"\n");
      if (item.kind == InputItem::Cancel) {
        NoteCancel();
        return std::nullopt;
      }
      return item;
    }
    if (m_echo) m_log.Write(L"*Cancel*\n");
    NoteCancel();
    if (++m_cancelledPrompts > kRunawayLimit) {
      m_cancelledPrompts = 0;
      throw CommandRunaway{};
    }
    return std::nullopt;
  }
}

InputContext* EditorSession::UserInputTarget() const {
  if (m_waitingContext != nullptr) return m_waitingContext;
  return m_contexts.empty() ? nullptr : m_contexts.back().get();
}

void EditorSession::SupplyUserInput(const wxString& text) {
  InputContext* ctx = UserInputTarget();
  if (ctx == nullptr) return;
  ctx->Push(std::make_unique<InputSource>(text.EndsWith(L"\n") ? text : text + L"\n"));
}

void EditorSession::SupplyUserPoint(const AcGePoint3d& ucsPoint) {
  InputContext* ctx = UserInputTarget();
  if (ctx == nullptr) return;
  std::deque<InputItem> items;
  items.push_back(InputItem::MakePoint(ucsPoint.x, ucsPoint.y, ucsPoint.z));
  ctx->Push(std::make_unique<InputSource>(std::move(items)));
}

}  // namespace editor
