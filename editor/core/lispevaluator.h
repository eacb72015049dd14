// Where the command line meets LISP. The command line knows no LISP of its
// own: an evaluator installed with EditorSession::SetLispEvaluator gets
//
//   - an expression typed where a command name is read ("(setq a 1)"),
//   - an expression typed at a prompt, whose value answers the prompt,
//   - a command name no built-in or module command has, as a "C:" command,
//   - the call back of a command that a (command …) call started and that
//     waits for more answers than that call gave.
//
// and it hands answers back with EditorSession::FeedCommand ((command …))
// and runs complete commands with EditorSession::CommandS ((command-s …)).
//
// (command …) and a waiting command. The command line runs on one stack,
// the evaluator keeps its own. FeedCommand runs the commands its answers
// start; when one of them asks for more than the call gave, the command line
// calls ContinueForInput, and the evaluator evaluates on, from just after
// that (command …) call (which counts as having returned nil), until its
// next (command …) call: that call's FeedCommand answers FeedResult::Taken,
// its answers go to the waiting command, and the evaluator stops where it is
// and answers LispContinuation::Fed. When the outer FeedCommand at last
// returns, the evaluator carries on from where it stopped (that later call
// returns nil then). So
//
//   (command "_.ZOOM") (princ "between") (command "E")
//
// starts ZOOM, prints "between" while ZOOM waits, and ZOOM takes "E". When
// the run ends with a command still waiting, the command takes its answers
// from the rest of the input around the LISP (the script's next line, the
// rest of the SendCommand text): ContinueForInput answers Ended.
#pragma once

#include <wx/string.h>

#include <optional>

#include "input.h"

namespace editor {

// What became of a run asked to continue for a waiting command.
enum class LispContinuation {
  Fed,     // a later (command …) gave answers (FeedCommand answered Taken)
  Ended,   // the run ended without another (command …)
  Failed,  // the run ended in an error: the waiting command is cancelled
};

class LispEvaluator {
 public:
  virtual ~LispEvaluator() = default;

  // An expression typed where a command name is read ("(" to the matching
  // ")"): evaluated, its value or error printed; false after an error.
  virtual bool EvaluateAtCommand(const wxString& expression) = 0;
  // An expression typed at a prompt: its value as the answer (a text, a
  // number, a point, an entity); nullopt for nil or an error, and the
  // prompt asks again.
  virtual std::optional<InputItem> EvaluateAtPrompt(const wxString& expression) = 0;
  // Whether the current document's LISP defines the command C:<name> (the
  // name in upper case, without prefixes).
  virtual bool HasCommand(const wxString& name) = 0;
  // Runs C:<name> as a command (the command line has begun it); false
  // after an error.
  virtual bool RunCommand(const wxString& name) = 0;
  // See above: called while a command that a (command …) call of the
  // current run started waits for an answer.
  virtual LispContinuation ContinueForInput() = 0;
};

// What FeedCommand did with the answers of one (command …) call.
enum class FeedResult {
  Done,       // used up; the command line is back at its command prompt
  Cancelled,  // a command was cancelled (Esc, or a prompt found no answer)
  Rejected,   // a command was unknown, refused or failed
  Taken,      // a waiting command took them: stop and answer Fed
};

}  // namespace editor
