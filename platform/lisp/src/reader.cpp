// Reading LISP text: numbers, strings with their escapes, symbols (folded
// to upper case), lists and dotted pairs, the quote mark, and ";" and
// ";| … |;" comments. Nesting is kept on a list of its own, never on the
// machine's stack.
#include <charconv>
#include <cmath>
#include <cstdint>

#include "afx/crt.h"
#include "machine.h"

namespace lisp {

Reader::Reader(Machine& machine, std::wstring text) : m_machine(machine), m_text(std::move(text)) {}

namespace {

bool IsDelimiter(wchar_t c) {
  return c == L'(' || c == L')' || c == L'\'' || c == L'"' || c == L';' || c == L' ' || c == L'\t' ||
         c == L'\n' || c == L'\r' || c == L'\f' || c == L'\v';
}

// A number in the text's spelling, or nothing: [+-]digits (an integer; one
// past 32 bits reads as a real, as the editor reads it) or a real with a
// point or an exponent.
bool ParseNumber(const std::wstring& token, Value& out) {
  std::string ascii;
  ascii.reserve(token.size());
  for (wchar_t c : token) {
    if (c > 0x7F) return false;
    ascii.push_back(static_cast<char>(c));
  }
  size_t i = 0;
  if (i < ascii.size() && (ascii[i] == '+' || ascii[i] == '-')) ++i;
  size_t digits = 0;
  size_t fraction = 0;
  while (i < ascii.size() && ascii[i] >= '0' && ascii[i] <= '9') ++i, ++digits;
  bool real = false;
  if (i < ascii.size() && ascii[i] == '.') {
    real = true;
    ++i;
    while (i < ascii.size() && ascii[i] >= '0' && ascii[i] <= '9') ++i, ++fraction;
  }
  if (digits + fraction == 0) return false;
  if (i < ascii.size() && (ascii[i] == 'e' || ascii[i] == 'E')) {
    real = true;
    ++i;
    if (i < ascii.size() && (ascii[i] == '+' || ascii[i] == '-')) ++i;
    size_t exp = 0;
    while (i < ascii.size() && ascii[i] >= '0' && ascii[i] <= '9') ++i, ++exp;
    if (exp == 0) return false;
  }
  if (i != ascii.size()) return false;
  const char* begin = ascii.data() + (ascii[0] == '+' ? 1 : 0);
  const char* end = ascii.data() + ascii.size();
  if (!real) {
    std::int64_t v = 0;
    auto [p, ec] = std::from_chars(begin, end, v);
    if (ec == std::errc() && p == end && v >= INT32_MIN && v <= INT32_MAX) {
      out = Value::Int(static_cast<std::int32_t>(v));
      return true;
    }
  }
  double d = 0;
  auto [p, ec] = std::from_chars(begin, end, d);
  if (p != end) return false;
  if (ec == std::errc::result_out_of_range) {
    // Too large reads as infinity, too small as zero, as the C library does.
    d = (ascii.find_first_of("eE") != std::string::npos && ascii.find("e-") == std::string::npos &&
         ascii.find("E-") == std::string::npos)
            ? HUGE_VAL
            : 0.0;
    if (ascii[0] == '-') d = -d;
  } else if (ec != std::errc()) {
    return false;
  }
  out = Value::Real(d);
  return true;
}

}  // namespace

void Reader::SkipBlank() {
  while (m_pos < m_text.size()) {
    wchar_t c = m_text[m_pos];
    if (c == L';') {
      if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == L'|') {
        size_t end = m_text.find(L"|;", m_pos + 2);
        m_pos = end == std::wstring::npos ? m_text.size() : end + 2;
      } else {
        while (m_pos < m_text.size() && m_text[m_pos] != L'\n') ++m_pos;
      }
      continue;
    }
    if (c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\f' || c == L'\v' || c == 0xFEFF) {
      ++m_pos;
      continue;
    }
    return;
  }
}

Value Reader::ReadString() {
  ++m_pos;  // the opening quote
  std::wstring s;
  while (m_pos < m_text.size()) {
    wchar_t c = m_text[m_pos++];
    if (c == L'"') return MakeStr(std::move(s));
    if (c != L'\\') {
      s.push_back(c);
      continue;
    }
    if (m_pos >= m_text.size()) break;
    wchar_t e = m_text[m_pos++];
    switch (e) {
      case L'n': s.push_back(L'\n'); break;
      case L'r': s.push_back(L'\r'); break;
      case L't': s.push_back(L'\t'); break;
      case L'e': s.push_back(L'\x1B'); break;
      default:
        if (e >= L'0' && e <= L'7') {
          // Up to three octal digits.
          unsigned v = static_cast<unsigned>(e - L'0');
          for (int k = 0; k < 2 && m_pos < m_text.size() && m_text[m_pos] >= L'0' && m_text[m_pos] <= L'7'; ++k)
            v = v * 8 + static_cast<unsigned>(m_text[m_pos++] - L'0');
          s.push_back(static_cast<wchar_t>(v));
        } else {
          s.push_back(e);  // \\, \" and any other character stand for themselves
        }
    }
  }
  Fail(L"malformed string on input");
}

Value Reader::ReadAtom() {
  const size_t start = m_pos;
  while (m_pos < m_text.size() && !IsDelimiter(m_text[m_pos])) ++m_pos;
  std::wstring token = m_text.substr(start, m_pos - start);
  Value number;
  if (ParseNumber(token, number)) return number;
  std::wstring name = afx::ToUpper(token);
  if (name == L"NIL") return Value();
  return Value(m_machine.Intern(name));
}

bool Reader::Next(Value& out) {
  // What is being read: lists not yet closed and quote marks waiting for
  // their expression.
  struct Open {
    bool quote = false;
    std::vector<Value> items;
    int dot = 0;  // 1: after " . "; 2: the tail is read
    Value tail;
  };
  std::vector<Open> open;
  for (;;) {
    SkipBlank();
    if (m_pos >= m_text.size()) {
      if (open.empty()) return false;
      Fail(L"malformed list on input");
    }
    const wchar_t c = m_text[m_pos];
    Value datum;
    if (c == L'(') {
      ++m_pos;
      open.emplace_back();
      continue;
    }
    if (c == L'\'') {
      ++m_pos;
      Open q;
      q.quote = true;
      open.push_back(std::move(q));
      continue;
    }
    if (c == L')') {
      ++m_pos;
      if (open.empty()) Fail(L"extra right paren on input");
      Open& list = open.back();
      if (list.quote || list.dot == 1) Fail(L"malformed list on input");
      Value made = list.tail;
      for (size_t i = list.items.size(); i-- > 0;) made = MakeCons(std::move(list.items[i]), std::move(made));
      open.pop_back();
      datum = std::move(made);
    } else if (c == L'"') {
      datum = ReadString();
    } else {
      const size_t at = m_pos;
      datum = ReadAtom();
      if (m_pos - at == 1 && m_text[at] == L'.') {
        // A dotted pair's dot: after at least one element, once.
        if (open.empty() || open.back().quote || open.back().items.empty() || open.back().dot != 0)
          Fail(L"malformed list on input");
        open.back().dot = 1;
        continue;
      }
    }
    // A finished expression: taken by the quote marks before it, then by
    // the list it stands in.
    while (!open.empty() && open.back().quote) {
      datum = MakeCons(Value(m_machine.QuoteSym()), MakeCons(std::move(datum), Value()));
      open.pop_back();
    }
    if (open.empty()) {
      out = std::move(datum);
      return true;
    }
    Open& list = open.back();
    if (list.dot == 2) Fail(L"malformed list on input");
    if (list.dot == 1) {
      list.tail = std::move(datum);
      list.dot = 2;
    } else {
      list.items.push_back(std::move(datum));
    }
  }
}

}  // namespace lisp
