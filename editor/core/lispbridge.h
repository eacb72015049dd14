// The editor's LISP (platform/lisp) on its command line: one namespace per
// document, as in the editor, made when the document first evaluates and
// dropped when it closes. Expressions typed at the command prompt print
// their value; at a prompt their value is the answer; C: functions are
// commands; (command …) feeds the command line and resumes the evaluation
// while a command it started waits (see lispevaluator.h).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "arx/services/acdocman.h"
#include "lispevaluator.h"

namespace lisp {
class Interpreter;
struct EvalResult;
}

namespace editor {

class EditorSession;

class LispBridge final : public LispEvaluator, public AcApDocManagerReactor {
 public:
  // hostFolder: the program's folder, the last place files are searched.
  LispBridge(EditorSession& session, const std::wstring& hostFolder);
  ~LispBridge() override;
  LispBridge(const LispBridge&) = delete;
  LispBridge& operator=(const LispBridge&) = delete;

  bool EvaluateAtCommand(const wxString& expression) override;
  std::optional<InputItem> EvaluateAtPrompt(const wxString& expression) override;
  bool HasCommand(const wxString& name) override;
  bool RunCommand(const wxString& name) override;
  LispContinuation ContinueForInput() override;

  void documentToBeDestroyed(AcApDocument* doc) override;

  class Host;
  struct Space;

 private:
  friend class Host;
  Space& Current();
  // Prints the value of a run at the command prompt (a C: command's too).
  void Echo(const lisp::EvalResult& r);
  // Spaces of closed documents go once nothing of theirs runs.
  void DropRetired();

  EditorSession& m_session;
  std::wstring m_hostFolder;
  std::map<const AcApDocument*, std::unique_ptr<Space>> m_spaces;
  std::vector<std::unique_ptr<Space>> m_retired;
  // The (command …) calls in progress, innermost last: which namespace
  // and which of its evaluations to resume when their command waits.
  struct Feed {
    Space* space;
    int level;
  };
  std::vector<Feed> m_feeds;
};

}  // namespace editor
