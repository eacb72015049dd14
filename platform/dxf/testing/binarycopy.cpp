#include "binarycopy.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>

#include "../textnumbers.h"
#include "afx/hex.h"
#include "dxffiler.h"

namespace qor::dxf {
namespace {

constexpr std::string_view kBinarySentinel("AutoCAD Binary DXF\r\n\x1a\0", 22);
static_assert(std::endian::native == std::endian::little, "binary drawings hold their numbers little-endian");

template <class T>
void put(std::string& out, T v) {
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// An integer of the binary form's type T, when v fits it.
template <class T>
bool putInteger(std::string& out, std::int64_t v) {
  if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) return false;
  put(out, static_cast<T>(v));
  return true;
}

std::string quoted(std::string_view s) {
  constexpr size_t kShown = 40;
  return "\"" + std::string(s.substr(0, kShown)) + (s.size() > kShown ? "…" : "") + "\"";
}

}  // namespace

bool binaryCopy(std::string_view ascii, std::string& binary, std::string& why, std::vector<size_t>* groupStarts,
                CodeBytes codes) {
  binary.assign(kBinarySentinel);
  if (ascii.starts_with("\xEF\xBB\xBF")) ascii.remove_prefix(3);  // a byte-order mark
  size_t at = 0;
  unsigned line = 0;
  auto nextLine = [&](std::string_view& l) {
    if (at >= ascii.size()) return false;
    size_t end = ascii.find('\n', at);
    if (end == std::string_view::npos) end = ascii.size();
    l = ascii.substr(at, end - at);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    at = end + 1;
    ++line;
    return true;
  };
  auto fail = [&](unsigned where, const std::string& what) {
    why = "line " + std::to_string(where) + ": " + what;
    return false;
  };
  std::string_view codeLine, value;
  while (nextLine(codeLine)) {
    const unsigned codeAt = line;
    std::int64_t code = -1;
    const std::string_view c = trimmedLine(codeLine);
    const auto [end, ec] = std::from_chars(c.data(), c.data() + c.size(), code);
    if (c.empty() || ec != std::errc() || end != c.data() + c.size() || code < 0 || code > kLastGroupCode)
      return fail(codeAt, quoted(c) + " is not a group code");
    if (!nextLine(value)) return fail(codeAt, "group code " + std::to_string(code) + " has no value");
    if (groupStarts) groupStarts->push_back(binary.size());
    constexpr int kTwoBytesFollow = 255;
    if (codes == CodeBytes::OneAsR12 && code < kTwoBytesFollow) {
      put(binary, static_cast<std::uint8_t>(code));
    } else {
      if (codes == CodeBytes::OneAsR12) put(binary, static_cast<std::uint8_t>(kTwoBytesFollow));
      put(binary, static_cast<std::int16_t>(code));
    }
    const Kind kind = kKindOfCode[static_cast<size_t>(code)];
    std::int64_t i = 0;
    double d = 0;
    bool ok = true;
    switch (kind) {
      case Kind::String:
      case Kind::Handle:
        if (value.find('\0') != std::string_view::npos)
          return fail(line, "a text with a zero byte, which ends texts in the binary form");
        binary.append(value);
        binary += '\0';
        break;
      case Kind::Double:
        ok = parseReal(value, d);
        if (ok) put(binary, d);
        break;
      case Kind::Int16: ok = parseInteger(value, i) && putInteger<std::int16_t>(binary, i); break;
      case Kind::Int32: ok = parseInteger(value, i) && putInteger<std::int32_t>(binary, i); break;
      case Kind::Int64: ok = parseInteger(value, i) && putInteger<std::int64_t>(binary, i); break;
      case Kind::Bool: ok = parseInteger(value, i) && putInteger<std::uint8_t>(binary, i); break;
      case Kind::Binary: {
        const std::string_view hex = trimmedLine(value);
        constexpr size_t kLongestChunk = 255;  // its length is one byte
        if (hex.size() % 2 != 0 || hex.size() / 2 > kLongestChunk)
          return fail(line, "a binary chunk of " + std::to_string(hex.size()) +
                                " hex digits (an even number, at most 510, makes one)");
        put(binary, static_cast<std::uint8_t>(hex.size() / 2));
        for (size_t k = 0; k < hex.size(); k += 2) {
          const int high = afx::HexValue(hex[k]), low = afx::HexValue(hex[k + 1]);
          if (high < 0 || low < 0) return fail(line, quoted(hex) + " is not hex");
          binary += static_cast<char>(high * 16 + low);
        }
        break;
      }
    }
    if (!ok)
      return fail(line, quoted(value) + " is not a number that group code " + std::to_string(code) +
                            " holds in the binary form");
    if (code == 0 && value == "EOF") break;
  }
  return true;
}

bool writeBinaryCopy(const std::string& asciiPath, const std::string& binaryPath, std::string& why) {
  std::ifstream in(asciiPath, std::ios::binary);
  std::ostringstream text;
  if (!(in && text << in.rdbuf())) {
    why = "cannot read " + asciiPath;
    return false;
  }
  std::string binary;
  if (!binaryCopy(text.view(), binary, why)) {
    why = asciiPath + ": " + why;
    return false;
  }
  std::ofstream out(binaryPath, std::ios::binary | std::ios::trunc);
  if (!(out.write(binary.data(), static_cast<std::streamsize>(binary.size())) && out.flush())) {
    why = "cannot write " + binaryPath;
    return false;
  }
  return true;
}

}  // namespace qor::dxf
