#include "lispbridge.h"

#include <wx/filename.h>

#include <algorithm>

#include "arx/services/adslib.h"
#include "lisp/arxhost.h"
#include "lisp/interp.h"
#include "modules.h"
#include "session.h"

namespace editor {

namespace {

// A value as the answer of a prompt or a command: texts, numbers, points,
// entities, selection sets; nothing for a value that answers nothing.
std::optional<InputItem> AnswerOf(const lisp::Value& v) {
  using lisp::Type;
  switch (v.type()) {
    case Type::Str: {
      const std::wstring& text = v.As<lisp::Str>()->text;
      if (text == L"\\") return InputItem::MakePause();
      return InputItem::MakeText(text);
    }
    case Type::Int: return InputItem::MakeNumber(v.Int(), wxString::Format(L"%d", v.Int()));
    case Type::Real: return InputItem::MakeNumber(v.Real(), wxString::FromCDouble(v.Real()));
    case Type::Ename:
    case Type::Pickset: {
      InputItem item;
      item.kind = v.type() == Type::Ename ? InputItem::Entity : InputItem::SelectionSet;
      const lisp::HostName& n = v.type() == Type::Ename ? v.As<lisp::Ename>()->name : v.As<lisp::Pickset>()->name;
      item.entity[0] = static_cast<Adesk::LongPtr>(n.a);
      item.entity[1] = static_cast<Adesk::LongPtr>(n.b);
      return item;
    }
    case Type::Cons: {
      std::vector<lisp::Value> c;
      if (lisp::ListToVector(v, c) && (c.size() == 2 || c.size() == 3) && c[0].IsNumber() && c[1].IsNumber() &&
          (c.size() == 2 || c[2].IsNumber()))
        return InputItem::MakePoint(c[0].Number(), c[1].Number(), c.size() == 3 ? c[2].Number() : 0.0);
      return InputItem::MakeText(lisp::Interpreter::ToText(v, false));
    }
    case Type::Nil: return std::nullopt;
    default: return InputItem::MakeText(lisp::Interpreter::ToText(v, false));
  }
}

}  // namespace

// The services of one namespace's evaluations.
class LispBridge::Host final : public lisp::ArxHost {
 public:
  Host(LispBridge& bridge, Space& space) : m_bridge(bridge), m_space(space) {}

  void Print(const std::wstring& text) override { m_bridge.m_session.Print(text); }
  void PrintLine(const std::wstring& text) override { m_bridge.m_session.PrintLine(text); }
  void Alert(const std::wstring& text) override { m_bridge.m_session.MessageBox(text, L"AutoCAD Message", MB_OK); }
  bool UserBreak() override { return m_bridge.m_session.LispShouldStop(); }

  // The drawing's folder, ACADPREFIX, the program's folder.
  std::vector<std::wstring> SearchFolders() override {
    std::vector<std::wstring> folders;
    lisp::Value v;
    if (GetVar(L"DWGPREFIX", v) && v.type() == lisp::Type::Str && !v.As<lisp::Str>()->text.empty())
      folders.push_back(v.As<lisp::Str>()->text);
    if (GetVar(L"ACADPREFIX", v) && v.type() == lisp::Type::Str) {
      wxArrayString parts = wxSplit(v.As<lisp::Str>()->text, L';', 0);
      for (const wxString& p : parts)
        if (!p.empty()) folders.push_back(p.ToStdWstring());
    }
    folders.push_back(m_bridge.m_hostFolder);
    return folders;
  }

  lisp::CommandOutcome Command(const std::vector<lisp::Value>& answers, bool synchronous, int level) override {
    EditorSession& s = m_bridge.m_session;
    if (synchronous) {
      resbuf* chain = lisp::AnswersToResbufs(answers);
      const int rc = s.CommandS(chain);
      acutRelRb(chain);
      return rc == RTNORM ? lisp::CommandOutcome::Done
             : rc == RTCAN ? lisp::CommandOutcome::Cancelled
                           : lisp::CommandOutcome::Rejected;
    }
    std::deque<InputItem> items;
    for (const lisp::Value& v : answers) {
      std::optional<InputItem> item = AnswerOf(v);
      items.push_back(item ? *item : InputItem::MakeText(wxString()));
    }
    if (items.empty()) items.push_back(InputItem::MakeCancel());  // (command) is Esc
    m_bridge.m_feeds.push_back(Feed{&m_space, level});
    FeedResult r = s.FeedCommand(std::move(items));
    m_bridge.m_feeds.pop_back();
    switch (r) {
      case FeedResult::Taken: return lisp::CommandOutcome::Fed;
      case FeedResult::Done: return lisp::CommandOutcome::Done;
      // Esc, or a prompt no answer was left for: the evaluation ends too,
      // when it still runs.
      case FeedResult::Cancelled: return lisp::CommandOutcome::Cancelled;
      case FeedResult::Rejected: return lisp::CommandOutcome::Rejected;
    }
    return lisp::CommandOutcome::Rejected;
  }

  bool ArxLoad(const std::wstring& path, std::wstring* why) override {
    wxString reason;
    if (m_bridge.m_session.Modules().Load(path, &reason)) return true;
    if (why) *why = reason.ToStdWstring();
    return false;
  }
  bool ArxUnload(const std::wstring& path, std::wstring* why) override {
    wxString reason;
    if (m_bridge.m_session.Modules().Unload(path, &reason)) return true;
    if (why) *why = reason.ToStdWstring();
    return false;
  }
  std::vector<std::wstring> ArxLoaded() override {
    std::vector<std::wstring> names;
    for (const wxString& p : m_bridge.m_session.Modules().LoadedPaths())
      names.push_back(wxFileName(p).GetFullName().ToStdWstring());
    return names;
  }

 private:
  LispBridge& m_bridge;
  Space& m_space;
};

struct LispBridge::Space {
  std::unique_ptr<Host> host;
  std::unique_ptr<lisp::Interpreter> interp;
  int running = 0;  // evaluations of this namespace in progress
};

namespace {
// Counts an evaluation of a namespace while it runs.
struct Running {
  int& count;
  explicit Running(int& c) : count(c) { ++count; }
  ~Running() { --count; }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;
};
}  // namespace

LispBridge::LispBridge(EditorSession& session, const std::wstring& hostFolder)
    : m_session(session), m_hostFolder(hostFolder) {
  if (acDocManager) acDocManager->addReactor(this);
}

LispBridge::~LispBridge() {
  if (acDocManager) acDocManager->removeReactor(this);
}

LispBridge::Space& LispBridge::Current() {
  const AcApDocument* doc = m_session.CurrentDocument();
  std::unique_ptr<Space>& space = m_spaces[doc];
  if (!space) {
    space = std::make_unique<Space>();
    space->host = std::make_unique<Host>(*this, *space);
    space->interp = std::make_unique<lisp::Interpreter>(*space->host);
  }
  return *space;
}

void LispBridge::documentToBeDestroyed(AcApDocument* doc) {
  auto it = m_spaces.find(doc);
  if (it == m_spaces.end()) return;
  m_retired.push_back(std::move(it->second));
  m_spaces.erase(it);
  DropRetired();
}

void LispBridge::DropRetired() {
  m_retired.erase(std::remove_if(m_retired.begin(), m_retired.end(),
                                 [](const std::unique_ptr<Space>& s) { return s->running == 0; }),
                  m_retired.end());
}

void LispBridge::Echo(const lisp::EvalResult& r) {
  // What the run printed without a line end is not left waiting for the
  // next line; then the value on a line of its own.
  m_session.Log().EndLine();
  if (!r.ok) return;
  const std::wstring text = lisp::Interpreter::ToText(r.value, true);
  if (!text.empty()) m_session.PrintLine(text);
}

bool LispBridge::EvaluateAtCommand(const wxString& expression) {
  Space& space = Current();
  lisp::EvalResult r;
  {
    Running running(space.running);
    r = space.interp->Evaluate(expression.ToStdWstring());
  }
  DropRetired();
  Echo(r);
  return r.ok;
}

std::optional<InputItem> LispBridge::EvaluateAtPrompt(const wxString& expression) {
  Space& space = Current();
  lisp::EvalResult r;
  {
    Running running(space.running);
    r = space.interp->Evaluate(expression.ToStdWstring());
  }
  DropRetired();
  if (!r.ok) return std::nullopt;
  return AnswerOf(r.value);
}

bool LispBridge::HasCommand(const wxString& name) { return Current().interp->IsFunction(L"C:" + name.ToStdWstring()); }

bool LispBridge::RunCommand(const wxString& name) {
  Space& space = Current();
  lisp::EvalResult r;
  {
    Running running(space.running);
    r = space.interp->Call(L"C:" + name.ToStdWstring());
  }
  DropRetired();
  Echo(r);
  return r.ok;
}

LispContinuation LispBridge::ContinueForInput() {
  if (m_feeds.empty()) return LispContinuation::Ended;
  const Feed feed = m_feeds.back();
  lisp::ResumeOutcome r;
  {
    Running running(feed.space->running);
    r = feed.space->interp->ResumeForInput(feed.level);
  }
  switch (r) {
    case lisp::ResumeOutcome::Fed: return LispContinuation::Fed;
    case lisp::ResumeOutcome::Failed: return LispContinuation::Failed;
    default: return LispContinuation::Ended;
  }
}

}  // namespace editor
