// What the LISP asks of the editor: commands, system variables, prompts,
// selection sets, entity and table lists, modules.
#include "afx/crt.h"
#include "machine.h"

namespace lisp {

namespace {

// The type test has to come before As<Ename>(), since the object behind the value is read with no
// further test. SetArg keeps the same order for selection sets.
HostName EnameArg(const Value& v) {
  if (v.type() != Type::Ename) FailArgType(L"lentityp", v);
  return v.As<Ename>()->name;
}

HostName SetArg(const Value& v) {
  if (v.type() != Type::Pickset) FailArgType(L"lselsetp", v);
  return v.As<Pickset>()->name;
}

// An empty optional from the host becomes nil, so a lookup that finds no entity ends in a LISP
// value and not in an error.
Value NameOrNil(const std::optional<HostName>& n) { return n ? MakeEname(*n) : Value(); }

bool IsPoint(const Value& v) {
  std::vector<Value> c;
  if (v.type() != Type::Cons || !ListToVector(v, c) || c.size() < 2 || c.size() > 3) return false;
  for (const Value& x : c)
    if (!x.IsNumber()) return false;
  return true;
}

// ---- commands ------------------------------------------------------------------------------------

void CheckAnswers(const Args& a) {
  for (const Value& v : a) {
    switch (v.type()) {
      case Type::Nil:
      case Type::Int:
      case Type::Real:
      case Type::Str:
      case Type::Ename:
      // This continue belongs to the for loop, not the switch: it accepts the argument and moves
      // on to the next one.
      case Type::Pickset: continue;
      case Type::Cons:
        // Of the lists only a point is an acceptable answer; another list falls through to the
        // error below.
        if (IsPoint(v)) continue;
        [[fallthrough]];
      default: FailArgType(L"stringp", v);
    }
  }
}

// ---- system variables ------------------------------------------------------------------------------

Value Getvar(Machine& m, Args& a) {
  Value v;
  // The name goes to the host in upper case, so "osmode" and "OSMODE" ask for the same variable. A
  // variable the host does not give answers nil, not an error.
  if (!m.host().GetVar(afx::ToUpper(StrArg(a[0])), v)) return Value();
  return v;
}

Value Setvar(Machine& m, Args& a) {
  const std::wstring name = afx::ToUpper(StrArg(a[0]));
  if (!m.host().SetVar(name, a[1]))
    Fail(L"AutoCAD variable setting rejected: \"" + StrArg(a[0]) + L"\" " + PrintValue(a[1], true, 100));
  Value v;
  // The value is read back after the write, so the caller sees what the host now holds, which may
  // differ from what was passed. If the read fails, the passed value is the answer.
  return m.host().GetVar(name, v) ? v : a[1];
}

// ---- prompts -------------------------------------------------------------------------------------------

Value Initget(Machine& m, Args& a) {
  std::int32_t flags = 0;
  std::wstring keywords;
  for (const Value& v : a) {
    // Arguments are told apart by type, not by place, so (initget "Yes No") works without flags
    // and leaves them at 0. With no arguments the host still gets a call, with 0 and an empty
    // keyword string.
    if (v.type() == Type::Int) flags = v.Int();
    else if (v.type() == Type::Str) keywords = v.As<Str>()->text;
    else if (!v.IsNil()) FailArgType(L"stringp", v);
  }
  m.host().InitGet(flags, keywords);
  return Value();
}

Value Answer(PromptAnswer r) {
  switch (r.status) {
    case PromptAnswer::Ok:
    case PromptAnswer::Keyword: return std::move(r.value);
    // Cancelling raises an error of its own kind, which keeps it apart from an answer of nil, the
    // result for the statuses left to the default case.
    case PromptAnswer::Cancel: Fail(L"Function cancelled", ErrorKind::Cancel);
    default: return Value();
  }
}

// (getpoint [point] [prompt]) and the like: a base point and a prompt, each
// optional, in that order.
Value Ask(Machine& m, Args& a, PromptKind kind, bool takesBase) {
  // Stays nil unless a point is given, so the host can tell that there is no base point.
  Value base;
  std::wstring prompt;
  for (const Value& v : a) {
    // Each argument is sorted by its type and nil is skipped, so (getpoint nil "From: ") has a
    // prompt and no base.
    if (v.type() == Type::Str) prompt = v.As<Str>()->text;
    else if (takesBase && IsPoint(v)) base = v;
    else if (!v.IsNil()) FailArgType(takesBase ? L"2D/3D point:" : L"stringp", v);
  }
  return Answer(m.host().Prompt(kind, prompt, base));
}

Value Getpoint(Machine& m, Args& a) { return Ask(m, a, PromptKind::Point, true); }
Value Getcorner(Machine& m, Args& a) {
  // The base point is compulsory here. Ask would let a nil or a lone prompt through, so the test
  // must come before it.
  if (!IsPoint(a[0])) FailArgType(L"2D/3D point:", a[0]);
  return Ask(m, a, PromptKind::Corner, true);
}
Value Getint(Machine& m, Args& a) { return Ask(m, a, PromptKind::Int, false); }
Value Getreal(Machine& m, Args& a) { return Ask(m, a, PromptKind::Real, false); }
Value Getdist(Machine& m, Args& a) { return Ask(m, a, PromptKind::Dist, true); }
Value Getangle(Machine& m, Args& a) { return Ask(m, a, PromptKind::Angle, true); }
Value Getkword(Machine& m, Args& a) { return Ask(m, a, PromptKind::Keyword, false); }
Value Entsel(Machine& m, Args& a) { return Ask(m, a, PromptKind::Entity, false); }

Value Getstring(Machine& m, Args& a) {
  // (getstring [cr] [prompt]): cr not nil lets the answer hold blanks.
  bool blanks = false;
  std::wstring prompt;
  for (size_t i = 0; i < a.size(); ++i) {
    // A string counts as the prompt only in last place. (getstring T "Name: ") sets blanks from T
    // and then takes the prompt; (getstring "Name: ") has just the prompt. In (getstring "x"
    // "Name: ") the first string is merely a value that is not nil, so blanks are allowed.
    if (a[i].type() == Type::Str && (i == a.size() - 1)) prompt = a[i].As<Str>()->text;
    else if (i == 0) blanks = !a[i].IsNil();
    else FailArgType(L"stringp", a[i]);
  }
  return Answer(m.host().Prompt(blanks ? PromptKind::StringWithBlanks : PromptKind::String, prompt, Value()));
}

// ---- selection sets ----------------------------------------------------------------------------------

Value MakeSet(Machine& m, const HostName& name) { return Value(new Pickset(name, &m.host())); }

// A filter list: a list of groups, each a pair or a list with a code.
bool IsFilter(const Value& v) {
  // Only the first group is looked at. ((0 . "LINE")) passes, while a point such as (1 2) fails
  // because its first element is a number, which is how Ssget tells the two apart.
  return v.type() == Type::Cons && Car(v).type() == Type::Cons && Car(Car(v)).type() == Type::Int;
}

// Sorts its arguments by type and place. (ssget "W" '(0 0) '(5 5) '((0 . "LINE"))) gives mode "W",
// two points and a filter; parts left out stay empty or nil when they reach the host.
Value Ssget(Machine& m, Args& a) {
  std::wstring mode;
  Value points[2];
  Value filter;
  size_t next = 0;
  int pointCount = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    const Value& v = a[i];
    if (i == 0 && v.type() == Type::Str) {
      mode = afx::ToUpper(v.As<Str>()->text);
      continue;
    }
    // A filter is accepted only as the last argument; anywhere else the same list ends in the
    // error below.
    if (i == a.size() - 1 && IsFilter(v)) {
      filter = v;
      continue;
    }
    // A third point matches no test here and ends as a bad ssget list.
    if (IsPoint(v) && pointCount < 2) {
      points[pointCount++] = v;
      continue;
    }
    if (v.IsNil()) continue;
    Fail(L"bad ssget list");
  }
  (void)next;
  std::wstring why;
  std::optional<HostName> set = m.host().SSGet(mode, points[0], points[1], filter, &why);
  // No set together with a reason is an error; no set without a reason is a plain nil.
  if (!set) {
    if (!why.empty()) Fail(why);
    return Value();
  }
  return MakeSet(m, *set);
}

Value Sslength(Machine& m, Args& a) {
  const int n = m.host().SSLength(SetArg(a[0]));
  // A negative count is the host's sign that it cannot measure this set, and it is reported as a
  // bad argument.
  if (n < 0) FailArgType(L"lselsetp", a[0]);
  return Value::Int(n);
}

Value Ssname(Machine& m, Args& a) {
  const HostName set = SetArg(a[0]);
  const double index = NumArg(a[1]);
  // The range is tested while the index is still a double, because converting one that does not
  // fit an int is undefined. The conversion then drops the fraction, so 2.7 picks item 2.
  if (index < 0 || index > 2147483647.0) return Value();
  return NameOrNil(m.host().SSName(set, static_cast<int>(index)));
}

Value Ssadd(Machine& m, Args& a) {
  std::optional<HostName> entity;
  if (!a.empty() && !a[0].IsNil()) entity = EnameArg(a[0]);
  // With a set given, the entity is added to it and the same value is returned, so no second
  // Pickset is made for one name. Without one, or with nil, the null set pointer below makes the
  // host create a set, and its name is wrapped in a new Pickset.
  if (a.size() > 1 && !a[1].IsNil()) {
    const HostName set = SetArg(a[1]);
    if (!m.host().SSAdd(entity ? &*entity : nullptr, &set)) return Value();
    return a[1];
  }
  std::optional<HostName> made = m.host().SSAdd(entity ? &*entity : nullptr, nullptr);
  return made ? MakeSet(m, *made) : Value();
}

Value Ssdel(Machine& m, Args& a) {
  return m.host().SSDel(EnameArg(a[0]), SetArg(a[1])) ? a[1] : Value();
}

Value Ssmemb(Machine& m, Args& a) {
  return m.host().SSMemb(EnameArg(a[0]), SetArg(a[1])) ? a[0] : Value();
}

// ---- entity and table lists --------------------------------------------------------------------------

Value Entget(Machine& m, Args& a) {
  const HostName e = EnameArg(a[0]);
  Value apps = a.size() > 1 ? a[1] : Value();
  if (!apps.IsList()) FailArgType(L"listp", apps);
  return m.host().EntGet(e, apps);
}

Value Entmod(Machine& m, Args& a) {
  // Called only for its check: the host is handed the list value itself.
  ListArg(a[0]);
  std::wstring why;
  // Success returns the caller's own list. A refusal is an error if the host gave a reason and nil
  // if it did not; Entmake follows the same rule.
  if (m.host().EntMod(a[0], &why)) return a[0];
  if (!why.empty()) Fail(why);
  return Value();
}

Value Entmake(Machine& m, Args& a) {
  Value list = a.empty() ? Value() : a[0];
  ListArg(list);
  std::wstring why;
  if (m.host().EntMake(list, &why)) return list;
  if (!why.empty()) Fail(why);
  return Value();
}

Value Entdel(Machine& m, Args& a) { return m.host().EntDel(EnameArg(a[0])) ? a[0] : Value(); }
Value Entupd(Machine& m, Args& a) { return m.host().EntUpd(EnameArg(a[0])) ? a[0] : Value(); }

Value Entnext(Machine& m, Args& a) {
  // A null pointer stands for no starting entity; a nil argument is treated like a missing one.
  if (a.empty() || a[0].IsNil()) return NameOrNil(m.host().EntNext(nullptr));
  const HostName e = EnameArg(a[0]);
  return NameOrNil(m.host().EntNext(&e));
}

Value Entlast(Machine& m, Args&) { return NameOrNil(m.host().EntLast()); }
Value Handent(Machine& m, Args& a) { return NameOrNil(m.host().HandEnt(StrArg(a[0]))); }

Value Tblnext(Machine& m, Args& a) {
  return m.host().TblNext(afx::ToUpper(StrArg(a[0])), a.size() > 1 && !a[1].IsNil());
}

Value Tblsearch(Machine& m, Args& a) {
  // Only the table name is put in upper case; the entry name goes to the host as written.
  return m.host().TblSearch(afx::ToUpper(StrArg(a[0])), StrArg(a[1]), a.size() > 2 && !a[2].IsNil());
}

Value Tblobjname(Machine& m, Args& a) {
  return NameOrNil(m.host().TblObjName(afx::ToUpper(StrArg(a[0])), StrArg(a[1])));
}

// ---- modules -----------------------------------------------------------------------------------------

std::wstring ModulePath(Machine& m, const Value& v) {
  std::wstring path = StrArg(v);
  for (wchar_t& c : path)
    if (c == L'\\') c = L'/';
  // A path that starts with a slash is used as it is. Others are looked up first, and if nothing
  // is found the path still goes to the host, whose failure then names it.
  if (!path.empty() && path[0] != L'/') {
    std::wstring found = m.FindFile(path);
    if (!found.empty()) return found;
  }
  return path;
}

// (arxload path [failure]) and (arxunload path [failure]).
Value ModuleCall(Machine& m, Args& a, bool load) {
  const std::wstring path = ModulePath(m, a[0]);
  std::wstring why;
  if (load ? m.host().ArxLoad(path, &why) : m.host().ArxUnload(path, &why)) return a[0];
  // The failure value replaces the error whenever it was passed, even if it is nil, because the
  // count of arguments is tested and not the value.
  if (a.size() > 1) return a[1];
  Fail((load ? L"ARXLOAD failed: " : L"ARXUNLOAD failed: ") + path + (why.empty() ? std::wstring() : L": " + why));
}
Value Arxload(Machine& m, Args& a) { return ModuleCall(m, a, true); }
Value Arxunload(Machine& m, Args& a) { return ModuleCall(m, a, false); }

Value Arx(Machine& m, Args&) {
  std::vector<Value> names;
  for (const std::wstring& n : m.host().ArxLoaded()) names.push_back(MakeStr(n));
  return MakeList(names);
}

// Lets programs call redraw, graphscr and textscr and carry on: the arguments are ignored and the
// answer is nil.
Value Nothing(Machine&, Args&) { return Value(); }


// The two numbers in each row are the least and the most arguments. The functions index a[0], and
// a[1] where the minimum is 2, without testing the size, so lowering a minimum here calls for a
// test in the function.
const Builtin kEditor[] = {
    Builtin{L"command", Builtin::Command, 0, -1, nullptr, nullptr, Special::None},
    Builtin{L"command-s", Builtin::Command, 0, -1, nullptr, nullptr, Special::None},
    LISP_PLAIN(L"getvar", Getvar, 1, 1),
    LISP_PLAIN(L"setvar", Setvar, 2, 2),
    LISP_PLAIN(L"initget", Initget, 0, 2),
    LISP_PLAIN(L"getpoint", Getpoint, 0, 2),
    LISP_PLAIN(L"getcorner", Getcorner, 1, 2),
    LISP_PLAIN(L"getint", Getint, 0, 1),
    LISP_PLAIN(L"getreal", Getreal, 0, 1),
    LISP_PLAIN(L"getdist", Getdist, 0, 2),
    LISP_PLAIN(L"getangle", Getangle, 0, 2),
    LISP_PLAIN(L"getstring", Getstring, 0, 2),
    LISP_PLAIN(L"getkword", Getkword, 0, 1),
    LISP_PLAIN(L"entsel", Entsel, 0, 1),
    LISP_PLAIN(L"ssget", Ssget, 0, 5),
    LISP_PLAIN(L"sslength", Sslength, 1, 1),
    LISP_PLAIN(L"ssname", Ssname, 2, 2),
    LISP_PLAIN(L"ssadd", Ssadd, 0, 2),
    LISP_PLAIN(L"ssdel", Ssdel, 2, 2),
    LISP_PLAIN(L"ssmemb", Ssmemb, 2, 2),
    LISP_PLAIN(L"entget", Entget, 1, 2),
    LISP_PLAIN(L"entmod", Entmod, 1, 1),
    LISP_PLAIN(L"entmake", Entmake, 0, 1),
    LISP_PLAIN(L"entdel", Entdel, 1, 1),
    LISP_PLAIN(L"entupd", Entupd, 1, 1),
    LISP_PLAIN(L"entnext", Entnext, 0, 1),
    LISP_PLAIN(L"entlast", Entlast, 0, 0),
    LISP_PLAIN(L"handent", Handent, 1, 1),
    LISP_PLAIN(L"tblnext", Tblnext, 1, 2),
    LISP_PLAIN(L"tblsearch", Tblsearch, 2, 3),
    LISP_PLAIN(L"tblobjname", Tblobjname, 2, 2),
    LISP_PLAIN(L"arxload", Arxload, 1, 2),
    LISP_PLAIN(L"arxunload", Arxunload, 1, 2),
    LISP_PLAIN(L"arx", Arx, 0, 0),
    LISP_PLAIN(L"redraw", Nothing, 0, 2),
    LISP_PLAIN(L"graphscr", Nothing, 0, 0),
    LISP_PLAIN(L"textscr", Nothing, 0, 0),
};

}  // namespace

// Serves both command names and tells them apart by the name in the table row. The arguments are
// checked first, so a bad one raises its error before the host has been given any.
void CommandBuiltin(Machine& m, const Builtin& b, Args args) {
  CheckAnswers(args);
  const bool synchronous = std::wstring_view(b.name) == L"command-s";
  if (synchronous) {
    // Here the host's outcome is known before anything is delivered, so it can decide the result:
    // true when done, nil otherwise.
    const CommandOutcome r = m.host().Command(args, true, m.CurrentLevel());
    m.Deliver(r == CommandOutcome::Done ? m.True() : Value());
    return;
  }
  // (command …) answers nil at once: the command it starts may ask this
  // evaluation for more before the call returns, and the evaluation then
  // goes on from here (Interpreter::ResumeForInput).
  const int level = m.CurrentLevel();
  m.Deliver(Value());
  const CommandOutcome r = m.host().Command(args, false, level);
  // The evaluation may have moved on or ended during the host call, so a cancel becomes an error
  // only while the level noted before the call is still running.
  if (r == CommandOutcome::Fed) m.NoteCommandFed();
  else if (r == CommandOutcome::Cancelled && m.LevelRunning(level)) Fail(L"Function cancelled", ErrorKind::Cancel);
}

// The count is worked out from the array, so a new row needs no change here. The array has static
// storage, so the pointer handed out stays valid while the program runs.
BuiltinTable EditorBuiltins() { return BuiltinTable{kEditor, sizeof kEditor / sizeof kEditor[0]}; }

}  // namespace lisp
