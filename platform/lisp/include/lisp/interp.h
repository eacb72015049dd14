// The LISP of the editor: one Interpreter is one namespace (the editor
// keeps one per document), with its symbols, its functions and the files it
// opened.
//
// Evaluation keeps its own stack instead of recursing in C++: nesting and
// recursion are limited by a count ("internal stack limit reached"), never
// by the machine's stack, and an evaluation can stop in the middle of a
// (command …) that leaves a command waiting and be resumed when that
// command asks for more (ResumeForInput).
//
// An error ends the evaluation it happens in: *error* is called with the
// message (the default prints "; error: …"), the bindings of the running
// functions are undone, files opened since the evaluation began are
// closed, and the caller gets the message.
#pragma once

#include <memory>
#include <string>

#include "lisp/host.h"
#include "lisp/value.h"

namespace lisp {

class Machine;

struct EvalResult {
  bool ok = false;
  Value value;         // when ok
  std::wstring error;  // the message when not ok ("no function definition: FOO")
};

// What a resumed evaluation did (see ResumeForInput).
enum class ResumeOutcome {
  Fed,       // a (command …) gave the waiting command more answers
  Finished,  // the evaluation ended; the command reads on from its other input
  Failed,    // the evaluation ended with an error
  NotHere,   // that evaluation is not the one that can go on now
};

class Interpreter {
 public:
  struct Options {
    // open, findfile, load, the vl-file functions …; off for the fuzz
    // target.
    bool fileFunctions = true;
  };

  explicit Interpreter(Host& host);
  Interpreter(Host& host, const Options& options);
  ~Interpreter();
  Interpreter(const Interpreter&) = delete;
  Interpreter& operator=(const Interpreter&) = delete;

  Host& host();

  // Reads and evaluates the expressions of text, as typed on the command
  // line; answers the value of the last.
  EvalResult Evaluate(const std::wstring& text);
  // Loads a file as (load path) does.
  EvalResult Load(const std::wstring& path);
  // Calls the function a symbol names with no arguments ("C:KXPLENAR").
  EvalResult Call(const std::wstring& symbol);
  // True when the symbol names a function ("C:ZOOMALL" for c:zoomall).
  bool IsFunction(const std::wstring& symbol) const;

  // Called by the host when a command that an evaluation's (command …)
  // started asks for more answers: the evaluation goes on from where that
  // (command …) returned until a later (command …) feeds the command, or it
  // ends. level: what Host::Command was given.
  ResumeOutcome ResumeForInput(int level);
  // The evaluation Host::Command is asked from; 0 when none runs.
  int CurrentLevel() const;

  // A global value ("*ERROR*", "PI"); nil when unbound.
  Value GetGlobal(const std::wstring& name) const;
  void SetGlobal(const std::wstring& name, Value value);

  // As princ (prin1 false) or prin1 (true) print it.
  static std::wstring ToText(const Value& value, bool prin1);

 private:
  std::unique_ptr<Machine> m_machine;
};

}  // namespace lisp
