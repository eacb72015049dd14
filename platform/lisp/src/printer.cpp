// Printing values as princ and prin1 do. Lists are walked with a list of
// their own, so that nesting of any depth prints.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "afx/crt.h"
#include "machine.h"

namespace lisp {

// The text of "%.6g" is taken apart at the 'e' and put together again: 1000000.0 gives "1e+06", so
// the mantissa "1" becomes "1.0", the digits "06" become "006", and the result is 1.0e+006.
std::wstring FormatReal(double v) {
  // NaN and the infinities leave before the formatting, since their C library spellings have no
  // point and would get ".0" added.
  if (std::isnan(v)) return L"-1.#IND";
  if (std::isinf(v)) return v > 0 ? L"1.#INF" : L"-1.#INF";
  // Six significant digits; always a decimal point; the exponent with
  // three digits, as the editor prints it (1.0e+006).
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  std::string s = buf;
  const size_t e = s.find('e');
  // Without an exponent e is npos, and substr then takes the whole text.
  std::string mantissa = s.substr(0, e);
  std::string exponent = e == std::string::npos ? std::string() : s.substr(e + 1);
  if (mantissa.find('.') == std::string::npos) mantissa += ".0";
  std::wstring out(mantissa.begin(), mantissa.end());
  if (!exponent.empty()) {
    char sign = exponent[0] == '-' ? '-' : '+';
    std::string digits = exponent.substr(exponent[0] == '-' || exponent[0] == '+' ? 1 : 0);
    while (digits.size() < 3) digits.insert(digits.begin(), '0');
    out += L'e';
    out += static_cast<wchar_t>(sign);
    out.append(digits.begin(), digits.end());
  }
  return out;
}

namespace {

std::wstring Hex(const void* p) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%016llx",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(p)));
  return std::wstring(buf, buf + std::strlen(buf));
}

// The cast to unsigned prints a negative value as its two's complement, so -1 gives
// ffffffffffffffff.
std::wstring HexName(std::int64_t v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%llx", static_cast<unsigned long long>(v));
  return std::wstring(buf, buf + std::strlen(buf));
}

// These escapes are the ones Reader::ReadString undoes, so a string printed by prin1 reads back as
// the same text.
void QuoteString(const std::wstring& s, std::wstring& out) {
  out += L'"';
  for (wchar_t c : s) {
    switch (c) {
      case L'"': out += L"\\\""; break;
      case L'\\': out += L"\\\\"; break;
      case L'\n': out += L"\\n"; break;
      case L'\r': out += L"\\r"; break;
      case L'\t': out += L"\\t"; break;
      case L'\x1B': out += L"\\e"; break;
      default:
        if (c < 0x20) {
          wchar_t oct[8];
          // Three digits are written even for small codes. The reader takes at most three, so code
          // 1 followed by the character 2 gives \0012 and the 2 stays apart.
          std::swprintf(oct, 8, L"\\%03o", static_cast<unsigned>(c));
          out += oct;
        } else {
          out += c;
        }
    }
  }
  out += L'"';
}

void PrintAtom(const Value& v, bool prin1, std::wstring& out) {
  switch (v.type()) {
    case Type::Nil: out += L"nil"; return;
    case Type::Int: out += std::to_wstring(v.Int()); return;
    case Type::Real: out += FormatReal(v.Real()); return;
    case Type::Str:
      if (prin1) QuoteString(v.As<Str>()->text, out);
      else out += v.As<Str>()->text;
      return;
    case Type::Sym: out += v.As<Symbol>()->name; return;
    case Type::Subr: out += L"#<SUBR @" + Hex(v.Obj()) + L" " + afx::ToUpper(v.As<Subr>()->def->name) + L">"; return;
    case Type::Usubr: {
      const std::wstring& name = v.As<Usubr>()->name;
      out += L"#<USUBR @" + Hex(v.Obj()) + L" " + (name.empty() ? std::wstring(L"-lambda-") : name) + L">";
      return;
    }
    case Type::Ename: out += L"<Entity name: " + HexName(v.As<Ename>()->name.a) + L">"; return;
    case Type::Pickset: out += L"<Selection set: " + HexName(v.As<Pickset>()->name.a) + L">"; return;
    case Type::File: out += L"#<file \"" + v.As<FileObj>()->path + L"\">"; return;
    case Type::CatchError: out += L"#<%catch-all-apply-error%>"; return;
    // PrintValue opens lists itself and hands over no cons, so nothing is printed here.
    case Type::Cons: return;
  }
}

}  // namespace

// For (1 . 2) the cons writes "(" and leaves two items, the rest 2 and the element 1. The element
// prints "1", then the rest prints " . 2)".
std::wstring PrintValue(const Value& value, bool prin1, size_t limit) {
  std::wstring out;
  // What is left to print: a value, or the rest of a list after an element.
  struct Item {
    // The items point into the cells of the value being printed, so that value must stay alive and
    // unchanged until the loop ends.
    const Value* value;
    bool rest;
  };
  std::vector<Item> todo{{&value, false}};
  while (!todo.empty()) {
    // A limit of 0 means no limit. Otherwise the text is cut to limit characters and the three
    // dots come on top of them.
    if (limit != 0 && out.size() > limit) {
      out.resize(limit);
      out += L"...";
      break;
    }
    Item item = todo.back();
    todo.pop_back();
    const Value& v = *item.value;
    if (item.rest) {
      if (v.IsNil()) {
        out += L')';
      } else if (v.type() == Type::Cons) {
        out += L' ';
        // The list is used from its end, so the cdr goes in first and the car is printed before
        // it.
        todo.push_back({&v.As<Cons>()->cdr, true});
        todo.push_back({&v.As<Cons>()->car, false});
      } else {
        out += L" . ";
        PrintAtom(v, prin1, out);
        out += L')';
      }
      continue;
    }
    if (v.type() == Type::Cons) {
      out += L'(';
      todo.push_back({&v.As<Cons>()->cdr, true});
      todo.push_back({&v.As<Cons>()->car, false});
      continue;
    }
    PrintAtom(v, prin1, out);
  }
  return out;
}

}  // namespace lisp
