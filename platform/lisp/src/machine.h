// The evaluator: a stack of frames on the heap, stepped by a loop, so that
// neither deep nesting nor recursion in LISP recurses in C++ (internal).
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "lisp/interp.h"

namespace lisp {

// ---- errors ------------------------------------------------------------------------------

enum class ErrorKind {
  Normal,      // caught by vl-catch-all-apply
  Cancel,      // Esc: never caught, ends the evaluation
  StackLimit,  // too deep: the stack is unwound before *error* runs
};

struct LispError {
  ErrorKind kind = ErrorKind::Normal;
  std::wstring message;
};

[[noreturn]] void Fail(std::wstring message, ErrorKind kind = ErrorKind::Normal);
// "bad argument type: <predicate> <value>"; predicates that the editor
// writes with a colon ("numberp:") are given with it.
[[noreturn]] void FailArgType(const wchar_t* predicate, const Value& value);
[[noreturn]] void FailArgValue(const std::wstring& what);

// Printing (printer.cpp). prin1: strings quoted and escaped. limit: the
// text is cut after that many characters with "..." (0: no limit).
std::wstring PrintValue(const Value& value, bool prin1, size_t limit = 0);
std::wstring FormatReal(double v);

// Reading (reader.cpp): the expressions of a text one after another.
class Machine;
class Reader {
 public:
  Reader(Machine& machine, std::wstring text);
  // False at the end of the text; a broken expression fails with the
  // editor's texts ("malformed list on input" …).
  bool Next(Value& out);

 private:
  void SkipBlank();
  Value ReadAtom();
  Value ReadString();
  Machine& m_machine;
  std::wstring m_text;
  size_t m_pos = 0;
};

// ---- builtins ----------------------------------------------------------------------------------

using Args = std::vector<Value>;

// A function written in C++ that calls LISP functions: it is stepped by the
// machine, which gives it the value of each call it asks for.
struct TaskStep {
  enum Kind { Call, Eval, Done } kind = Done;
  Value fn;    // Call
  Args args;   // Call
  Value value; // Eval: the expression; Done: the result
  static TaskStep MakeCall(Value fn, Args args) {
    TaskStep s;
    s.kind = Call;
    s.fn = std::move(fn);
    s.args = std::move(args);
    return s;
  }
  static TaskStep MakeEval(Value expr) {
    TaskStep s;
    s.kind = Eval;
    s.value = std::move(expr);
    return s;
  }
  static TaskStep MakeDone(Value v) {
    TaskStep s;
    s.kind = Done;
    s.value = std::move(v);
    return s;
  }
};

class Task {
 public:
  virtual ~Task() = default;
  // First called with nullptr, then with the value of each step it asked for.
  virtual TaskStep Step(Machine& m, Value* result) = 0;
  // vl-catch-all-apply: an error inside ends the task with a caught-error
  // value instead of ending the evaluation.
  virtual bool CatchesErrors() const { return false; }
};

enum class Special {
  None,
  Quote,
  Function,
  Setq,
  If,
  Cond,
  While,
  Repeat,
  Foreach,
  Progn,
  And,
  Or,
  Defun,
  Lambda,
};

struct Builtin {
  enum Kind { Plain, Form, Tasked, Command };
  const wchar_t* name;
  Kind kind;
  int minArgs;
  int maxArgs;  // -1: any number
  Value (*plain)(Machine&, Args&) = nullptr;
  std::unique_ptr<Task> (*task)(Machine&, Args&) = nullptr;
  Special special = Special::None;
};

struct Subr final : Object {
  explicit Subr(const Builtin* b) : Object(Type::Subr), def(b) {}
  const Builtin* def;
};

// A file opened by open.
struct FileObj final : Object {
  FileObj() : Object(Type::File) {}
  ~FileObj() override { Close(); }
  void Close() {
    if (out) std::fclose(out);
    out = nullptr;
    open = false;
  }
  std::wstring path;
  bool open = false;
  bool writing = false;
  std::FILE* out = nullptr;
  std::wstring text;  // reading: the whole decoded file
  size_t pos = 0;
};

// Entries of the builtin tables.
#define LISP_FORM(name, special, min, max) \
  ::lisp::Builtin { name, ::lisp::Builtin::Form, min, max, nullptr, nullptr, ::lisp::Special::special }
#define LISP_PLAIN(name, fn, min, max) \
  ::lisp::Builtin { name, ::lisp::Builtin::Plain, min, max, fn, nullptr, ::lisp::Special::None }
#define LISP_TASKED(name, fn, min, max) \
  ::lisp::Builtin { name, ::lisp::Builtin::Tasked, min, max, nullptr, fn, ::lisp::Special::None }

// The tables of builtins, one per source file; registered by the machine.
struct BuiltinTable {
  const Builtin* items;
  size_t count;
};
BuiltinTable CoreBuiltins();
BuiltinTable StringBuiltins();
BuiltinTable IoBuiltins();
BuiltinTable EditorBuiltins();

// (command …) and (command-s …) (builtins_editor.cpp).
void CommandBuiltin(Machine& m, const Builtin& b, Args args);
// Evaluates the expressions of a text one after another (load).
std::unique_ptr<Task> MakeTextTask(Machine& m, std::wstring text);

// ---- argument checks -------------------------------------------------------------------------------

double NumArg(const Value& v);
std::int32_t IntArg(const Value& v);
const std::wstring& StrArg(const Value& v);
Symbol* SymArg(const Value& v);
void ListArg(const Value& v);

// ---- the machine ---------------------------------------------------------------------------------------

class Machine {
 public:
  // Frames more than this end the evaluation ("internal stack limit").
  static constexpr size_t kMaxFrames = 60000;
  // Nested evaluations (an expression evaluated at a prompt inside a
  // getpoint, *error*, a comparison function of vl-sort …).
  static constexpr size_t kMaxLevels = 48;

  Machine(Host& host, const Interpreter::Options& options);
  ~Machine();

  Host& host() { return m_host; }
  const Interpreter::Options& options() const { return m_options; }

  // Symbols.
  Symbol* Intern(std::wstring_view name);  // name as it is (already upper case)
  Symbol* Find(std::wstring_view name) const;
  const Value& SymT() const { return m_t; }
  Symbol* QuoteSym() const { return m_quote; }
  Symbol* LambdaSym() const { return m_lambda; }
  Value True() const { return m_t; }
  // The symbol that prints as nothing: (princ) answers it.
  Value Quiet() const { return m_quiet; }

  // Evaluations: a text, a call, a file.
  EvalResult EvaluateText(const std::wstring& text);
  EvalResult CallFunction(const Value& fn, Args args);
  EvalResult LoadFile(const std::wstring& path);
  ResumeOutcome Resume(int level);
  int CurrentLevel() const { return m_levels.empty() ? 0 : m_levels.back().id; }
  // True while that evaluation runs.
  bool LevelRunning(int level) const;
  // A (command …) gave the waiting command more answers: the resumed
  // evaluation stops here and the command reads them.
  void NoteCommandFed() { m_fed = true; }
  // The value of what a builtin computed.
  void Deliver(Value v);

  // Calls a function from C++ (comparison of vl-sort): a nested evaluation
  // whose error ends the caller's with the same message.
  Value CallNested(const Value& fn, Args args);

  // For builtins.
  Value MakeUsubr(const std::wstring& name, const Value& params, const Value& body);
  // The function a value names (a symbol's value, a lambda list);
  // fails "no function definition" / "bad function".
  Value Callable(const Value& fn);
  // Files opened by open, closed when the evaluation that opened them ends
  // with an error.
  void NoteOpened(FileObj* file);
  // The value a file path has once searched (load, findfile): the first of
  // the path itself (absolute) or the search folders that exists.
  std::wstring FindFile(const std::wstring& name) const;
  // Reads a text file a user wrote, as scripts are read (UTF-8 with a
  // byte-order mark or valid UTF-8, else GBK); false with the reason.
  static bool ReadTextFile(const std::wstring& path, std::wstring& text, std::wstring* why);

 private:
  struct Binding {
    Symbol* symbol;
    Value old;
  };
  enum class FrameKind : std::uint8_t { Call, Body, UserCall, If, Cond, While, Repeat, Foreach, And, Or, Setq, Task };
  struct Frame {
    FrameKind kind = FrameKind::Call;
    std::uint8_t phase = 0;
    std::int64_t count = 0;
    Value a;  // expression, forms, clauses
    Value b;  // remaining forms
    Value c;  // the last value, the function
    Value d;  // a loop's body
    Value e;  // the body form to evaluate next
    Args vals;
    std::vector<Binding> saved;
    std::unique_ptr<Task> task;
  };
  enum class LevelState { Running, Finished, Failed };
  struct Level {
    int id;
    size_t base;        // frames below belong to the evaluations outside
    size_t firstFile;   // files opened from here on are this level's
    // Errors end the level without *error*: the C++ caller that asked for
    // the nested evaluation raises them again in its own.
    bool propagate = false;
    LevelState state = LevelState::Running;
    Value result;
    std::wstring error;
    ErrorKind errorKind = ErrorKind::Normal;
    Value savedVal;     // the register of the level outside
    bool savedHasVal;
  };

  // Runs the top level until it ends.
  EvalResult RunLevel(Frame first, bool propagate = false);
  // Steps the machine until the innermost level ends (or, resuming, until
  // a command was fed).
  void Loop(bool resuming);
  void Step();
  void Receive(Frame& f, Value v);
  void Start(Frame& f);
  void Push(Frame f);
  void PopDeliver(Value v);
  void EvalForm(const Value& x);
  // Evaluates the form a cursor stands on and moves the cursor on.
  void EvalNext(Value& cursor);
  void Apply(Value fn, Args args);
  void ApplyBuiltin(const Builtin& b, Args args);
  void EnterUser(const Value& fnValue, const std::vector<Value>& params, const std::vector<Value>& locals,
                 const Value& body, Args args);
  void StartSpecial(Special s, const Value& form);
  void TaskAct(TaskStep step);
  void RestoreBindings(Frame& f);
  void HandleError(LispError error);
  void Unwind(size_t toSize);
  void CallErrorHandler(const std::wstring& message);
  void CloseFilesFrom(size_t first);
  void PollBreak();

  Host& m_host;
  Interpreter::Options m_options;
  std::unordered_map<std::wstring, Symbol*> m_symbols;
  std::vector<Value> m_builtins;  // keeps the Subr objects
  Value m_t;
  Value m_quiet;
  Symbol* m_quote = nullptr;
  Symbol* m_lambda = nullptr;
  Symbol* m_error = nullptr;
  Symbol* m_slash = nullptr;

  std::vector<Frame> m_stack;
  std::vector<Level> m_levels;
  int m_nextLevel = 1;
  Value m_val;
  bool m_hasVal = false;
  bool m_fed = false;  // a (command …) fed the waiting command
  unsigned m_steps = 0;
  std::vector<Value> m_files;  // FileObj, in the order opened
  bool m_inErrorHandler = false;
  ErrorKind m_nestedErrorKind = ErrorKind::Normal;  // of the last level that failed

};

}  // namespace lisp
