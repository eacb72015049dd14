/*
 * Reads formatted contents into a flat list of tokens, with a table of formats and one of stacks
 * that the tokens refer to by index. Parser goes through the text once: Step records where each
 * token was written, Read handles plain characters, groups and percent signs, and Code handles
 * backslash codes. Format codes emit nothing; they change the current format through Change, and
 * later tokens pick it up. A malformed code is not an error: its backslash becomes an ordinary
 * character and reading goes on right after it. PlainText turns the tokens back into unformatted
 * text.
 */
#include "mtext_parser.h"

#include <iconv.h>

#include <charconv>
#include <cmath>
#include <optional>

#include "linebuilder.h"

namespace textlayout::detail {
namespace {

// A code's value ends at the first ';' within this many characters;
// anything longer is no code but text (and no input can make the parser
// scan the rest of the contents once per backslash).
constexpr size_t kMaxCodeLength = 256;

constexpr double kDegreesToRadians = 3.14159265358979323846 / 180.0;

int HexDigit(char32_t c) {
  if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
  if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a' + 10);
  if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A' + 10);
  return -1;
}

// Four hexadecimal digits at s[pos]; -1 when they are not there.
long Hex4(std::u32string_view s, size_t pos) {
  if (pos + 4 > s.size()) return -1;
  long value = 0;
  for (size_t k = 0; k < 4; ++k) {
    int d = HexDigit(s[pos + k]);
    if (d < 0) return -1;
    value = value * 16 + d;
  }
  return value;
}

// ASCII text of a code value ("" when it holds anything else).
std::string Ascii(std::u32string_view value) {
  std::string out;
  for (char32_t c : value) {
    // A single character outside the range voids the whole value, so "1２" is rejected rather than
    // read as 1.
    if (c == 0 || c > 0x7E) return {};
    out.push_back(static_cast<char>(c));
  }
  return out;
}

// A number, with an optional trailing "x" (relative) when allowed.
struct Number {
  double value = 0;
  bool relative = false;
};

// Accepts a value only if all of it is a number: "2.5" and, where allowed, "0.7x" pass, while
// "12mm" does not.
std::optional<Number> ParseNumber(std::u32string_view value, bool allowRelative) {
  std::string text = Ascii(value);
  Number n;
  if (allowRelative && !text.empty() && (text.back() == 'x' || text.back() == 'X')) {
    n.relative = true;
    text.pop_back();
  }
  if (text.empty()) return std::nullopt;
  const char* begin = text.data();
  // std::from_chars does not accept a leading plus sign.
  if (*begin == '+') ++begin;
  auto [end, ec] = std::from_chars(begin, text.data() + text.size(), n.value);
  // The finite test is needed because std::from_chars also reads "inf" and "nan".
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(n.value)) return std::nullopt;
  return n;
}

// Unlike ParseNumber it does not skip a leading plus sign, so "+3" is no integer here.
std::optional<long> ParseInteger(std::u32string_view value) {
  std::string text = Ascii(value);
  long v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

// One character of a multibyte code page (\M+nXXXX): 1 Japanese (932),
// 2 traditional Chinese (950), 3 Korean Wansung (949), 4 Korean Johab
// (1361), 5 simplified Chinese (936).
char32_t DecodeMultibyte(int page, long code) {
  static const char* const kCharsets[] = {"CP932", "CP950", "CP949", "JOHAB", "CP936"};
  if (page < 1 || page > 5) return 0;
  char bytes[2];
  size_t length = 0;
  // A code below 0x100 is a single-byte character and is passed on without a leading zero byte.
  if (code >> 8) bytes[length++] = static_cast<char>(code >> 8);
  bytes[length++] = static_cast<char>(code & 0xFF);
  iconv_t cd = iconv_open("UTF-32LE", kCharsets[page - 1]);
  // A character set unknown to iconv gives 0, which makes the caller leave the code as text.
  if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
  char out[8] = {};
  char* in = bytes;
  char* outp = out;
  size_t inLeft = length, outLeft = sizeof out;
  size_t done = iconv(cd, &in, &inLeft, &outp, &outLeft);
  iconv_close(cd);
  // Success means all input was used and exactly one character came out: 4 of the 8 output bytes
  // filled. Two characters or an incomplete one give 0.
  if (done == static_cast<size_t>(-1) || inLeft != 0 || outLeft != 4) return 0;
  const auto* u = reinterpret_cast<unsigned char*>(out);
  return static_cast<char32_t>(u[0] | u[1] << 8 | u[2] << 16 | static_cast<uint32_t>(u[3]) << 24);
}

// Holds the read position, the result and the format state. The contents are only viewed, so they
// must stay alive during Run, and since Run moves the result out, a parser serves for one run.
class Parser {
 public:
  Parser(std::u32string_view s, const CharFormat& base) : s_(s) {
    MTextFormat first;
    first.chars = base;
    out_.formats.push_back(first);
  }

  ParsedMText Run() {
    while (i_ < s_.size()) Step();
    // Gives a final paragraph without characters a format to take its height from.
    out_.endFormat = current_;
    return std::move(out_);
  }

 private:
  // One token (or none: a group brace, a format code) and where it is
  // written.
  void Step() {
    const size_t start = i_;
    const size_t before = out_.tokens.size();
    Read();
    // Read has already moved i_ past everything it used, so the span covers the whole spelling:
    // \U+00B0 gives one token of length 7.
    for (size_t k = before; k < out_.tokens.size(); ++k) {
      out_.tokens[k].from = static_cast<uint32_t>(start);
      out_.tokens[k].length = static_cast<uint32_t>(i_ - start);
    }
  }

  void Read() {
    const char32_t c = s_[i_];
    if (c == U'\\') {
      // Code leaves i_ in place when it fails, so only the backslash is consumed and the
      // characters after it are read normally.
      if (!Code()) Emit(MTextToken::Kind::Char, s_[i_++]);
      return;
    }
    if (c == U'{') {
      // Saving the index is enough, because a format in use before the brace is not changed
      // afterwards.
      groups_.push_back(current_);
      // Without this, a change inside the group could overwrite the very format that was just
      // saved, and the closing brace would restore the changed one.
      fresh_ = false;
      ++i_;
      return;
    }
    // A closing brace without an open group falls through and is shown as text.
    if (c == U'}' && !groups_.empty()) {
      current_ = groups_.back();
      groups_.pop_back();
      fresh_ = false;
      ++i_;
      return;
    }
    if (c == U'%' && i_ + 2 < s_.size() && s_[i_ + 1] == U'%') {
      char32_t shown = 0;
      switch (s_[i_ + 2]) {
        case U'c': case U'C': shown = 0x2205; break;
        case U'd': case U'D': shown = 0x00B0; break;
        case U'p': case U'P': shown = 0x00B1; break;
        default: break;
      }
      if (shown) {
        Emit(MTextToken::Kind::Char, shown);
        i_ += 3;
        return;
      }
    }
    if (c == U'\t') {
      Emit(MTextToken::Kind::Tab, c);
    } else if (c == U'\n') {
      Emit(MTextToken::Kind::Paragraph, c);
    } else if (c == U'\r') {
      // In a "\r\n" pair the '\r' emits nothing and the '\n' makes the one paragraph mark; a lone
      // '\r' counts as a mark itself.
      if (i_ + 1 >= s_.size() || s_[i_ + 1] != U'\n') Emit(MTextToken::Kind::Paragraph, c);
    } else {
      Emit(MTextToken::Kind::Char, c);
    }
    ++i_;
  }

  // The token keeps the index of the current format. Clearing fresh_ protects that format: the
  // next change must make a copy, or it would alter text already read.
  void Emit(MTextToken::Kind kind, char32_t ch, uint32_t stack = 0) {
    out_.tokens.push_back({kind, ch, current_, stack});
    fresh_ = false;
  }

  // The format to change: a copy of the current one, unless the current one
  // was made since the last character and group.
  MTextFormat& Change() {
    // Several codes in a row share one copy: "\L\H2;a" adds a single format, not two. The returned
    // reference is only good until the next call, which may grow the vector.
    if (!fresh_) {
      out_.formats.push_back(out_.formats[current_]);
      current_ = static_cast<uint32_t>(out_.formats.size() - 1);
      fresh_ = true;
    }
    return out_.formats[current_];
  }

  // The value of a code from s_[from] to the next ';' (within reach).
  std::optional<std::u32string_view> Value(size_t from) {
    // The limit counts the ';' too, so a value has at most 255 characters.
    const size_t end = std::min(s_.size(), from + kMaxCodeLength);
    for (size_t k = from; k < end; ++k) {
      if (s_[k] == U';') return s_.substr(from, k - from);
    }
    return std::nullopt;
  }

  // A code at s_[i_] == '\'; false leaves it to be read as text.
  bool Code() {
    if (i_ + 1 >= s_.size()) return false;
    const char32_t code = s_[i_ + 1];
    switch (code) {
      case U'P': case U'N': case U'X':
        Emit(MTextToken::Kind::Paragraph, code);
        i_ += 2;
        return true;
      case U'~':
        Emit(MTextToken::Kind::Char, 0x00A0);
        i_ += 2;
        return true;
      case U'\\': case U'{': case U'}':
        Emit(MTextToken::Kind::Char, code);
        i_ += 2;
        return true;
      // Upper case turns the line on and lower case turns it off; these codes take no ';'.
      case U'L': case U'l': Change().chars.underline = code == U'L'; i_ += 2; return true;
      case U'O': case U'o': Change().chars.overline = code == U'O'; i_ += 2; return true;
      case U'K': case U'k': Change().chars.strikeThrough = code == U'K'; i_ += 2; return true;
      case U'U': return Unicode();
      case U'M': return Multibyte();
      case U'S': return Stack();
      default: break;
    }
    // All remaining codes need a value. One without a ';' in reach, or one that ValueCode refuses,
    // stays as text.
    auto value = Value(i_ + 2);
    if (!value) return false;
    if (!ValueCode(code, *value)) return false;
    // Skips the backslash, the letter, the value and the ';': for "\H2.5;" that is 2 + 3 + 1 = 6.
    i_ += 2 + value->size() + 1;
    return true;
  }

  // Each case checks its value before calling Change, so a refused code leaves no unused format
  // behind.
  bool ValueCode(char32_t code, std::u32string_view value) {
    switch (code) {
      case U'f':
      case U'F': {
        // Only the part before the first '|' is used, and a comma in it separates the name of the
        // big font.
        std::u32string_view name = value.substr(0, value.find(U'|'));
        if (name.empty()) return false;
        FontSpec fontSpec;
        std::u32string_view big;
        if (size_t comma = name.find(U','); comma != std::u32string_view::npos) {
          big = name.substr(comma + 1);
          name = name.substr(0, comma);
        }
        std::wstring wname(name.begin(), name.end());
        std::wstring lower = wname;
        for (wchar_t& ch : lower) ch = (ch >= L'A' && ch <= L'Z') ? ch - L'A' + L'a' : ch;
        // \F always names a file; \f does so only when the name ends in .shx in any case, and
        // otherwise names a typeface.
        const bool fileName = code == U'F' || (lower.size() > 4 && lower.ends_with(L".shx"));
        (fileName ? fontSpec.fileName : fontSpec.typeface) = wname;
        fontSpec.bigFontFileName.assign(big.begin(), big.end());
        MTextFormat& f = Change();
        // Has to come before the next line, which moves fontSpec away.
        f.chars.font = ResolveFont(fontSpec);
        f.chars.fontOverride = std::move(fontSpec);
        return true;
      }
      case U'H':
      case U'W':
      case U'T': {
        auto n = ParseNumber(value, true);
        if (!n || n->value <= 0) return false;
        MTextFormat& f = Change();
        double& target = code == U'H' ? f.chars.height : code == U'W' ? f.chars.widthFactor : f.chars.tracking;
        // A trailing x multiplies the current value: at a height of 2, "\H0.7x;" gives 1.4 and
        // "\H0.7;" gives 0.7.
        target = n->relative ? target * n->value : n->value;
        // Relative codes can be repeated, so the limit is applied after each one to keep the
        // product from growing on.
        target = code == U'H' ? SafeHeight(target) : SafeWidthFactor(target);
        return true;
      }
      case U'Q': {
        auto n = ParseNumber(value, false);
        if (!n) return false;
        Change().chars.obliqueAngle = SafeOblique(n->value * kDegreesToRadians);
        return true;
      }
      case U'A': {
        auto n = ParseInteger(value);
        if (!n || *n < 0 || *n > 2) return false;
        Change().lineAlign = static_cast<int>(*n);
        return true;
      }
      case U'C': {
        auto n = ParseInteger(value);
        if (!n || *n < 0 || *n > 256) return false;
        Change().chars.colour = {TextColour::Kind::Index, static_cast<uint32_t>(*n)};
        return true;
      }
      case U'c': {
        auto n = ParseInteger(value);
        if (!n || *n < 0) return false;
        // Written blue, green, red from the high byte down.
        const uint32_t bgr = static_cast<uint32_t>(*n) & 0xFFFFFF;
        // Swaps the outer bytes and keeps green in place: 0xFF8040 becomes 0x4080FF, and the
        // decimal value 255 becomes pure red, 0xFF0000.
        const uint32_t rgb = (bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16);
        Change().chars.colour = {TextColour::Kind::Rgb, rgb};
        return true;
      }
      case U'p':
        // Paragraph indents, tabs and alignment: the lines are placed by the
        // attachment point alone.
        return true;
      default:
        return false;
    }
  }

  bool Unicode() {
    // \U+XXXX, a surrogate pair written as two of them.
    if (i_ + 2 >= s_.size() || s_[i_ + 2] != U'+') return false;
    // Hex4 checks the length itself, so a code cut off by the end of the contents stays as text.
    long value = Hex4(s_, i_ + 3);
    if (value < 0) return false;
    size_t length = 7;
    if (value >= 0xD800 && value <= 0xDBFF && i_ + 14 <= s_.size() && s_.substr(i_ + 7, 3) == U"\\U+") {
      long low = Hex4(s_, i_ + 10);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // Each half carries 10 bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. Both
        // codes, 14 characters, become one token.
        value = 0x10000 + ((value - 0xD800) << 10) + (low - 0xDC00);
        length = 14;
      }
    }
    // Half a pair on its own is no character, so the replacement character stands in for it.
    if (value >= 0xD800 && value <= 0xDFFF) value = 0xFFFD;
    Emit(MTextToken::Kind::Char, static_cast<char32_t>(value));
    i_ += length;
    return true;
  }

  bool Multibyte() {
    // \M+nXXXX
    if (i_ + 8 > s_.size() || s_[i_ + 2] != U'+') return false;
    const int page = HexDigit(s_[i_ + 3]);
    const long code = Hex4(s_, i_ + 4);
    if (page < 0 || code < 0) return false;
    const char32_t ch = DecodeMultibyte(page, code);
    // Covers a page outside 1 to 5, bytes that do not convert and the code 0000; the code then
    // stays as text.
    if (ch == 0) return false;
    Emit(MTextToken::Kind::Char, ch);
    i_ += 8;
    return true;
  }

  // Returns false without a separator or without a ';' in reach; i_, the tokens and the stack
  // table are then unchanged.
  bool Stack() {
    // \Stop^bottom; \Stop/bottom; \Stop#bottom; a backslash takes the next
    // character as it is.
    MTextStack stack;
    bool separated = false;
    const size_t end = std::min(s_.size(), i_ + 2 + kMaxCodeLength);
    for (size_t k = i_ + 2; k < end; ++k) {
      char32_t c = s_[k];
      if (c == U';') {
        if (!separated) return false;
        out_.stacks.push_back(std::move(stack));
        // The stack was stored just before, so its index is the last one in the table.
        Emit(MTextToken::Kind::Stack, 0, static_cast<uint32_t>(out_.stacks.size() - 1));
        i_ = k + 1;
        return true;
      }
      if (c == U'\\' && k + 1 < end) {
        // Handled before the separators, so an escaped one is plain text: "\S1\/2/3;" has the top
        // "1/2" and the bottom "3". An escaped ';' does not end the stack either.
        c = s_[++k];
      } else if (!separated && (c == U'^' || c == U'/' || c == U'#')) {
        // Only the first separator divides; later ones belong to the bottom, so "\S1/2/3;" has the
        // bottom "2/3".
        separated = true;
        stack.separator = c;
        continue;
      }
      (separated ? stack.bottom : stack.top).push_back(c);
    }
    return false;
  }

  std::u32string_view s_;
  size_t i_ = 0;
  ParsedMText out_;
  uint32_t current_ = 0;
  bool fresh_ = false;
  std::vector<uint32_t> groups_;
};

}  // namespace

ParsedMText ParseMText(std::u32string_view contents, const CharFormat& base) {
  return Parser(contents, base).Run();
}

// Formats are ignored and a stack is written on one line with its separator, so a fraction reads
// "1/2". Paragraph marks become the given separator, which may be empty or longer than one
// character.
std::u32string PlainText(const ParsedMText& parsed, std::u32string_view paragraphSeparator) {
  std::u32string out;
  out.reserve(parsed.tokens.size());
  for (const MTextToken& t : parsed.tokens) {
    switch (t.kind) {
      case MTextToken::Kind::Char: out.push_back(t.ch); break;
      case MTextToken::Kind::Tab: out.push_back(U'\t'); break;
      case MTextToken::Kind::Paragraph: out += paragraphSeparator; break;
      case MTextToken::Kind::Stack: {
        const MTextStack& s = parsed.stacks[t.stack];
        out += s.top;
        out.push_back(s.separator);
        out += s.bottom;
        break;
      }
    }
  }
  return out;
}

}  // namespace textlayout::detail
