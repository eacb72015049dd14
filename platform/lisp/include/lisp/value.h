// The values of the LISP: nil, 32-bit integers and reals held inline, and
// counted objects (strings, symbols, conses, functions, entity names,
// selection sets, files, caught errors).
//
// Objects are released when their last reference goes. Releasing walks a
// list of its own instead of recursing, so that a list of a million
// elements, or one nested a million deep, goes without exhausting the
// machine's stack. Symbols live in their namespace's table; the namespace
// clears their values when it ends, which breaks the only cycles LISP data
// can form (a symbol whose value holds the symbol).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace lisp {

enum class Type : std::uint8_t { Nil, Int, Real, Str, Sym, Cons, Subr, Usubr, Ename, Pickset, File, CatchError };

class Value;

struct Object {
  explicit Object(Type t) : type(t) {}
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  // Hands the objects this one refers to over to the releasing walk.
  virtual void DropChildren(std::vector<Object*>& dying) { (void)dying; }

  std::uint32_t refs = 0;
  const Type type;
};

class Value {
 public:
  Value() noexcept : m_type(Type::Nil), m_bits(0) {}
  // Takes a reference to the object (nullptr gives nil).
  explicit Value(Object* object) noexcept : m_type(object ? object->type : Type::Nil), m_p(object) {
    if (object) ++object->refs;
  }
  static Value Int(std::int32_t v) {
    Value x;
    x.m_type = Type::Int;
    x.m_i = v;  // the other bits stay 0
    return x;
  }
  static Value Real(double v) {
    Value x;
    x.m_type = Type::Real;
    x.m_r = v;
    return x;
  }
  Value(const Value& other) noexcept : m_type(other.m_type), m_bits(other.m_bits) {
    if (IsObject()) ++m_p->refs;
  }
  Value(Value&& other) noexcept : m_type(other.m_type), m_bits(other.m_bits) { other.m_type = Type::Nil; }
  Value& operator=(const Value& other) noexcept {
    Value copy(other);
    Swap(copy);
    return *this;
  }
  Value& operator=(Value&& other) noexcept {
    Value moved(std::move(other));
    Swap(moved);
    return *this;
  }
  ~Value() {
    if (IsObject()) Release(m_p);
  }
  void Swap(Value& other) noexcept {
    std::swap(m_type, other.m_type);
    std::swap(m_bits, other.m_bits);
  }

  Type type() const { return m_type; }
  bool IsNil() const { return m_type == Type::Nil; }
  bool IsObject() const { return m_type > Type::Real; }
  bool IsNumber() const { return m_type == Type::Int || m_type == Type::Real; }
  bool IsList() const { return m_type == Type::Nil || m_type == Type::Cons; }
  std::int32_t Int() const { return m_i; }
  double Real() const { return m_r; }
  // An integer or a real as a real.
  double Number() const { return m_type == Type::Int ? static_cast<double>(m_i) : m_r; }
  Object* Obj() const { return IsObject() ? m_p : nullptr; }
  template <class T>
  T* As() const {
    return static_cast<T*>(m_p);
  }

  // Gives up the reference without releasing it (for the releasing walk).
  Object* Steal() noexcept {
    Object* p = Obj();
    m_type = Type::Nil;
    return p;
  }

  // Ends one reference; the object goes when it was the last.
  static void Release(Object* object);

 private:
  Type m_type;
  union {
    std::int32_t m_i;
    double m_r;
    Object* m_p;
    std::uint64_t m_bits;
  };
};

// A value's object, handed to the releasing walk when this was its last
// reference.
inline void DropValue(Value& v, std::vector<Object*>& dying) {
  if (Object* p = v.Steal()) {
    if (--p->refs == 0) dying.push_back(p);
  }
}

struct Str final : Object {
  explicit Str(std::wstring s) : Object(Type::Str), text(std::move(s)) {}
  std::wstring text;
};

struct Cons final : Object {
  Cons(Value a, Value d) : Object(Type::Cons), car(std::move(a)), cdr(std::move(d)) {}
  void DropChildren(std::vector<Object*>& dying) override {
    DropValue(car, dying);
    DropValue(cdr, dying);
  }
  Value car;
  Value cdr;
};

struct Symbol final : Object {
  explicit Symbol(std::wstring n) : Object(Type::Sym), name(std::move(n)) {}
  void DropChildren(std::vector<Object*>& dying) override { DropValue(value, dying); }
  std::wstring name;  // upper case, as read
  Value value;
};

// A user function: made by defun or lambda.
struct Usubr final : Object {
  Usubr() : Object(Type::Usubr) {}
  void DropChildren(std::vector<Object*>& dying) override {
    for (Value& v : params) DropValue(v, dying);
    for (Value& v : locals) DropValue(v, dying);
    DropValue(body, dying);
  }
  std::wstring name;          // "" for a lambda
  std::vector<Value> params;  // symbols
  std::vector<Value> locals;  // symbols after "/"
  Value body;                 // the list of forms
};

// An entity name or a selection set: the host's two-word name.
struct HostName {
  std::int64_t a = 0;
  std::int64_t b = 0;
  bool operator==(const HostName&) const = default;
};

struct Ename final : Object {
  explicit Ename(HostName n) : Object(Type::Ename), name(n) {}
  HostName name;
};

// A selection set frees the host's set when its last reference goes.
class SetReleaser {
 public:
  virtual ~SetReleaser() = default;
  virtual void ReleaseSet(const HostName& name) = 0;
};

struct Pickset final : Object {
  Pickset(HostName n, SetReleaser* r) : Object(Type::Pickset), name(n), releaser(r) {}
  ~Pickset() override {
    if (releaser) releaser->ReleaseSet(name);
  }
  HostName name;
  SetReleaser* releaser;
};

// What vl-catch-all-apply answers for an error it caught.
struct CatchError final : Object {
  explicit CatchError(std::wstring m) : Object(Type::CatchError), message(std::move(m)) {}
  std::wstring message;
};

// Makers.
Value MakeStr(std::wstring text);
Value MakeCons(Value car, Value cdr);
Value MakeList(const std::vector<Value>& items);
Value MakeEname(HostName name);

// List helpers: nil for the car and cdr of nil.
inline const Value& Car(const Value& v) {
  static const Value nil;
  return v.type() == Type::Cons ? v.As<Cons>()->car : nil;
}
inline const Value& Cdr(const Value& v) {
  static const Value nil;
  return v.type() == Type::Cons ? v.As<Cons>()->cdr : nil;
}

// The elements of a proper list; false for a dotted one.
bool ListToVector(const Value& list, std::vector<Value>& out);

// eq: the same object; numbers of one type, entity names and selection sets
// by their value.
bool Eq(const Value& a, const Value& b);
// equal: eq, or the same structure with equal elements; numbers within
// fuzz (two numbers of different types compare by value).
bool Equal(const Value& a, const Value& b, double fuzz = 0.0);

}  // namespace lisp
