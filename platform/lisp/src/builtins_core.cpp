// The special forms, numbers, predicates, lists, symbols and the functions
// that call functions (apply, mapcar, eval, vl-catch-all-apply …).
#include <cmath>
#include <cstdint>

#include "machine.h"

namespace lisp {

namespace {

Value Bool(Machine& m, bool b) { return b ? m.True() : Value(); }

// ---- numbers -----------------------------------------------------------------------------------

// Integer arithmetic wraps at 32 bits, as the editor's does.
std::int32_t Wrap(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

enum class Op { Add, Sub, Mul, Div };

Value Arith(Args& a, Op op) {
  if (a.empty()) return Value::Int(op == Op::Mul ? 1 : 0);
  bool real = a[0].type() == Type::Real;
  NumArg(a[0]);
  std::int32_t i = real ? 0 : a[0].Int();
  double d = a[0].Number();
  if (a.size() == 1) {
    if (op != Op::Sub) return a[0];
    return real ? Value::Real(-d) : Value::Int(Wrap(-static_cast<std::int64_t>(i)));
  }
  for (size_t k = 1; k < a.size(); ++k) {
    const double x = NumArg(a[k]);
    if (!real && a[k].type() == Type::Int) {
      const std::int64_t y = a[k].Int();
      switch (op) {
        case Op::Add: i = Wrap(static_cast<std::int64_t>(i) + y); break;
        case Op::Sub: i = Wrap(static_cast<std::int64_t>(i) - y); break;
        case Op::Mul: i = Wrap(static_cast<std::int64_t>(i) * y); break;
        case Op::Div:
          if (y == 0) Fail(L"divide by zero");
          i = Wrap(static_cast<std::int64_t>(i) / y);
          break;
      }
      d = i;
      continue;
    }
    if (!real) {
      real = true;
      d = i;
    }
    switch (op) {
      case Op::Add: d += x; break;
      case Op::Sub: d -= x; break;
      case Op::Mul: d *= x; break;
      case Op::Div:
        if (x == 0) Fail(L"divide by zero");
        d /= x;
        break;
    }
  }
  return real ? Value::Real(d) : Value::Int(i);
}

Value Add(Machine&, Args& a) { return Arith(a, Op::Add); }
Value Sub(Machine&, Args& a) { return Arith(a, Op::Sub); }
Value Mul(Machine&, Args& a) { return Arith(a, Op::Mul); }
Value Div(Machine&, Args& a) { return Arith(a, Op::Div); }

Value Rem(Machine&, Args& a) {
  if (a.empty()) return Value::Int(0);
  Value r = a[0];
  NumArg(r);
  for (size_t k = 1; k < a.size(); ++k) {
    const double y = NumArg(a[k]);
    if (r.type() == Type::Int && a[k].type() == Type::Int) {
      if (a[k].Int() == 0) Fail(L"divide by zero");
      r = Value::Int(a[k].Int() == -1 ? 0 : r.Int() % a[k].Int());
    } else {
      if (y == 0) Fail(L"divide by zero");
      r = Value::Real(std::fmod(r.Number(), y));
    }
  }
  return r;
}

Value OnePlus(Machine&, Args& a) {
  NumArg(a[0]);
  if (a[0].type() == Type::Int) return Value::Int(Wrap(static_cast<std::int64_t>(a[0].Int()) + 1));
  return Value::Real(a[0].Real() + 1);
}

Value OneMinus(Machine&, Args& a) {
  NumArg(a[0]);
  if (a[0].type() == Type::Int) return Value::Int(Wrap(static_cast<std::int64_t>(a[0].Int()) - 1));
  return Value::Real(a[0].Real() - 1);
}

Value Abs(Machine&, Args& a) {
  NumArg(a[0]);
  if (a[0].type() == Type::Int) return Value::Int(Wrap(std::llabs(static_cast<std::int64_t>(a[0].Int()))));
  return Value::Real(std::fabs(a[0].Real()));
}

Value MinMax(Args& a, bool max) {
  if (a.empty()) return Value::Int(0);
  bool real = false;
  size_t best = 0;
  for (size_t k = 0; k < a.size(); ++k) {
    NumArg(a[k]);
    real = real || a[k].type() == Type::Real;
    if (max ? a[k].Number() > a[best].Number() : a[k].Number() < a[best].Number()) best = k;
  }
  return real ? Value::Real(a[best].Number()) : a[best];
}
Value Min(Machine&, Args& a) { return MinMax(a, false); }
Value Max(Machine&, Args& a) { return MinMax(a, true); }

Value Gcd(Machine&, Args& a) {
  std::uint64_t x = static_cast<std::uint64_t>(std::llabs(IntArg(a[0])));
  std::uint64_t y = static_cast<std::uint64_t>(std::llabs(IntArg(a[1])));
  while (y != 0) {
    const std::uint64_t t = x % y;
    x = y;
    y = t;
  }
  return Value::Int(Wrap(static_cast<std::int64_t>(x)));
}

// Functions of one real that are not defined everywhere.
Value Checked(double arg, double result, const Value& given) {
  if (std::isnan(result)) Fail(L"function undefined for argument: " + PrintValue(given, true, 100));
  (void)arg;
  return Value::Real(result);
}

Value Sqrt(Machine&, Args& a) { return Checked(NumArg(a[0]), std::sqrt(NumArg(a[0])), a[0]); }
Value Exp(Machine&, Args& a) { return Value::Real(std::exp(NumArg(a[0]))); }
Value Log(Machine&, Args& a) {
  const double x = NumArg(a[0]);
  if (x <= 0) Fail(L"function undefined for argument: " + PrintValue(a[0], true, 100));
  return Value::Real(std::log(x));
}
Value Sin(Machine&, Args& a) { return Value::Real(std::sin(NumArg(a[0]))); }
Value Cos(Machine&, Args& a) { return Value::Real(std::cos(NumArg(a[0]))); }
Value Atan(Machine&, Args& a) {
  if (a.size() == 2) return Value::Real(std::atan2(NumArg(a[0]), NumArg(a[1])));
  return Value::Real(std::atan(NumArg(a[0])));
}

Value Expt(Machine&, Args& a) {
  NumArg(a[0]);
  NumArg(a[1]);
  if (a[0].type() == Type::Int && a[1].type() == Type::Int) {
    std::int64_t base = a[0].Int();
    std::int32_t e = a[1].Int();
    if (e < 0) return Value::Int(base == 1 ? 1 : base == -1 ? (e % 2 ? -1 : 1) : 0);
    std::int32_t r = 1;
    for (; e > 0; e >>= 1) {
      if (e & 1) r = Wrap(static_cast<std::int64_t>(r) * base);
      base = Wrap(base * base);
    }
    return Value::Int(r);
  }
  return Checked(0, std::pow(a[0].Number(), a[1].Number()), a[0]);
}

Value Fix(Machine&, Args& a) {
  NumArg(a[0]);
  if (a[0].type() == Type::Int) return a[0];
  const double t = std::trunc(a[0].Real());
  if (!(t >= -2147483648.0 && t <= 2147483647.0)) return Value::Real(t);
  return Value::Int(static_cast<std::int32_t>(t));
}

Value Float(Machine&, Args& a) { return Value::Real(NumArg(a[0])); }

Value LogAndOr(Args& a, bool isAnd) {
  std::uint32_t r = isAnd && !a.empty() ? 0xFFFFFFFFu : 0u;
  for (const Value& v : a) {
    const auto x = static_cast<std::uint32_t>(IntArg(v));
    r = isAnd ? (r & x) : (r | x);
  }
  return Value::Int(static_cast<std::int32_t>(r));
}
Value LogAnd(Machine&, Args& a) { return LogAndOr(a, true); }
Value LogIor(Machine&, Args& a) { return LogAndOr(a, false); }

Value Lsh(Machine&, Args& a) {
  const auto x = static_cast<std::uint32_t>(a.empty() ? 0 : IntArg(a[0]));
  const std::int32_t n = a.size() < 2 ? 0 : IntArg(a[1]);
  if (n >= 32 || n <= -32) return Value::Int(0);
  return Value::Int(static_cast<std::int32_t>(n >= 0 ? x << n : x >> -n));
}

Value BitNot(Machine&, Args& a) { return Value::Int(~IntArg(a[0])); }

Value Boole(Machine&, Args& a) {
  const std::int32_t op = IntArg(a[0]);
  auto r = static_cast<std::uint32_t>(IntArg(a[1]));
  for (size_t k = 2; k < a.size(); ++k) {
    const auto y = static_cast<std::uint32_t>(IntArg(a[k]));
    std::uint32_t out = 0;
    if (op & 1) out |= r & y;
    if (op & 2) out |= r & ~y;
    if (op & 4) out |= ~r & y;
    if (op & 8) out |= ~r & ~y;
    r = out;
  }
  return Value::Int(static_cast<std::int32_t>(r));
}

// ---- comparisons ---------------------------------------------------------------------------------

// Numbers with numbers, strings with strings (by character codes).
int Compare(const Value& x, const Value& y) {
  if (x.type() == Type::Str && y.type() == Type::Str) {
    const int c = x.As<Str>()->text.compare(y.As<Str>()->text);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  const double a = NumArg(x);
  const double b = NumArg(y);
  return a < b ? -1 : a > b ? 1 : 0;
}

template <typename Pred>
Value Chain(Machine& m, Args& a, Pred pred) {
  for (size_t k = 0; k < a.size(); ++k)
    if (a[k].type() != Type::Str) NumArg(a[k]);
  for (size_t k = 0; k + 1 < a.size(); ++k)
    if (!pred(Compare(a[k], a[k + 1]))) return Value();
  return m.True();
}
Value NumEq(Machine& m, Args& a) { return Chain(m, a, [](int c) { return c == 0; }); }
Value NumNe(Machine& m, Args& a) { return Chain(m, a, [](int c) { return c != 0; }); }
Value NumLt(Machine& m, Args& a) { return Chain(m, a, [](int c) { return c < 0; }); }
Value NumLe(Machine& m, Args& a) { return Chain(m, a, [](int c) { return c <= 0; }); }
Value NumGt(Machine& m, Args& a) { return Chain(m, a, [](int c) { return c > 0; }); }
Value NumGe(Machine& m, Args& a) { return Chain(m, a, [](int c) { return c >= 0; }); }

// ---- predicates ------------------------------------------------------------------------------------

Value Null(Machine& m, Args& a) { return Bool(m, a[0].IsNil()); }
Value Atom(Machine& m, Args& a) { return Bool(m, a[0].type() != Type::Cons); }
Value Listp(Machine& m, Args& a) { return Bool(m, a[0].IsList()); }
Value Consp(Machine& m, Args& a) { return Bool(m, a[0].type() == Type::Cons); }
Value Numberp(Machine& m, Args& a) { return Bool(m, a[0].IsNumber()); }
Value Minusp(Machine& m, Args& a) { return Bool(m, NumArg(a[0]) < 0); }
Value Zerop(Machine& m, Args& a) { return Bool(m, NumArg(a[0]) == 0); }
Value Symbolp(Machine& m, Args& a) { return Bool(m, a[0].type() == Type::Sym); }
Value Boundp(Machine& m, Args& a) { return Bool(m, !SymArg(a[0])->value.IsNil()); }
Value EqFn(Machine& m, Args& a) { return Bool(m, Eq(a[0], a[1])); }
Value EqualFn(Machine& m, Args& a) { return Bool(m, Equal(a[0], a[1], a.size() > 2 ? std::fabs(NumArg(a[2])) : 0.0)); }

Value TypeFn(Machine& m, Args& a) {
  const wchar_t* name = nullptr;
  switch (a[0].type()) {
    case Type::Nil: return Value();
    case Type::Int: name = L"INT"; break;
    case Type::Real: name = L"REAL"; break;
    case Type::Str: name = L"STR"; break;
    case Type::Sym: name = L"SYM"; break;
    case Type::Cons: name = L"LIST"; break;
    case Type::Subr: name = L"SUBR"; break;
    case Type::Usubr: name = L"USUBR"; break;
    case Type::Ename: name = L"ENAME"; break;
    case Type::Pickset: name = L"PICKSET"; break;
    case Type::File: name = L"FILE"; break;
    case Type::CatchError: name = L"VL-CATCH-ALL-APPLY-ERROR"; break;
  }
  return Value(m.Intern(name));
}

// ---- lists -----------------------------------------------------------------------------------------

// The path of c[ad]+r, applied from the last letter to the first: each
// base-3 digit (least significant first) 1 for car, 2 for cdr.
constexpr unsigned CxrCode(const wchar_t* name) {
  size_t n = 0;
  while (name[n]) ++n;
  unsigned code = 0;
  for (size_t i = 1; i + 1 < n; ++i) code = code * 3 + (name[i] == L'a' ? 1 : 2);
  return code;
}

template <unsigned Code>
Value Cxr(Machine&, Args& a) {
  Value v = a[0];
  for (unsigned ops = Code; ops != 0; ops /= 3) {
    if (!v.IsList()) FailArgType(L"consp", v);
    v = Value(ops % 3 == 1 ? Car(v) : Cdr(v));
  }
  return v;
}

Value ConsFn(Machine&, Args& a) { return MakeCons(a[0], a[1]); }
Value ListFn(Machine&, Args& a) { return MakeList(a); }

std::vector<Value> Elements(const Value& list) {
  std::vector<Value> items;
  if (!list.IsList() || !ListToVector(list, items)) FailArgType(L"listp", list);
  return items;
}

Value Append(Machine&, Args& a) {
  std::vector<Value> items;
  for (const Value& v : a) {
    std::vector<Value> part = Elements(v);
    items.insert(items.end(), part.begin(), part.end());
  }
  return MakeList(items);
}

Value Reverse(Machine&, Args& a) {
  Value out;
  const Value* p = &a[0];
  ListArg(*p);
  for (; p->type() == Type::Cons; p = &Cdr(*p)) out = MakeCons(Car(*p), std::move(out));
  return out;
}

Value Length(Machine&, Args& a) {
  ListArg(a[0]);
  std::int32_t n = 0;
  const Value* p = &a[0];
  for (; p->type() == Type::Cons; p = &Cdr(*p)) ++n;
  if (!p->IsNil()) Fail(L"bad list: " + PrintValue(a[0], true, 200));
  return Value::Int(n);
}

Value VlListLength(Machine&, Args& a) {
  ListArg(a[0]);
  std::int32_t n = 0;
  const Value* p = &a[0];
  for (; p->type() == Type::Cons; p = &Cdr(*p)) ++n;
  return p->IsNil() ? Value::Int(n) : Value();
}

Value Nth(Machine&, Args& a) {
  std::int32_t n = IntArg(a[0]);
  ListArg(a[1]);
  if (n < 0) return Value();
  const Value* p = &a[1];
  for (; n > 0 && p->type() == Type::Cons; --n) p = &Cdr(*p);
  return Car(*p);
}

Value Last(Machine&, Args& a) {
  ListArg(a[0]);
  const Value* p = &a[0];
  while (Cdr(*p).type() == Type::Cons) p = &Cdr(*p);
  return Car(*p);
}

Value Member(Machine&, Args& a) {
  ListArg(a[1]);
  for (const Value* p = &a[1]; p->type() == Type::Cons; p = &Cdr(*p))
    if (Equal(Car(*p), a[0])) return *p;
  return Value();
}

Value Assoc(Machine&, Args& a) {
  ListArg(a[1]);
  for (const Value* p = &a[1]; p->type() == Type::Cons; p = &Cdr(*p)) {
    const Value& entry = Car(*p);
    if (entry.type() == Type::Cons && Equal(Car(entry), a[0])) return entry;
  }
  return Value();
}

Value Subst(Machine&, Args& a) {
  std::vector<Value> items = Elements(a[2]);
  for (Value& v : items)
    if (Equal(v, a[1])) v = a[0];
  return MakeList(items);
}

Value VlPosition(Machine&, Args& a) {
  ListArg(a[1]);
  std::int32_t i = 0;
  for (const Value* p = &a[1]; p->type() == Type::Cons; p = &Cdr(*p), ++i)
    if (Equal(Car(*p), a[0])) return Value::Int(i);
  return Value();
}

Value VlRemove(Machine&, Args& a) {
  std::vector<Value> items = Elements(a[1]);
  std::vector<Value> kept;
  for (Value& v : items)
    if (!Equal(v, a[0])) kept.push_back(std::move(v));
  return MakeList(kept);
}

Value VlListStar(Machine&, Args& a) {
  Value out = a.back();
  for (size_t i = a.size() - 1; i-- > 0;) out = MakeCons(a[i], std::move(out));
  return out;
}

// A stable merge sort that stays within its arrays whatever the
// comparison answers.
template <typename Less>
void MergeSort(std::vector<size_t>& order, Less less) {
  std::vector<size_t> tmp(order.size());
  for (size_t width = 1; width < order.size(); width *= 2) {
    for (size_t lo = 0; lo < order.size(); lo += 2 * width) {
      const size_t mid = std::min(lo + width, order.size());
      const size_t hi = std::min(lo + 2 * width, order.size());
      size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) tmp[k++] = less(order[j], order[i]) ? order[j++] : order[i++];
      while (i < mid) tmp[k++] = order[i++];
      while (j < hi) tmp[k++] = order[j++];
    }
    order.swap(tmp);
  }
}

std::vector<size_t> SortOrder(Machine& m, const std::vector<Value>& items, const Value& fn) {
  Value f = m.Callable(fn);
  std::vector<size_t> order(items.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  MergeSort(order, [&](size_t x, size_t y) { return !m.CallNested(f, Args{items[x], items[y]}).IsNil(); });
  return order;
}

Value VlSort(Machine& m, Args& a) {
  std::vector<Value> items = Elements(a[0]);
  std::vector<Value> sorted;
  for (size_t i : SortOrder(m, items, a[1])) sorted.push_back(items[i]);
  return MakeList(sorted);
}

Value AcadStrlsort(Machine&, Args& a) {
  std::vector<Value> items = Elements(a[0]);
  for (const Value& v : items)
    if (v.type() != Type::Str) return Value();
  std::vector<size_t> order(items.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  MergeSort(order, [&](size_t x, size_t y) { return items[x].As<Str>()->text < items[y].As<Str>()->text; });
  std::vector<Value> sorted;
  for (size_t i : order) sorted.push_back(items[i]);
  return MakeList(sorted);
}

Value VlSortI(Machine& m, Args& a) {
  std::vector<Value> items = Elements(a[0]);
  std::vector<Value> indices;
  for (size_t i : SortOrder(m, items, a[1])) indices.push_back(Value::Int(static_cast<std::int32_t>(i)));
  return MakeList(indices);
}

// ---- symbols -------------------------------------------------------------------------------------------

Value Set(Machine&, Args& a) {
  SymArg(a[0])->value = a[1];
  return a[1];
}

Value SymbolName(Machine&, Args& a) { return MakeStr(SymArg(a[0])->name); }
Value SymbolValue(Machine&, Args& a) { return SymArg(a[0])->value; }

Value Read(Machine& m, Args& a) {
  Reader reader(m, StrArg(a[0]));
  Value v;
  if (!reader.Next(v)) return Value();
  return v;
}

Value Exit(Machine&, Args&) { Fail(L"quit / exit abort"); }
Value Nothing(Machine&, Args&) { return Value(); }
Value Ver(Machine&, Args&) { return MakeStr(L"Visual LISP 2017 (en)"); }

Value CatchErrorP(Machine& m, Args& a) { return Bool(m, a[0].type() == Type::CatchError); }
Value CatchErrorMessage(Machine&, Args& a) {
  if (a[0].type() != Type::CatchError) FailArgType(L"vl-catch-all-apply-error-p", a[0]);
  return MakeStr(a[0].As<CatchError>()->message);
}

// ---- geometry of points (lists of two or three numbers) -------------------------------------------

struct Pt {
  double x = 0, y = 0, z = 0;
  bool has3 = false;
};

Pt PointArg(const Value& v) {
  std::vector<Value> c;
  if (!v.IsList() || !ListToVector(v, c) || c.size() < 2 || c.size() > 3 || !c[0].IsNumber() || !c[1].IsNumber() ||
      (c.size() == 3 && !c[2].IsNumber()))
    FailArgType(L"2D/3D point:", v);
  return Pt{c[0].Number(), c[1].Number(), c.size() == 3 ? c[2].Number() : 0.0, c.size() == 3};
}

Value PointValue(const Pt& p, bool with3) {
  std::vector<Value> c{Value::Real(p.x), Value::Real(p.y)};
  if (with3) c.push_back(Value::Real(p.z));
  return MakeList(c);
}

Value Angle(Machine&, Args& a) {
  const Pt p = PointArg(a[0]);
  const Pt q = PointArg(a[1]);
  double r = std::atan2(q.y - p.y, q.x - p.x);
  if (r < 0) r += 2 * M_PI;
  return Value::Real(r);
}

Value Distance(Machine&, Args& a) {
  const Pt p = PointArg(a[0]);
  const Pt q = PointArg(a[1]);
  const double dz = p.has3 && q.has3 ? q.z - p.z : 0.0;
  return Value::Real(std::sqrt((q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y) + dz * dz));
}

Value Polar(Machine&, Args& a) {
  Pt p = PointArg(a[0]);
  const double angle = NumArg(a[1]);
  const double dist = NumArg(a[2]);
  p.x += dist * std::cos(angle);
  p.y += dist * std::sin(angle);
  return PointValue(p, p.has3);
}

Value Inters(Machine&, Args& a) {
  const Pt p1 = PointArg(a[0]), p2 = PointArg(a[1]), p3 = PointArg(a[2]), p4 = PointArg(a[3]);
  const bool onSegments = a.size() < 5 || !a[4].IsNil();
  const double d1x = p2.x - p1.x, d1y = p2.y - p1.y, d2x = p4.x - p3.x, d2y = p4.y - p3.y;
  const double den = d1x * d2y - d1y * d2x;
  if (den == 0) return Value();
  const double t = ((p3.x - p1.x) * d2y - (p3.y - p1.y) * d2x) / den;
  const double u = ((p3.x - p1.x) * d1y - (p3.y - p1.y) * d1x) / den;
  const double eps = 1e-10;
  if (onSegments && (t < -eps || t > 1 + eps || u < -eps || u > 1 + eps)) return Value();
  Pt r{p1.x + t * d1x, p1.y + t * d1y, p1.z + t * (p2.z - p1.z), p1.has3 && p2.has3};
  return PointValue(r, r.has3);
}

// ---- functions that call functions ------------------------------------------------------------------

class ApplyTask final : public Task {
 public:
  ApplyTask(Value fn, Args args, bool catches) : m_fn(std::move(fn)), m_args(std::move(args)), m_catches(catches) {}
  TaskStep Step(Machine&, Value* result) override {
    if (result) return TaskStep::MakeDone(std::move(*result));
    return TaskStep::MakeCall(m_fn, std::move(m_args));
  }
  bool CatchesErrors() const override { return m_catches; }

 private:
  Value m_fn;
  Args m_args;
  bool m_catches;
};

std::unique_ptr<Task> ApplyFn(Machine& m, Args& a) {
  return std::make_unique<ApplyTask>(m.Callable(a[0]), Elements(a[1]), false);
}

std::unique_ptr<Task> CatchAllApply(Machine& m, Args& a) {
  // A bad function or list is the caught call's own error.
  Value fn = a[0];
  std::vector<Value> items;
  if (a[1].IsList()) ListToVector(a[1], items);
  (void)m;
  return std::make_unique<ApplyTask>(std::move(fn), std::move(items), true);
}

class EvalTask final : public Task {
 public:
  explicit EvalTask(Value expr) : m_expr(std::move(expr)) {}
  TaskStep Step(Machine&, Value* result) override {
    if (result) return TaskStep::MakeDone(std::move(*result));
    return TaskStep::MakeEval(m_expr);
  }

 private:
  Value m_expr;
};

std::unique_ptr<Task> EvalFn(Machine&, Args& a) { return std::make_unique<EvalTask>(a[0]); }

// Calls a function on the elements of lists taken side by side until the
// shortest ends (mapcar, vl-some, vl-every) or on the elements of one list
// (vl-remove-if, vl-member-if …).
class EachTask final : public Task {
 public:
  enum Mode { Map, Some, Every, RemoveIf, RemoveIfNot, MemberIf, MemberIfNot };
  EachTask(Mode mode, Value fn, std::vector<Value> lists) : m_mode(mode), m_fn(std::move(fn)), m_lists(std::move(lists)) {}

  TaskStep Step(Machine& m, Value* result) override {
    if (result) {
      const bool yes = !result->IsNil();
      switch (m_mode) {
        case Map: m_out.push_back(std::move(*result)); break;
        case Some:
          if (yes) return TaskStep::MakeDone(std::move(*result));
          break;
        case Every:
          if (!yes) return TaskStep::MakeDone(Value());
          break;
        case RemoveIf:
        case RemoveIfNot:
          if (yes == (m_mode == RemoveIfNot)) m_out.push_back(Car(m_current));
          break;
        case MemberIf:
        case MemberIfNot:
          if (yes == (m_mode == MemberIf)) return TaskStep::MakeDone(m_current);
          break;
      }
    }
    Args args;
    for (const Value& l : m_lists) {
      if (l.type() != Type::Cons) return Finish(m);
      args.push_back(Car(l));
    }
    m_current = m_lists[0];
    for (Value& l : m_lists) l = Value(Cdr(l));
    return TaskStep::MakeCall(m_fn, std::move(args));
  }

 private:
  TaskStep Finish(Machine& m) {
    switch (m_mode) {
      case Every: return TaskStep::MakeDone(m.True());
      case Map:
      case RemoveIf:
      case RemoveIfNot: return TaskStep::MakeDone(MakeList(m_out));
      default: return TaskStep::MakeDone(Value());
    }
  }

  Mode m_mode;
  Value m_fn;
  std::vector<Value> m_lists;
  std::vector<Value> m_out;
  Value m_current;
};

template <EachTask::Mode M>
std::unique_ptr<Task> Each(Machine& m, Args& a) {
  std::vector<Value> lists(a.begin() + 1, a.end());
  for (const Value& l : lists) ListArg(l);
  return std::make_unique<EachTask>(M, m.Callable(a[0]), std::move(lists));
}

#define CXR(name) LISP_PLAIN(name, Cxr<CxrCode(name)>, 1, 1)

const Builtin kCore[] = {
    LISP_FORM(L"quote", Quote, 1, 1),
    LISP_FORM(L"function", Function, 1, 1),
    LISP_FORM(L"setq", Setq, 0, -1),
    LISP_FORM(L"if", If, 2, 3),
    LISP_FORM(L"cond", Cond, 0, -1),
    LISP_FORM(L"while", While, 1, -1),
    LISP_FORM(L"repeat", Repeat, 1, -1),
    LISP_FORM(L"foreach", Foreach, 2, -1),
    LISP_FORM(L"progn", Progn, 0, -1),
    LISP_FORM(L"and", And, 0, -1),
    LISP_FORM(L"or", Or, 0, -1),
    LISP_FORM(L"defun", Defun, 2, -1),
    LISP_FORM(L"lambda", Lambda, 1, -1),

    LISP_PLAIN(L"+", Add, 0, -1),
    LISP_PLAIN(L"-", Sub, 0, -1),
    LISP_PLAIN(L"*", Mul, 0, -1),
    LISP_PLAIN(L"/", Div, 0, -1),
    LISP_PLAIN(L"rem", Rem, 0, -1),
    LISP_PLAIN(L"1+", OnePlus, 1, 1),
    LISP_PLAIN(L"1-", OneMinus, 1, 1),
    LISP_PLAIN(L"abs", Abs, 1, 1),
    LISP_PLAIN(L"min", Min, 0, -1),
    LISP_PLAIN(L"max", Max, 0, -1),
    LISP_PLAIN(L"gcd", Gcd, 2, 2),
    LISP_PLAIN(L"sqrt", Sqrt, 1, 1),
    LISP_PLAIN(L"exp", Exp, 1, 1),
    LISP_PLAIN(L"log", Log, 1, 1),
    LISP_PLAIN(L"sin", Sin, 1, 1),
    LISP_PLAIN(L"cos", Cos, 1, 1),
    LISP_PLAIN(L"atan", Atan, 1, 2),
    LISP_PLAIN(L"expt", Expt, 2, 2),
    LISP_PLAIN(L"fix", Fix, 1, 1),
    LISP_PLAIN(L"float", Float, 1, 1),
    LISP_PLAIN(L"logand", LogAnd, 0, -1),
    LISP_PLAIN(L"logior", LogIor, 0, -1),
    LISP_PLAIN(L"lsh", Lsh, 0, 2),
    LISP_PLAIN(L"~", BitNot, 1, 1),
    LISP_PLAIN(L"boole", Boole, 2, -1),
    LISP_PLAIN(L"=", NumEq, 1, -1),
    LISP_PLAIN(L"/=", NumNe, 1, -1),
    LISP_PLAIN(L"<", NumLt, 1, -1),
    LISP_PLAIN(L"<=", NumLe, 1, -1),
    LISP_PLAIN(L">", NumGt, 1, -1),
    LISP_PLAIN(L">=", NumGe, 1, -1),
    LISP_PLAIN(L"angle", Angle, 2, 2),
    LISP_PLAIN(L"distance", Distance, 2, 2),
    LISP_PLAIN(L"polar", Polar, 3, 3),
    LISP_PLAIN(L"inters", Inters, 4, 5),

    LISP_PLAIN(L"null", Null, 1, 1),
    LISP_PLAIN(L"not", Null, 1, 1),
    LISP_PLAIN(L"atom", Atom, 1, 1),
    LISP_PLAIN(L"listp", Listp, 1, 1),
    LISP_PLAIN(L"vl-consp", Consp, 1, 1),
    LISP_PLAIN(L"numberp", Numberp, 1, 1),
    LISP_PLAIN(L"minusp", Minusp, 1, 1),
    LISP_PLAIN(L"zerop", Zerop, 1, 1),
    LISP_PLAIN(L"vl-symbolp", Symbolp, 1, 1),
    LISP_PLAIN(L"boundp", Boundp, 1, 1),
    LISP_PLAIN(L"eq", EqFn, 2, 2),
    LISP_PLAIN(L"equal", EqualFn, 2, 3),
    LISP_PLAIN(L"type", TypeFn, 1, 1),

    LISP_PLAIN(L"car", Cxr<1>, 1, 1),
    LISP_PLAIN(L"cdr", Cxr<2>, 1, 1),
    CXR(L"caar"), CXR(L"cadr"), CXR(L"cdar"), CXR(L"cddr"),
    CXR(L"caaar"), CXR(L"caadr"), CXR(L"cadar"), CXR(L"caddr"),
    CXR(L"cdaar"), CXR(L"cdadr"), CXR(L"cddar"), CXR(L"cdddr"),
    CXR(L"caaaar"), CXR(L"caaadr"), CXR(L"caadar"), CXR(L"caaddr"),
    CXR(L"cadaar"), CXR(L"cadadr"), CXR(L"caddar"), CXR(L"cadddr"),
    CXR(L"cdaaar"), CXR(L"cdaadr"), CXR(L"cdadar"), CXR(L"cdaddr"),
    CXR(L"cddaar"), CXR(L"cddadr"), CXR(L"cdddar"), CXR(L"cddddr"),
    LISP_PLAIN(L"cons", ConsFn, 2, 2),
    LISP_PLAIN(L"list", ListFn, 0, -1),
    LISP_PLAIN(L"append", Append, 0, -1),
    LISP_PLAIN(L"reverse", Reverse, 1, 1),
    LISP_PLAIN(L"length", Length, 1, 1),
    LISP_PLAIN(L"vl-list-length", VlListLength, 1, 1),
    LISP_PLAIN(L"nth", Nth, 2, 2),
    LISP_PLAIN(L"last", Last, 1, 1),
    LISP_PLAIN(L"member", Member, 2, 2),
    LISP_PLAIN(L"assoc", Assoc, 2, 2),
    LISP_PLAIN(L"subst", Subst, 3, 3),
    LISP_PLAIN(L"vl-position", VlPosition, 2, 2),
    LISP_PLAIN(L"vl-remove", VlRemove, 2, 2),
    LISP_PLAIN(L"vl-list*", VlListStar, 1, -1),
    LISP_PLAIN(L"vl-sort", VlSort, 2, 2),
    LISP_PLAIN(L"vl-sort-i", VlSortI, 2, 2),
    LISP_PLAIN(L"acad_strlsort", AcadStrlsort, 1, 1),

    LISP_PLAIN(L"set", Set, 2, 2),
    LISP_PLAIN(L"vl-symbol-name", SymbolName, 1, 1),
    LISP_PLAIN(L"vl-symbol-value", SymbolValue, 1, 1),
    LISP_PLAIN(L"read", Read, 1, 1),
    LISP_PLAIN(L"exit", Exit, 0, 0),
    LISP_PLAIN(L"quit", Exit, 0, 0),
    LISP_PLAIN(L"gc", Nothing, 0, 0),
    LISP_PLAIN(L"ver", Ver, 0, 0),
    LISP_PLAIN(L"vl-catch-all-error-p", CatchErrorP, 1, 1),
    LISP_PLAIN(L"vl-catch-all-error-message", CatchErrorMessage, 1, 1),

    LISP_TASKED(L"apply", ApplyFn, 2, 2),
    LISP_TASKED(L"eval", EvalFn, 1, 1),
    LISP_TASKED(L"vl-catch-all-apply", CatchAllApply, 2, 2),
    LISP_TASKED(L"mapcar", Each<EachTask::Map>, 2, -1),
    LISP_TASKED(L"vl-some", Each<EachTask::Some>, 2, -1),
    LISP_TASKED(L"vl-every", Each<EachTask::Every>, 2, -1),
    LISP_TASKED(L"vl-remove-if", Each<EachTask::RemoveIf>, 2, 2),
    LISP_TASKED(L"vl-remove-if-not", Each<EachTask::RemoveIfNot>, 2, 2),
    LISP_TASKED(L"vl-member-if", Each<EachTask::MemberIf>, 2, 2),
    LISP_TASKED(L"vl-member-if-not", Each<EachTask::MemberIfNot>, 2, 2),
};

}  // namespace

BuiltinTable CoreBuiltins() { return BuiltinTable{kCore, sizeof kCore / sizeof kCore[0]}; }

}  // namespace lisp
