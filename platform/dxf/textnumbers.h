// The lines and numbers of the text form of drawing files as the reader
// takes them (its quick way gives the same for what it reads). The binary
// copy the reader's tests and the DXF benchmark make takes them by the same
// rules, so that a copy holds what reading the text gives. Internal to the
// library and its tests.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace qor::dxf {

// A code or value line without the spaces and tabs around it and the '\r'
// of a line that ends in "\r\n".
inline std::string_view trimmedLine(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// A number line without its spaces and a "+" before the number (which
// std::from_chars does not take); false for an empty one, and for a second
// sign after the "+" ("+-1" is no number).
inline bool withoutPlusSign(std::string_view& s) {
  s = trimmedLine(s);
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) return false;
  }
  return !s.empty();
}

// A real without spaces or "+"; "nan" and "inf" are spellings the parser
// knows, but no coordinate.
inline bool parseBareReal(std::string_view s, double& v) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && p == s.data() + s.size() && std::isfinite(v);
}

// A real, a "+" allowed before it.
inline bool parseReal(std::string_view s, double& v) { return withoutPlusSign(s) && parseBareReal(s, v); }

// An integer, a "+" allowed before it. Some writers put integers as reals
// ("1.0"): the range first, a real an integer cannot hold has no
// conversion.
inline bool parseInteger(std::string_view s, std::int64_t& v) {
  if (!withoutPlusSign(s)) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec == std::errc() && p == s.data() + s.size()) return true;
  double d = 0;
  if (parseBareReal(s, d) && std::fabs(d) < 9e18 && d == std::trunc(d)) {
    v = static_cast<std::int64_t>(d);
    return true;
  }
  return false;
}

}  // namespace qor::dxf
