// Single-line texts (TEXT, ATTRIB, ATTDEF) and their special codes.
#include <cmath>

#include "linebuilder.h"

namespace textlayout {
namespace {

constexpr char32_t kDiameter = 0x2205;
constexpr char32_t kDegree = 0x00B0;
constexpr char32_t kPlusMinus = 0x00B1;

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

char32_t Lower(char32_t c) { return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c; }

// Walks a single-line text: Emit(ch, underline, overline) for each
// character it shows.
template <typename Char, typename Emit>
void DecodeCodes(std::basic_string_view<Char> text, bool specialCodes, Emit emit) {
  bool underline = false, overline = false;
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    const char32_t c = static_cast<char32_t>(text[i]);
    // A code needs a third character, so the two signs at the end of "100%%" are text.
    if (specialCodes && c == U'%' && i + 2 < n && text[i + 1] == '%') {
      const char32_t code = Lower(static_cast<char32_t>(text[i + 2]));
      char32_t shown = 0;
      switch (code) {
        case U'c': shown = kDiameter; break;
        case U'd': shown = kDegree; break;
        case U'p': shown = kPlusMinus; break;
        case U'%': shown = U'%'; break;
        // The toggles show nothing themselves. Skipping two here and one in the loop passes the
        // whole code, and a line that is not toggled off lasts to the end of the text.
        case U'u': underline = !underline; i += 2; continue;
        case U'o': overline = !overline; i += 2; continue;
        default:
          // Exactly three digits make a character code; "%%12a" is text as written.
          if (i + 4 < n && IsDigit(code) && IsDigit(static_cast<char32_t>(text[i + 3])) &&
              IsDigit(static_cast<char32_t>(text[i + 4]))) {
            // "%%065" gives 0 * 100 + 6 * 10 + 5, which is 65, the letter A.
            int value = (code - U'0') * 100 + (static_cast<char32_t>(text[i + 3]) - U'0') * 10 +
                        (static_cast<char32_t>(text[i + 4]) - U'0');
            // 127 to 129 are the degree, plus-minus and diameter signs of
            // the editor's shape fonts; the rest are character codes.
            shown = value == 127 ? kDegree : value == 128 ? kPlusMinus : value == 129 ? kDiameter
                                                                                      : static_cast<char32_t>(value);
            // Emitted here and not through the common path below, because %%000 gives 0, which
            // there means that no code was found.
            emit(shown, underline, overline);
            i += 4;
            continue;
          }
          break;
      }
      if (shown != 0) {
        emit(shown, underline, overline);
        i += 2;
        continue;
      }
    }
    // After an unknown code only its first sign is emitted, and the loop goes on with the second,
    // so "%%x" comes out unchanged.
    emit(c, underline, overline);
  }
}

// Both string types share this path. One format serves the whole text; while the characters arrive
// only its underline and overline flags change, and the builder gathers runs, decorations, ink and
// pen position.
template <typename Char>
TextLayout Layout(std::basic_string_view<Char> text, const ResolvedFont& font, const TextParams& params) {
  CharFormat format;
  format.font = font;
  // From here on only these checked values are used, so a height or angle that is not finite does
  // not reach the geometry.
  format.height = detail::SafeHeight(params.height);
  format.widthFactor = detail::SafeWidthFactor(params.widthFactor);
  format.obliqueAngle = detail::SafeOblique(params.obliqueAngle);

  detail::LineBuilder line;
  bool any = false;
  DecodeCodes(text, params.specialCodes, [&](char32_t ch, bool underline, bool overline) {
    format.underline = underline;
    format.overline = overline;
    line.AddChar(ch, format, 0);
    any = true;
  });

  TextLayout layout;
  layout.advance = line.pen;
  layout.descent = detail::Descent(format);
  layout.runs = std::move(line.runs);
  layout.decorations = std::move(line.decorations);
  layout.inkBox = line.ink;
  // Without a shown character, as for "%%u" alone, the cell box stays empty instead of collapsing
  // to a line at x 0.
  if (any) {
    layout.cellBox.Add(0, -layout.descent);
    layout.cellBox.Add(layout.advance, format.height);
  }
  return layout;
}

}  // namespace

TextLayout LayoutText(std::wstring_view text, const ResolvedFont& font, const TextParams& params) {
  return Layout(text, font, params);
}

TextLayout LayoutText(std::u32string_view text, const ResolvedFont& font, const TextParams& params) {
  return Layout(text, font, params);
}

std::wstring DecodeTextCodes(std::wstring_view text) {
  std::wstring plain;
  // Enough for the result, since a code of three or five characters shows at most one.
  plain.reserve(text.size());
  DecodeCodes(text, true, [&plain](char32_t ch, bool, bool) { plain.push_back(static_cast<wchar_t>(ch)); });
  return plain;
}

// The inverse of DecodeTextCodes. Text without two percent signs in a row cannot hold a code and
// is returned as it is. Otherwise each sign is tripled: "%%d" becomes six signs and a d, which the
// decoder reads three at a time back to "%%d".
std::wstring EscapeTextCodes(std::wstring_view plain) {
  if (plain.find(L"%%") == std::wstring_view::npos) return std::wstring(plain);
  std::wstring out;
  out.reserve(plain.size() + 8);
  for (wchar_t c : plain) {
    if (c == L'%') {
      out += L"%%%";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Horizontal modes 3, 4 and 5 decide the point alone and ignore the vertical mode. The others
// combine the two, and an unknown mode counts as left or baseline. Middle (4) is half the height
// above the baseline, while vertical mode 2 also takes in the descent, (h - descent) / 2.
Point JustificationPoint(const TextLayout& layout, double height, int horizontalMode, int verticalMode) {
  const double h = detail::SafeHeight(height);
  switch (horizontalMode) {
    case 3:  // aligned
    case 5:  // fit
      return {layout.advance, 0};
    case 4:  // middle
      return {layout.advance / 2, h / 2};
    default:
      break;
  }
  Point p;
  p.x = horizontalMode == 1 ? layout.advance / 2 : horizontalMode == 2 ? layout.advance : 0;
  switch (verticalMode) {
    case 1: p.y = -layout.descent; break;
    case 2: p.y = (h - layout.descent) / 2; break;
    case 3: p.y = h; break;
    default: p.y = 0; break;
  }
  return p;
}

// Works on a copy of the em outline, so the outline handed out for other texts keeps its em
// coordinates.
GlyphPath GlyphOutline(const GlyphRun& run, const PlacedGlyph& glyph) {
  GlyphPath path = GlyphOutlineEm(run.face, glyph.glyph);
  // The width factor scales x only, and the slant is not narrowed by it. With scale 2, width
  // factor 0.5 and tangent 0.5 the em point (1, 1) moves to 2 right of and 2 above the glyph's
  // origin.
  const double a = run.scale * run.widthFactor;
  const double b = run.scale * run.obliqueTan;
  const double d = run.scale;
  for (PathCommand& cmd : path) {
    // How many entries of cmd.p the command uses; the others are left untouched.
    const int points = cmd.op == PathCommand::Op::Close     ? 0
                       : cmd.op == PathCommand::Op::ConicTo ? 2
                       : cmd.op == PathCommand::Op::CubicTo ? 3
                                                            : 1;
    for (int i = 0; i < points; ++i) {
      Point& p = cmd.p[i];
      const double u = p.x, v = p.y;
      p.x = glyph.x + a * u + b * v;
      p.y = glyph.y + d * v;
    }
  }
  return path;
}

}  // namespace textlayout
