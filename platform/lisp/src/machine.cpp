#include "machine.h"


#include <cmath>
#include <cstring>
#include <new>

#include "afx/crt.h"
#include "afx/filename.h"
#include "afx/textfile.h"

namespace lisp {

// ---- values ------------------------------------------------------------------------------------

void Value::Release(Object* object) {
  if (--object->refs != 0) return;
  // One walk at a time per thread: an object whose children die while the
  // walk runs adds them to the walk's list instead of starting another.
  thread_local std::vector<Object*>* walking = nullptr;
  if (walking) {
    walking->push_back(object);
    return;
  }
  std::vector<Object*> dying{object};
  walking = &dying;
  while (!dying.empty()) {
    Object* o = dying.back();
    dying.pop_back();
    o->DropChildren(dying);
    delete o;
  }
  walking = nullptr;
}

Value MakeStr(std::wstring text) { return Value(new Str(std::move(text))); }
Value MakeCons(Value car, Value cdr) { return Value(new Cons(std::move(car), std::move(cdr))); }
Value MakeEname(HostName name) { return Value(new Ename(name)); }

Value MakeList(const std::vector<Value>& items) {
  Value list;
  for (size_t i = items.size(); i-- > 0;) list = MakeCons(items[i], std::move(list));
  return list;
}

bool ListToVector(const Value& list, std::vector<Value>& out) {
  const Value* p = &list;
  while (p->type() == Type::Cons) {
    out.push_back(p->As<Cons>()->car);
    p = &p->As<Cons>()->cdr;
  }
  return p->IsNil();
}

bool Eq(const Value& a, const Value& b) {
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Type::Nil: return true;
    case Type::Int: return a.Int() == b.Int();
    case Type::Real: return a.Real() == b.Real();
    case Type::Ename: return a.As<Ename>()->name == b.As<Ename>()->name;
    case Type::Pickset: return a.As<Pickset>()->name == b.As<Pickset>()->name;
    default: return a.Obj() == b.Obj();
  }
}

bool Equal(const Value& a, const Value& b, double fuzz) {
  // Pairs still to compare: the walk keeps its own list.
  std::vector<std::pair<const Value*, const Value*>> todo{{&a, &b}};
  while (!todo.empty()) {
    auto [x, y] = todo.back();
    todo.pop_back();
    if (x->IsNumber() && y->IsNumber()) {
      if (x->type() == Type::Int && y->type() == Type::Int && fuzz == 0.0) {
        if (x->Int() != y->Int()) return false;
      } else if (!(std::fabs(x->Number() - y->Number()) <= fuzz)) {
        return false;
      }
      continue;
    }
    if (x->type() != y->type()) return false;
    switch (x->type()) {
      case Type::Str:
        if (x->As<Str>()->text != y->As<Str>()->text) return false;
        break;
      case Type::Cons:
        todo.emplace_back(&x->As<Cons>()->cdr, &y->As<Cons>()->cdr);
        todo.emplace_back(&x->As<Cons>()->car, &y->As<Cons>()->car);
        break;
      default:
        if (!Eq(*x, *y)) return false;
    }
  }
  return true;
}

// ---- errors ------------------------------------------------------------------------------------

void Fail(std::wstring message, ErrorKind kind) { throw LispError{kind, std::move(message)}; }

void FailArgType(const wchar_t* predicate, const Value& value) {
  Fail(std::wstring(L"bad argument type: ") + predicate + L" " + PrintValue(value, true, 200));
}

void FailArgValue(const std::wstring& what) { Fail(L"bad argument value: " + what); }

// ---- argument checks -----------------------------------------------------------------------------

double NumArg(const Value& v) {
  if (!v.IsNumber()) FailArgType(L"numberp:", v);
  return v.Number();
}

std::int32_t IntArg(const Value& v) {
  if (v.type() != Type::Int) FailArgType(L"fixnump:", v);
  return v.Int();
}

const std::wstring& StrArg(const Value& v) {
  if (v.type() != Type::Str) FailArgType(L"stringp", v);
  return v.As<Str>()->text;
}

Symbol* SymArg(const Value& v) {
  if (v.type() != Type::Sym) FailArgType(L"symbolp", v);
  return v.As<Symbol>();
}

void ListArg(const Value& v) {
  if (!v.IsList()) FailArgType(L"listp", v);
}

// ---- the machine ---------------------------------------------------------------------------------

namespace {

// Evaluates the expressions of a text (the command line, a loaded file)
// one after another; the value of the last.
class TextTask final : public Task {
 public:
  TextTask(Machine& m, std::wstring text) : m_reader(m, std::move(text)) {}
  TaskStep Step(Machine&, Value* result) override {
    if (result) m_last = std::move(*result);
    Value expr;
    if (m_reader.Next(expr)) return TaskStep::MakeEval(std::move(expr));
    return TaskStep::MakeDone(std::move(m_last));
  }

 private:
  Reader m_reader;
  Value m_last;
};

class CallTask final : public Task {
 public:
  CallTask(Value fn, Args args) : m_fn(std::move(fn)), m_args(std::move(args)) {}
  TaskStep Step(Machine&, Value* result) override {
    if (result) return TaskStep::MakeDone(std::move(*result));
    return TaskStep::MakeCall(m_fn, std::move(m_args));
  }

 private:
  Value m_fn;
  Args m_args;
};

}  // namespace

std::unique_ptr<Task> MakeTextTask(Machine& m, std::wstring text) { return std::make_unique<TextTask>(m, std::move(text)); }

bool Machine::LevelRunning(int level) const {
  for (const Level& l : m_levels)
    if (l.id == level) return l.state == LevelState::Running;
  return false;
}

Machine::Machine(Host& host, const Interpreter::Options& options) : m_host(host), m_options(options) {
  Symbol* t = Intern(L"T");
  m_t = Value(t);
  t->value = m_t;
  m_quiet = Value(new Symbol(L""));
  m_quote = Intern(L"QUOTE");
  m_lambda = Intern(L"LAMBDA");
  m_error = Intern(L"*ERROR*");
  m_slash = Intern(L"/");
  for (BuiltinTable table : {CoreBuiltins(), StringBuiltins(), IoBuiltins(), EditorBuiltins()}) {
    for (size_t i = 0; i < table.count; ++i) {
      const Builtin& b = table.items[i];
      Value subr(new Subr(&b));
      Intern(afx::ToUpper(b.name))->value = subr;
      m_builtins.push_back(std::move(subr));
    }
  }
  Intern(L"PI")->value = Value::Real(M_PI);
  Intern(L"PAUSE")->value = MakeStr(L"\\");
}

Machine::~Machine() {
  Unwind(0);
  CloseFilesFrom(0);
  m_val = Value();
  for (auto& [name, symbol] : m_symbols) symbol->value = Value();
  for (auto& [name, symbol] : m_symbols) Value::Release(symbol);
}

Symbol* Machine::Intern(std::wstring_view name) {
  if (auto it = m_symbols.find(std::wstring(name)); it != m_symbols.end()) return it->second;
  auto* s = new Symbol(std::wstring(name));
  ++s->refs;  // the table's reference
  m_symbols.emplace(s->name, s);
  return s;
}

Symbol* Machine::Find(std::wstring_view name) const {
  auto it = m_symbols.find(std::wstring(name));
  return it == m_symbols.end() ? nullptr : it->second;
}

Value Machine::MakeUsubr(const std::wstring& name, const Value& params, const Value& body) {
  auto* u = new Usubr;
  Value keep(u);
  u->name = name;
  u->body = body;
  bool locals = false;
  const Value* p = &params;
  for (; p->type() == Type::Cons; p = &Cdr(*p)) {
    const Value& item = Car(*p);
    Symbol* s = SymArg(item);
    if (s == m_slash) {
      if (locals) FailArgType(L"symbolp", item);
      locals = true;
      continue;
    }
    (locals ? u->locals : u->params).push_back(item);
  }
  if (!p->IsNil()) FailArgType(L"listp", params);
  if (!body.IsList()) FailArgType(L"listp", body);
  return keep;
}

Value Machine::Callable(const Value& fn) {
  Value f = fn;
  if (f.type() == Type::Sym) {
    f = fn.As<Symbol>()->value;
    if (f.IsNil()) Fail(L"no function definition: " + fn.As<Symbol>()->name);
  }
  switch (f.type()) {
    case Type::Subr:
    case Type::Usubr: return f;
    case Type::Cons:
      if (Car(f).type() == Type::Sym && Car(f).As<Symbol>() == m_lambda) return f;
      [[fallthrough]];
    default: Fail(L"bad function: " + PrintValue(fn, true, 200));
  }
}

void Machine::NoteOpened(FileObj* file) { m_files.push_back(Value(file)); }

void Machine::CloseFilesFrom(size_t first) {
  for (size_t i = first; i < m_files.size(); ++i) m_files[i].As<FileObj>()->Close();
  if (first < m_files.size()) m_files.resize(first);
}

std::wstring Machine::FindFile(const std::wstring& name) const {
  auto exists = [](const std::wstring& path) { return afx::IsFile(CString(path)); };
  if (name.empty()) return std::wstring();
  std::wstring path = name;
  for (wchar_t& c : path)
    if (c == L'\\') c = L'/';
  if (path[0] == L'/') return exists(path) ? path : std::wstring();
  for (std::wstring folder : m_host.SearchFolders()) {
    if (folder.empty()) continue;
    if (folder.back() != L'/') folder += L'/';
    if (exists(folder + path)) return folder + path;
  }
  return std::wstring();
}

bool Machine::ReadTextFile(const std::wstring& path, std::wstring& text, std::wstring* why) {
  CStringArray lines;
  CString error;
  if (!afx::ReadUserTextFileLines(CString(path), lines, &error)) {
    if (why) *why = error.ToStdWstring();
    return false;
  }
  text.clear();
  for (int i = 0; i < lines.GetSize(); ++i) {
    text += lines[i].ToStdWstring();
    text += L'\n';
  }
  return true;
}

// ---- evaluations ----------------------------------------------------------------------------------

EvalResult Machine::EvaluateText(const std::wstring& text) {
  Frame f;
  f.kind = FrameKind::Task;
  f.task = std::make_unique<TextTask>(*this, text);
  return RunLevel(std::move(f));
}

EvalResult Machine::CallFunction(const Value& fn, Args args) {
  Frame f;
  f.kind = FrameKind::Task;
  f.task = std::make_unique<CallTask>(fn, std::move(args));
  return RunLevel(std::move(f));
}

EvalResult Machine::LoadFile(const std::wstring& path) {
  return EvaluateText(L"(load " + PrintValue(MakeStr(path), true) + L")");
}

Value Machine::CallNested(const Value& fn, Args args) {
  Frame f;
  f.kind = FrameKind::Task;
  f.task = std::make_unique<CallTask>(fn, std::move(args));
  EvalResult r = RunLevel(std::move(f), true);
  if (!r.ok) throw LispError{m_nestedErrorKind, r.error};
  return r.value;
}

EvalResult Machine::RunLevel(Frame first, bool propagate) {
  if (m_levels.size() >= kMaxLevels) {
    if (propagate) return EvalResult{false, Value(), L"internal stack limit reached (simulated)"};
    m_nestedErrorKind = ErrorKind::StackLimit;
    m_host.PrintLine(L"; error: internal stack limit reached (simulated)");
    return EvalResult{false, Value(), L"internal stack limit reached (simulated)"};
  }
  Level level;
  level.id = m_nextLevel++;
  level.base = m_stack.size();
  level.firstFile = m_files.size();
  level.propagate = propagate;
  level.savedVal = std::move(m_val);
  level.savedHasVal = m_hasVal;
  m_val = Value();
  m_hasVal = false;
  m_levels.push_back(std::move(level));
  try {
    Push(std::move(first));
  } catch (LispError& e) {
    HandleError(std::move(e));
  }
  try {
    Loop(false);
  } catch (...) {
    // An exception of the program around (not LISP's own) goes on up: the
    // level ends first, so that the machine stays whole for what comes next.
    Level& failed = m_levels.back();
    Unwind(failed.base);
    CloseFilesFrom(failed.firstFile);
    m_val = std::move(failed.savedVal);
    m_hasVal = failed.savedHasVal;
    m_levels.pop_back();
    throw;
  }
  Level done = std::move(m_levels.back());
  m_levels.pop_back();
  m_val = std::move(done.savedVal);
  m_hasVal = done.savedHasVal;
  if (done.state == LevelState::Finished) return EvalResult{true, std::move(done.result), std::wstring()};
  m_nestedErrorKind = done.errorKind;
  return EvalResult{false, Value(), std::move(done.error)};
}

ResumeOutcome Machine::Resume(int level) {
  if (m_levels.empty() || m_levels.back().id != level || m_levels.back().state != LevelState::Running)
    return ResumeOutcome::NotHere;
  m_fed = false;
  Loop(true);
  const LevelState state = m_levels.back().state;
  if (state == LevelState::Finished) return ResumeOutcome::Finished;
  if (state == LevelState::Failed) return ResumeOutcome::Failed;
  m_fed = false;
  return ResumeOutcome::Fed;
}

void Machine::Loop(bool resuming) {
  const size_t li = m_levels.size() - 1;
  for (;;) {
    Level& level = m_levels[li];
    if (level.state != LevelState::Running) return;
    if (resuming && m_fed) return;
    if (m_hasVal && m_stack.size() == level.base) {
      level.state = LevelState::Finished;
      level.result = std::move(m_val);
      m_hasVal = false;
      return;
    }
    try {
      Step();
    } catch (LispError& e) {
      HandleError(std::move(e));
    } catch (const std::bad_alloc&) {
      HandleError(LispError{ErrorKind::Normal, L"insufficient memory"});
    }
  }
}

void Machine::PollBreak() {
  if (m_host.UserBreak()) Fail(L"Function cancelled", ErrorKind::Cancel);
}

void Machine::Step() {
  if ((++m_steps & 255) == 0) PollBreak();
  if (m_hasVal) {
    m_hasVal = false;
    Value v = std::move(m_val);
    Receive(m_stack.back(), std::move(v));
  } else {
    Start(m_stack.back());
  }
}

void Machine::Push(Frame f) {
  if (m_stack.size() >= kMaxFrames) Fail(L"internal stack limit reached (simulated)", ErrorKind::StackLimit);
  m_stack.push_back(std::move(f));
  m_hasVal = false;
}

void Machine::Deliver(Value v) {
  m_val = std::move(v);
  m_hasVal = true;
}

void Machine::PopDeliver(Value v) {
  RestoreBindings(m_stack.back());
  m_stack.pop_back();
  Deliver(std::move(v));
}

void Machine::RestoreBindings(Frame& f) {
  for (auto it = f.saved.rbegin(); it != f.saved.rend(); ++it) it->symbol->value = std::move(it->old);
  f.saved.clear();
}

void Machine::Unwind(size_t toSize) {
  while (m_stack.size() > toSize) {
    RestoreBindings(m_stack.back());
    m_stack.pop_back();
  }
}

void Machine::HandleError(LispError error) {
  m_hasVal = false;
  m_val = Value();
  Level& level = m_levels.back();
  const size_t base = level.base;
  if (error.kind == ErrorKind::Normal) {
    for (size_t i = m_stack.size(); i-- > base;) {
      if (m_stack[i].kind == FrameKind::Task && m_stack[i].task->CatchesErrors()) {
        Unwind(i + 1);
        PopDeliver(Value(new CatchError(error.message)));
        return;
      }
    }
  }
  if (!level.propagate) {
    // *error* runs where the error happened, the running functions' local
    // values still bound; a stack that is full is emptied first.
    if (error.kind == ErrorKind::StackLimit) Unwind(base);
    CallErrorHandler(error.message);
  }
  Level& after = m_levels.back();
  Unwind(after.base);
  CloseFilesFrom(after.firstFile);
  after.state = LevelState::Failed;
  after.error = std::move(error.message);
  after.errorKind = error.kind;
}

void Machine::CallErrorHandler(const std::wstring& message) {
  Value handler = m_error->value;
  bool isFunction = handler.type() == Type::Usubr || handler.type() == Type::Subr ||
                    (handler.type() == Type::Cons && Car(handler).type() == Type::Sym &&
                     Car(handler).As<Symbol>() == m_lambda);
  if (!isFunction || m_inErrorHandler) {
    m_host.PrintLine(L"; error: " + message);
    return;
  }
  m_inErrorHandler = true;
  Frame f;
  f.kind = FrameKind::Task;
  f.task = std::make_unique<CallTask>(handler, Args{MakeStr(message)});
  EvalResult r = RunLevel(std::move(f), true);
  m_inErrorHandler = false;
  if (!r.ok) m_host.PrintLine(L"; error: An error has occurred inside the *error* function" + r.error);
}

// ---- frames -----------------------------------------------------------------------------------------

void Machine::EvalForm(const Value& form) {
  switch (form.type()) {
    case Type::Sym: Deliver(form.As<Symbol>()->value); return;
    case Type::Cons: break;
    default: Deliver(form); return;
  }
  const Value& head = Car(form);
  Frame f;
  f.kind = FrameKind::Call;
  f.a = form;
  f.b = Cdr(form);
  if (head.type() == Type::Sym) {
    const Value& fn = head.As<Symbol>()->value;
    if (fn.type() == Type::Subr && fn.As<Subr>()->def->kind == Builtin::Form) {
      StartSpecial(fn.As<Subr>()->def->special, form);
      return;
    }
    if (fn.IsNil()) Fail(L"no function definition: " + head.As<Symbol>()->name);
    f.c = fn;
    f.phase = 1;
  } else if (head.type() != Type::Cons) {
    Fail(L"bad function: " + PrintValue(head, true, 200));
  }
  Push(std::move(f));
}

void Machine::EvalNext(Value& cursor) {
  Value form = Car(cursor);
  cursor = Value(Cdr(cursor));
  EvalForm(form);
}

void Machine::Start(Frame& f) {
  switch (f.kind) {
    case FrameKind::Call:
      if (f.phase == 0) {
        Value head = Car(f.a);
        EvalForm(head);
        return;
      }
      break;
    case FrameKind::Task: {
      TaskStep step = f.task->Step(*this, nullptr);
      TaskAct(std::move(step));
      return;
    }
    default: break;
  }
  Receive(f, Value());
}

// The frames' work. Receive gets the value of what the frame asked to be
// evaluated (Start calls it with nil on entry, where the phase tells). The
// last action of each path is one that may push, pop or call out (EvalForm,
// Apply, PopDeliver …): after it the frame reference is not used again.
void Machine::Receive(Frame& f, Value v) {
  switch (f.kind) {
    case FrameKind::Call: {
      if (f.phase == 0) {
        f.c = std::move(v);
        f.phase = 1;
      } else if (f.phase == 2) {
        f.vals.push_back(std::move(v));
      }
      f.phase = 2;
      // Arguments that are atoms are evaluated here, without a frame.
      while (f.b.type() == Type::Cons) {
        Value form = Car(f.b);
        f.b = Value(Cdr(f.b));
        if (form.type() == Type::Cons) {
          EvalForm(form);
          return;
        }
        f.vals.push_back(form.type() == Type::Sym ? form.As<Symbol>()->value : form);
      }
      if (!f.b.IsNil()) FailArgType(L"listp", f.a);
      Value fn = std::move(f.c);
      Args args = std::move(f.vals);
      m_stack.pop_back();
      Apply(std::move(fn), std::move(args));
      return;
    }
    case FrameKind::Body:
    case FrameKind::UserCall: {
      if (f.phase == 1) f.c = std::move(v);
      f.phase = 1;
      if (f.b.type() != Type::Cons) {
        Value last = std::move(f.c);
        PopDeliver(std::move(last));
        return;
      }
      Value form = Car(f.b);
      f.b = Value(Cdr(f.b));
      if (f.kind == FrameKind::Body && f.b.IsNil()) {
        // The last form takes the frame's place.
        m_stack.pop_back();
      }
      EvalForm(form);
      return;
    }
    case FrameKind::If: {
      if (f.phase == 0) {
        f.phase = 1;
        Value test = Car(f.a);
        EvalForm(test);
        return;
      }
      Value branch = v.IsNil() ? Car(Cdr(Cdr(f.a))) : Car(Cdr(f.a));
      m_stack.pop_back();
      EvalForm(branch);
      return;
    }
    case FrameKind::Cond: {
      if (f.phase == 1) {
        if (!v.IsNil()) {
          Value body = Cdr(Car(f.b));
          if (body.IsNil()) {
            PopDeliver(std::move(v));
            return;
          }
          f.kind = FrameKind::Body;
          f.phase = 0;
          f.b = std::move(body);
          Receive(f, Value());
          return;
        }
        f.b = Value(Cdr(f.b));
      }
      f.phase = 1;
      if (f.b.type() != Type::Cons) {
        PopDeliver(Value());
        return;
      }
      const Value& clause = Car(f.b);
      if (clause.type() != Type::Cons) FailArgType(L"listp", clause);
      Value test = Car(clause);
      EvalForm(test);
      return;
    }
    case FrameKind::While: {
      // phase 0: evaluate the test; 1: the test's value; 2: a body form's.
      if (f.phase == 1) {
        if (v.IsNil()) {
          Value last = std::move(f.c);
          PopDeliver(std::move(last));
          return;
        }
        f.e = f.d;
      } else if (f.phase == 2) {
        f.c = std::move(v);
      }
      if (f.phase != 0 && f.e.type() == Type::Cons) {
        f.phase = 2;
        EvalNext(f.e);
        return;
      }
      f.phase = 1;
      Value test = f.a;
      EvalForm(test);
      return;
    }
    case FrameKind::Repeat: {
      // phase 0: evaluate the count; 1: the count; 2: a body form's value.
      if (f.phase == 0) {
        f.phase = 1;
        Value count = f.a;
        EvalForm(count);
        return;
      }
      if (f.phase == 1) {
        f.count = IntArg(v);
        f.e = Value();
        if (f.d.type() != Type::Cons) f.count = 0;  // nothing to repeat
      } else {
        f.c = std::move(v);
      }
      f.phase = 2;
      if (f.e.type() != Type::Cons) {
        if (f.count <= 0) {
          Value last = std::move(f.c);
          PopDeliver(std::move(last));
          return;
        }
        --f.count;
        f.e = f.d;
      }
      EvalNext(f.e);
      return;
    }
    case FrameKind::Foreach: {
      // phase 0: evaluate the list; 1: the list; 2: a body form's value.
      if (f.phase == 0) {
        f.phase = 1;
        Value list = f.b;
        EvalForm(list);
        return;
      }
      if (f.phase == 1) {
        ListArg(v);
        // Without a body there is nothing to run for the elements.
        f.b = f.d.type() == Type::Cons ? std::move(v) : Value();
        f.e = Value();
        Symbol* s = f.a.As<Symbol>();
        f.saved.push_back(Binding{s, s->value});
      } else {
        f.c = std::move(v);
      }
      f.phase = 2;
      if (f.e.type() != Type::Cons) {
        if (f.b.type() != Type::Cons) {
          Value last = std::move(f.c);
          PopDeliver(std::move(last));
          return;
        }
        f.a.As<Symbol>()->value = Car(f.b);
        f.b = Value(Cdr(f.b));
        f.e = f.d;
      }
      EvalNext(f.e);
      return;
    }
    case FrameKind::And:
    case FrameKind::Or: {
      const bool isAnd = f.kind == FrameKind::And;
      if (f.phase == 1 && v.IsNil() == isAnd) {
        PopDeliver(isAnd ? Value() : m_t);
        return;
      }
      f.phase = 1;
      if (f.b.type() != Type::Cons) {
        PopDeliver(isAnd ? m_t : Value());
        return;
      }
      EvalNext(f.b);
      return;
    }
    case FrameKind::Setq: {
      if (f.phase == 1) {
        f.a.As<Symbol>()->value = v;
        f.c = std::move(v);
      }
      f.phase = 1;
      if (f.b.type() != Type::Cons) {
        Value last = std::move(f.c);
        PopDeliver(std::move(last));
        return;
      }
      f.a = Car(f.b);
      SymArg(f.a);
      if (Cdr(f.b).type() != Type::Cons) Fail(L"too few arguments");
      Value form = Car(Cdr(f.b));
      f.b = Value(Cdr(Cdr(f.b)));
      EvalForm(form);
      return;
    }
    case FrameKind::Task: {
      TaskStep step = f.task->Step(*this, &v);
      TaskAct(std::move(step));
      return;
    }
  }
}

void Machine::TaskAct(TaskStep step) {
  switch (step.kind) {
    case TaskStep::Call: Apply(std::move(step.fn), std::move(step.args)); return;
    case TaskStep::Eval: EvalForm(step.value); return;
    case TaskStep::Done: PopDeliver(std::move(step.value)); return;
  }
}

namespace {
int ListLength(const Value& v) {
  int n = 0;
  for (const Value* p = &v; p->type() == Type::Cons; p = &Cdr(*p)) ++n;
  return n;
}
void CheckCount(int n, int min, int max) {
  if (n < min) Fail(L"too few arguments");
  if (max >= 0 && n > max) Fail(L"too many arguments");
}
}  // namespace

void Machine::StartSpecial(Special s, const Value& form) {
  const Value& args = Cdr(form);
  const int n = ListLength(args);
  Frame f;
  switch (s) {
    case Special::Quote:
      CheckCount(n, 1, 1);
      Deliver(Car(args));
      return;
    case Special::Function: {
      CheckCount(n, 1, 1);
      const Value& x = Car(args);
      if (x.type() == Type::Cons && Car(x).type() == Type::Sym && Car(x).As<Symbol>() == m_lambda) {
        CheckCount(ListLength(Cdr(x)), 1, -1);
        Deliver(MakeUsubr(std::wstring(), Car(Cdr(x)), Cdr(Cdr(x))));
      } else {
        Deliver(x);
      }
      return;
    }
    case Special::Lambda:
      CheckCount(n, 1, -1);
      Deliver(MakeUsubr(std::wstring(), Car(args), Cdr(args)));
      return;
    case Special::Defun: {
      CheckCount(n, 2, -1);
      Symbol* name = SymArg(Car(args));
      Value fn = MakeUsubr(name->name, Car(Cdr(args)), Cdr(Cdr(args)));
      name->value = std::move(fn);
      Deliver(Car(args));
      return;
    }
    case Special::Setq:
      if (n == 0) Fail(L"too few arguments");
      f.kind = FrameKind::Setq;
      f.b = args;
      break;
    case Special::If:
      CheckCount(n, 2, 3);
      f.kind = FrameKind::If;
      f.a = args;
      break;
    case Special::Cond:
      f.kind = FrameKind::Cond;
      f.b = args;
      break;
    case Special::While:
      CheckCount(n, 1, -1);
      f.kind = FrameKind::While;
      f.a = Car(args);
      f.d = Cdr(args);
      break;
    case Special::Repeat:
      CheckCount(n, 1, -1);
      f.kind = FrameKind::Repeat;
      f.a = Car(args);
      f.d = Cdr(args);
      break;
    case Special::Foreach:
      CheckCount(n, 2, -1);
      SymArg(Car(args));
      f.kind = FrameKind::Foreach;
      f.a = Car(args);
      f.b = Car(Cdr(args));
      f.d = Cdr(Cdr(args));
      break;
    case Special::Progn:
      f.kind = FrameKind::Body;
      f.b = args;
      break;
    case Special::And:
      f.kind = FrameKind::And;
      f.b = args;
      break;
    case Special::Or:
      f.kind = FrameKind::Or;
      f.b = args;
      break;
    case Special::None: Fail(L"bad function: " + PrintValue(form, true, 200));
  }
  Push(std::move(f));
}

void Machine::Apply(Value fn, Args args) {
  Value f = Callable(fn);
  switch (f.type()) {
    case Type::Subr: ApplyBuiltin(*f.As<Subr>()->def, std::move(args)); return;
    case Type::Usubr: {
      const Usubr* u = f.As<Usubr>();
      EnterUser(f, u->params, u->locals, u->body, std::move(args));
      return;
    }
    default: {
      // A lambda list: (lambda (params / locals) body…).
      Value made = MakeUsubr(std::wstring(), Car(Cdr(f)), Cdr(Cdr(f)));
      const Usubr* u = made.As<Usubr>();
      EnterUser(made, u->params, u->locals, u->body, std::move(args));
      return;
    }
  }
}

void Machine::ApplyBuiltin(const Builtin& b, Args args) {
  CheckCount(static_cast<int>(args.size()), b.minArgs, b.maxArgs);
  switch (b.kind) {
    case Builtin::Plain: Deliver(b.plain(*this, args)); return;
    case Builtin::Tasked: {
      Frame f;
      f.kind = FrameKind::Task;
      f.task = b.task(*this, args);
      Push(std::move(f));
      return;
    }
    case Builtin::Command: CommandBuiltin(*this, b, std::move(args)); return;
    case Builtin::Form: Fail(L"bad function: " + afx::ToUpper(b.name));
  }
}

void Machine::EnterUser(const Value& fnValue, const std::vector<Value>& params, const std::vector<Value>& locals,
                        const Value& body, Args args) {
  if (args.size() < params.size()) Fail(L"too few arguments");
  if (args.size() > params.size()) Fail(L"too many arguments");
  Frame f;
  f.kind = FrameKind::UserCall;
  f.b = body;
  f.d = fnValue;  // keeps the function while it runs
  Push(std::move(f));
  // Bound once the frame stands, so that a full stack binds nothing.
  Frame& top = m_stack.back();
  top.saved.reserve(params.size() + locals.size());
  for (size_t i = 0; i < params.size(); ++i) {
    Symbol* s = params[i].As<Symbol>();
    top.saved.push_back(Binding{s, s->value});
    s->value = std::move(args[i]);
  }
  for (const Value& local : locals) {
    Symbol* s = local.As<Symbol>();
    top.saved.push_back(Binding{s, s->value});
    s->value = Value();
  }
}

// ---- the interpreter ----------------------------------------------------------------------------------

Interpreter::Interpreter(Host& host) : Interpreter(host, Options{}) {}
Interpreter::Interpreter(Host& host, const Options& options) : m_machine(std::make_unique<Machine>(host, options)) {}
Interpreter::~Interpreter() = default;

Host& Interpreter::host() { return m_machine->host(); }
EvalResult Interpreter::Evaluate(const std::wstring& text) { return m_machine->EvaluateText(text); }
EvalResult Interpreter::Load(const std::wstring& path) { return m_machine->LoadFile(path); }

EvalResult Interpreter::Call(const std::wstring& symbol) {
  return m_machine->CallFunction(Value(m_machine->Intern(afx::ToUpper(symbol))), Args{});
}

bool Interpreter::IsFunction(const std::wstring& symbol) const {
  Symbol* s = m_machine->Find(afx::ToUpper(symbol));
  if (!s) return false;
  const Type t = s->value.type();
  return t == Type::Usubr || t == Type::Subr ||
         (t == Type::Cons && Car(s->value).type() == Type::Sym && Car(s->value).As<Symbol>()->name == L"LAMBDA");
}

ResumeOutcome Interpreter::ResumeForInput(int level) { return m_machine->Resume(level); }
int Interpreter::CurrentLevel() const { return m_machine->CurrentLevel(); }

Value Interpreter::GetGlobal(const std::wstring& name) const {
  Symbol* s = m_machine->Find(afx::ToUpper(name));
  return s ? s->value : Value();
}

void Interpreter::SetGlobal(const std::wstring& name, Value value) {
  m_machine->Intern(afx::ToUpper(name))->value = std::move(value);
}

std::wstring Interpreter::ToText(const Value& value, bool prin1) { return PrintValue(value, prin1); }

}  // namespace lisp
