/*
 * Reads JSON text into a tree of Value objects and writes strings and numbers as JSON. Parse
 * resets the output and runs a recursive-descent Parser whose steps share one position, m_pos; the
 * first failure records a message and unwinds through false returns. The Append functions add to
 * the end of the caller's string and leave commas and brackets to the caller. Malformed UTF-8
 * fails a parse, but is replaced by U+FFFD when writing.
 */
#include "json.h"

#include <charconv>
#include <cmath>

#include "afx/encoding.h"
#include "afx/hex.h"

namespace com::json {

// Searches in text order, so the first of several members with the same name wins. Anything but an
// object gives nullptr.
const Value* Value::Find(std::string_view key) const {
  if (type != Object) return nullptr;
  for (const auto& m : members)
    if (m.first == key) return &m.second;
  return nullptr;
}

namespace {

// Surrogates are excluded: they are halves of a UTF-16 pair and have no UTF-8 form of their own.
bool IsScalarValue(char32_t c) { return c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF); }

void AppendEscapedCodePoint(std::string* out, char32_t c) {
  switch (c) {
    case '"': *out += "\\\""; return;
    case '\\': *out += "\\\\"; return;
    case '\n': *out += "\\n"; return;
    case '\r': *out += "\\r"; return;
    case '\t': *out += "\\t"; return;
    default: break;
  }
  // JSON requires escapes for control characters. U+2028 and U+2029 are legal in JSON, but older
  // JavaScript treats them as line ends.
  if (c < 0x20 || c == 0x2028 || c == 0x2029) {
    char buf[8];
    static const char* hex = "0123456789abcdef";
    buf[0] = '\\';
    buf[1] = 'u';
    for (int k = 0; k < 4; ++k) buf[2 + k] = hex[(c >> (12 - 4 * k)) & 0xF];
    out->append(buf, 6);
    return;
  }
  afx::AppendUtf8(*out, c);
}

class Parser {
 public:
  Parser(std::string_view text, int maxDepth) : m_s(text), m_maxDepth(maxDepth) {}

  bool Run(Value* out, std::string* why) {
    SkipSpace();
    if (!ParseValue(out, 0)) {
      if (why) *why = m_error + " at byte " + std::to_string(m_pos);
      return false;
    }
    SkipSpace();
    // Only one value is allowed: "1 2" fails at byte 2.
    if (m_pos != m_s.size()) {
      if (why) *why = "text after the value at byte " + std::to_string(m_pos);
      return false;
    }
    return true;
  }

 private:
  bool Fail(const char* what) {
    m_error = what;
    return false;
  }
  void SkipSpace() {
    while (m_pos < m_s.size() && (m_s[m_pos] == ' ' || m_s[m_pos] == '\t' || m_s[m_pos] == '\r' || m_s[m_pos] == '\n'))
      ++m_pos;
  }
  bool Literal(std::string_view word) {
    if (m_s.substr(m_pos, word.size()) != word) return Fail("bad literal");
    m_pos += word.size();
    return true;
  }

  bool ParseValue(Value* v, int depth) {
    // The outermost value has depth 0, so a limit of 1 accepts [[]] but not [[1]]. The limit also
    // bounds the recursion and with it the stack.
    if (depth > m_maxDepth) return Fail("nested too deeply");
    if (m_pos >= m_s.size()) return Fail("unexpected end");
    const char c = m_s[m_pos];
    switch (c) {
      case '{': return ParseObject(v, depth);
      case '[': return ParseArray(v, depth);
      case '"': v->type = Value::String; return ParseString(&v->s);
      case 't': v->type = Value::Bool; v->b = true; return Literal("true");
      case 'f': v->type = Value::Bool; v->b = false; return Literal("false");
      case 'n': v->type = Value::Null; return Literal("null");
      default: return ParseNumber(v);
    }
  }

  // Collects every character that can occur in a number and leaves the checking to from_chars,
  // which must use up the whole run: "1-2" is collected as one piece and then refused.
  bool ParseNumber(Value* v) {
    const size_t start = m_pos;
    if (m_pos < m_s.size() && m_s[m_pos] == '-') ++m_pos;
    bool real = false;
    while (m_pos < m_s.size()) {
      const char c = m_s[m_pos];
      if (c >= '0' && c <= '9') {
        ++m_pos;
      } else if (c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-') {
        real = true;
        ++m_pos;
      } else {
        break;
      }
    }
    const char* b = m_s.data() + start;
    const char* e = m_s.data() + m_pos;
    if (b == e || (e - b == 1 && *b == '-')) return Fail("bad value");
    if (!real) {
      auto r = std::from_chars(b, e, v->i);
      if (r.ec == std::errc() && r.ptr == e) {
        v->type = Value::Int;
        return true;
      }
    }
    // Also reached by integers too large for 64 bits: 9223372036854775808 becomes a Real. A value
    // beyond the range of double, such as 1e999, fails.
    auto r = std::from_chars(b, e, v->r, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != e) return Fail("bad number");
    v->type = Value::Real;
    return true;
  }

  // Moves m_pos only when all four digits are valid.
  bool ParseHex4(char32_t* out) {
    if (m_pos + 4 > m_s.size()) return Fail("bad escape");
    char32_t c = 0;
    for (int k = 0; k < 4; ++k) {
      const int h = afx::HexValue(m_s[m_pos + k]);
      if (h < 0) return Fail("bad escape");
      c = (c << 4) | static_cast<char32_t>(h);
    }
    m_pos += 4;
    *out = c;
    return true;
  }

  bool ParseString(std::string* out) {
    ++m_pos;  // opening quote
    out->clear();
    while (true) {
      if (m_pos >= m_s.size()) return Fail("unterminated string");
      const char c = m_s[m_pos];
      if (c == '"') {
        ++m_pos;
        return true;
      }
      if (static_cast<unsigned char>(c) < 0x20) return Fail("control character in string");
      if (c == '\\') {
        if (++m_pos >= m_s.size()) return Fail("bad escape");
        const char e = m_s[m_pos++];
        switch (e) {
          case '"': out->push_back('"'); break;
          case '\\': out->push_back('\\'); break;
          case '/': out->push_back('/'); break;
          case 'b': out->push_back('\b'); break;
          case 'f': out->push_back('\f'); break;
          case 'n': out->push_back('\n'); break;
          case 'r': out->push_back('\r'); break;
          case 't': out->push_back('\t'); break;
          case 'u': {
            char32_t cp = 0;
            if (!ParseHex4(&cp)) return false;
            if (cp >= 0xD800 && cp <= 0xDBFF && m_s.substr(m_pos, 2) == "\\u") {
              // If the second escape is not a low surrogate, reading goes back to it so that it is
              // decoded by itself; the lone first half becomes U+FFFD.
              const size_t save = m_pos;
              m_pos += 2;
              char32_t lo = 0;
              if (!ParseHex4(&lo)) return false;
              if (lo >= 0xDC00 && lo <= 0xDFFF)
                cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
              else
                m_pos = save;
            }
            afx::AppendUtf8(*out, IsScalarValue(cp) ? cp : 0xFFFD);
            break;
          }
          default: return Fail("bad escape");
        }
        continue;
      }
      const size_t start = m_pos;
      char32_t cp = 0;
      if (!afx::NextUtf8(m_s, m_pos, cp)) return Fail("bad UTF-8");
      // NextUtf8 has checked the sequence and moved m_pos past it, so the source bytes can be
      // copied unchanged.
      out->append(m_s.data() + start, m_pos - start);
    }
  }

  // The items of an array or an object, each read by parseItem, up to the
  // closing bracket.
  template <typename ParseItem>
  bool ParseItems(char close, const char* unterminated, const char* expected, ParseItem parseItem) {
    ++m_pos;
    SkipSpace();
    // An empty container is accepted only here. After a comma an item must follow, so "[1,]"
    // fails.
    if (m_pos < m_s.size() && m_s[m_pos] == close) {
      ++m_pos;
      return true;
    }
    while (true) {
      SkipSpace();
      if (!parseItem()) return false;
      SkipSpace();
      if (m_pos >= m_s.size()) return Fail(unterminated);
      if (m_s[m_pos] == ',') {
        ++m_pos;
        continue;
      }
      if (m_s[m_pos] == close) {
        ++m_pos;
        return true;
      }
      return Fail(expected);
    }
  }

  bool ParseArray(Value* v, int depth) {
    v->type = Value::Array;
    return ParseItems(']', "unterminated array", "expected , or ]", [&] {
      // The item is read in place. Nested values grow their own lists, so the pointer to back()
      // stays valid during the recursion.
      v->items.emplace_back();
      return ParseValue(&v->items.back(), depth + 1);
    });
  }

  bool ParseObject(Value* v, int depth) {
    v->type = Value::Object;
    return ParseItems('}', "unterminated object", "expected , or }", [&] {
      if (m_pos >= m_s.size() || m_s[m_pos] != '"') return Fail("expected a member name");
      // Repeated names are not merged; each becomes a member of its own.
      v->members.emplace_back();
      if (!ParseString(&v->members.back().first)) return false;
      SkipSpace();
      if (m_pos >= m_s.size() || m_s[m_pos] != ':') return Fail("expected :");
      ++m_pos;
      SkipSpace();
      return ParseValue(&v->members.back().second, depth + 1);
    });
  }

  std::string_view m_s;
  size_t m_pos = 0;
  int m_maxDepth;
  std::string m_error;
};

}  // namespace

// After a failure *out may hold the part read so far, so callers must check the result first. why
// may be null.
bool Parse(std::string_view text, Value* out, std::string* why, int maxDepth) {
  *out = Value();
  return Parser(text, maxDepth).Run(out, why);
}

void AppendString(std::string* out, std::string_view utf8) {
  out->push_back('"');
  size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t c = 0;
    if (!afx::NextUtf8(utf8, pos, c)) {
      c = 0xFFFD;
      // Stepping on after a bad byte guarantees that the loop ends.
      ++pos;
    }
    AppendEscapedCodePoint(out, c);
  }
  out->push_back('"');
}

// Takes each wchar_t as a whole code point, so a surrogate unit is written as U+FFFD and pairs are
// not joined.
void AppendString(std::string* out, const wchar_t* text, size_t length) {
  out->push_back('"');
  for (size_t k = 0; k < length; ++k) {
    const char32_t c = static_cast<char32_t>(text[k]);
    AppendEscapedCodePoint(out, IsScalarValue(c) ? c : 0xFFFD);
  }
  out->push_back('"');
}

void AppendReal(std::string* out, double value) {
  // JSON has no form for infinity or NaN, so they are written as null and do not come back as
  // numbers.
  if (!std::isfinite(value)) {
    *out += "null";
    return;
  }
  char buf[32];
  // Writes the shortest digits that read back as the same double, which fit well within 32
  // characters.
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  out->append(buf, r.ptr);
  // Keep a real a real on the way back (1.0 would read as the integer 1).
  bool hasMark = false;
  for (const char* p = buf; p != r.ptr; ++p)
    if (*p == '.' || *p == 'e' || *p == 'E' || *p == 'n' || *p == 'i') hasMark = true;
  if (!hasMark) *out += ".0";
}

void AppendInt(std::string* out, std::int64_t value) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  out->append(buf, r.ptr);
}

std::wstring Widen(std::string_view utf8) {
  std::wstring w;
  // One wide character is made per code point, and a code point takes at least one byte, so the
  // byte count is enough room.
  w.reserve(utf8.size());
  size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t c = 0;
    if (!afx::NextUtf8(utf8, pos, c)) {
      c = 0xFFFD;
      ++pos;
    }
    w.push_back(static_cast<wchar_t>(c));
  }
  return w;
}

}  // namespace com::json
