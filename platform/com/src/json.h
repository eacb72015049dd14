// The small JSON reader and writer of the wire: one message per line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace com::json {

struct Value {
  enum Type { Null, Bool, Int, Real, String, Array, Object };
  Type type = Null;
  bool b = false;
  std::int64_t i = 0;
  double r = 0;
  std::string s;  // UTF-8
  std::vector<Value> items;
  struct Member;
  std::vector<Member> members;

  const Value* Find(std::string_view key) const;
  bool IsNumber() const { return type == Int || type == Real; }
  double AsReal() const { return type == Int ? static_cast<double>(i) : r; }
};

struct Value::Member {
  std::string first;
  Value second;
};

// Parses one complete JSON text. Nesting deeper than maxDepth, bad UTF-8 or
// anything after the value is an error (false, with the reason in *why).
bool Parse(std::string_view text, Value* out, std::string* why = nullptr, int maxDepth = 64);

// Appends a JSON string literal (UTF-8 in; control characters escaped).
void AppendString(std::string* out, std::string_view utf8);
// Appends a wide text as a JSON string literal: code points that are no
// Unicode scalar values become U+FFFD.
void AppendString(std::string* out, const wchar_t* text, size_t length);
// Finite doubles exactly (shortest round-trip form); others as null.
void AppendReal(std::string* out, double value);
void AppendInt(std::string* out, std::int64_t value);

// UTF-8 to wide text (bad sequences never occur after Parse).
std::wstring Widen(std::string_view utf8);

}  // namespace com::json
