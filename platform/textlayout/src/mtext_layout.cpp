// Multiline texts: paragraphs, word wrapping, stacks and the attachment
// point.
#include <algorithm>
#include <cmath>

#include "linebuilder.h"
#include "mtext_parser.h"

namespace textlayout {
namespace {

using detail::MTextFormat;
using detail::MTextStack;
using detail::MTextToken;
using detail::ParsedMText;

// Measured and drawn like other characters, but CanBreakBefore refuses a break on either side of
// it.
constexpr char32_t kNoBreakSpace = 0x00A0;
constexpr double kLinePitch = 5.0 / 3.0;  // baseline to baseline, in heights
constexpr double kTabStop = 4.0;          // in heights of the text
// Stacks: the parts at 70% of the height, above and below the middle.
constexpr double kStackScale = 0.7;
constexpr double kStackTopBaseline = 0.55;
constexpr double kStackBottomBaseline = -0.35;
constexpr double kStackBar = 0.45;
constexpr double kDiagonalTopBaseline = 0.3;

// Punctuation that never starts a line, and that never ends one.
bool NoBreakBefore(char32_t c) {
  static constexpr std::u32string_view kClosing = U"，。、；：？！）》」』】〕〉〗”’…·・ー々〜,.;:?!)]}%";
  return kClosing.find(c) != std::u32string_view::npos;
}

bool NoBreakAfter(char32_t c) {
  static constexpr std::u32string_view kOpening = U"（《「『【〔〈〖“‘([{";
  return kOpening.find(c) != std::u32string_view::npos;
}

// Points into the parsed tokens, so the ParsedMText must outlive the items and its token list must
// not change.
struct Item {
  const MTextToken* token;
  double width = 0;  // Char and Stack; a tab's width depends on where it stands
};

bool IsSpace(const Item& item) {
  return item.token->kind == MTextToken::Kind::Char && item.token->ch == U' ';
}

// Tells whether a line may end between two neighbouring items. Breaks come after a space or tab,
// or beside a wide character, subject to the punctuation rules; a stack breaks from what precedes
// it only after a space or tab.
bool CanBreakBefore(const Item& prev, const Item& cur) {
  const MTextToken& p = *prev.token;
  const MTextToken& c = *cur.token;
  // Refusing a break before a space keeps runs of spaces on the line they end, so a wrapped line
  // never starts with one.
  if (IsSpace(cur)) return false;
  if (p.kind == MTextToken::Kind::Tab || IsSpace(prev)) return true;
  if (p.kind != MTextToken::Kind::Char || c.kind != MTextToken::Kind::Char) return false;
  if (p.ch == kNoBreakSpace || c.ch == kNoBreakSpace) return false;
  // Two narrow characters belong to one word; a single wide one on either side is enough to allow
  // a break.
  if (!detail::IsWide(p.ch) && !detail::IsWide(c.ch)) return false;
  return !NoBreakBefore(c.ch) && !NoBreakAfter(p.ch);
}

double PartWidth(std::u32string_view text, const CharFormat& format) {
  double w = 0;
  for (char32_t ch : text) w += detail::PlaceChar(ch, format).advance;
  return w;
}

// Scales the height alone, so the parts of a stack keep the font, width factor, slant and colour
// of the surrounding text.
CharFormat StackPartFormat(const CharFormat& format) {
  CharFormat part = format;
  part.height *= kStackScale;
  return part;
}

// Must agree with how AddStack places the parts, since wrapping relies on this width before
// anything is drawn. The diagonal form puts its parts side by side with a full-size slash; the
// others put them one above the other, so the wider part counts.
double StackWidth(const MTextStack& stack, const CharFormat& format) {
  const CharFormat part = StackPartFormat(format);
  const double top = PartWidth(stack.top, part);
  const double bottom = PartWidth(stack.bottom, part);
  if (stack.separator == U'#') return top + detail::PlaceChar(U'/', format).advance + bottom;
  return std::max(top, bottom);
}

// Builds one line at a time from measured items. The builder holds the pen and geometry, while
// fragments record the text with its format; Compose empties the builder at the end so that the
// next line starts at pen 0.
class LineComposer {
 public:
  LineComposer(const ParsedMText& parsed, double tabStop) : parsed_(parsed), tabStop_(tabStop) {}

  // The distance to the next stop, never to the one the pen stands on: with stops every 12, a pen
  // at 5 moves 7 and a pen at 12 moves another 12. The small tolerance treats a pen just short of
  // a stop through rounding as being on it. Without a positive stop distance a tab has no width,
  // which also avoids dividing by zero.
  double TabWidth(double pen) const {
    if (!(tabStop_ > 0)) return 0;
    return (std::floor(pen / tabStop_ + 1e-9) + 1) * tabStop_ - pen;
  }

  // Lays out items [first, last) on a baseline at 0 starting at x = 0.
  MTextLine Compose(const Item* first, const Item* last, double lineHeight) {
    MTextLine line;
    // Points into the local line, so it is valid only while this call composes it.
    fragments_ = &line.fragments;
    open_ = false;
    for (const Item* it = first; it != last; ++it) {
      const MTextToken& t = *it->token;
      const MTextFormat& f = parsed_.formats[t.format];
      const double h = f.chars.height;
      // Places a smaller character within the line: for a line height of 10 and a character height
      // of 4, the baseline is at 0 for alignment 0, at 3 for 1 (centred) and at 6 for 2 (tops
      // level).
      const double y = f.lineAlign == 1 ? (lineHeight - h) / 2 : f.lineAlign == 2 ? lineHeight - h : 0;
      switch (t.kind) {
        case MTextToken::Kind::Char: AddChar(t.ch, t.format, f.chars, y); break;
        case MTextToken::Kind::Tab:
          // Closes the fragment, since the gap is not part of its text; the next character opens a
          // new one at the new pen.
          open_ = false;
          builder_.pen += TabWidth(builder_.pen);
          break;
        case MTextToken::Kind::Stack:
          open_ = false;
          AddStack(parsed_.stacks[t.stack], f.chars, y);
          break;
        case MTextToken::Kind::Paragraph: break;
      }
    }
    line.advance = builder_.pen;
    line.runs = std::move(builder_.runs);
    line.decorations = std::move(builder_.decorations);
    line.inkBox = builder_.ink;
    line.cellBox = builder_.cell;
    builder_ = detail::LineBuilder();
    return line;
  }

 private:
  void AddChar(char32_t ch, uint32_t formatIndex, const CharFormat& format, double y) {
    // Characters share a fragment while they follow each other directly with the same format index
    // and baseline. Testing open_ first also keeps back() from being called on an empty list.
    if (!open_ || openFormat_ != formatIndex || fragments_->back().y != y) {
      MTextFragment fragment;
      fragment.format = format;
      fragment.x = builder_.pen;
      fragment.y = y;
      fragments_->push_back(std::move(fragment));
      open_ = true;
      openFormat_ = formatIndex;
    }
    builder_.AddChar(ch, format, y);
    MTextFragment& fragment = fragments_->back();
    fragment.text.push_back(static_cast<wchar_t>(ch));
    fragment.advance = builder_.pen - fragment.x;
  }

  // Places one part of a stack as its own fragment, starting at x whatever the pen was. Empty text
  // leaves the pen untouched, so callers set the final pen themselves.
  void AddPart(std::u32string_view text, const CharFormat& format, double x, double baseline) {
    if (text.empty()) return;
    builder_.pen = x;
    MTextFragment fragment;
    fragment.format = format;
    fragment.x = x;
    fragment.y = baseline;
    for (char32_t ch : text) {
      builder_.AddChar(ch, format, baseline);
      fragment.text.push_back(static_cast<wchar_t>(ch));
    }
    fragment.advance = builder_.pen - x;
    fragments_->push_back(std::move(fragment));
  }

  void AddStack(const MTextStack& stack, const CharFormat& format, double y) {
    const CharFormat part = StackPartFormat(format);
    const double h = format.height;
    const double x0 = builder_.pen;
    const double top = PartWidth(stack.top, part);
    const double bottom = PartWidth(stack.bottom, part);
    if (stack.separator == U'#') {
      AddPart(stack.top, part, x0, y + kDiagonalTopBaseline * h);
      AddPart(U"/", format, x0 + top, y);
      // Starts at the pen left by the slash, which always has text, so this works even when the
      // top part is empty.
      AddPart(stack.bottom, part, builder_.pen, y);
      builder_.pen = x0 + StackWidth(stack, format);
      return;
    }
    const double width = std::max(top, bottom);
    // Only the '/' form centres its parts and has a bar; with '^' both parts start at the left
    // edge.
    const bool centred = stack.separator == U'/';
    AddPart(stack.top, part, x0 + (centred ? (width - top) / 2 : 0), y + kStackTopBaseline * h);
    AddPart(stack.bottom, part, x0 + (centred ? (width - bottom) / 2 : 0), y + kStackBottomBaseline * h);
    if (centred && width > 0) {
      builder_.AddDecoration(Decoration::Kind::FractionBar, x0, x0 + width, y + kStackBar * h, format.colour);
    }
    // The bottom part was placed last and may be the narrower one, so the pen is set to the right
    // edge of the whole stack.
    builder_.pen = x0 + width;
  }

  const ParsedMText& parsed_;
  double tabStop_;
  detail::LineBuilder builder_;
  std::vector<MTextFragment>* fragments_ = nullptr;
  bool open_ = false;
  uint32_t openFormat_ = 0;
};

// Copies unit by unit, so a position in the result is the same position in the source; MTextSplit
// depends on this.
template <typename Char>
std::u32string Utf32(std::basic_string_view<Char> text) {
  return std::u32string(text.begin(), text.end());
}

// Cleans the parameters, parses, wraps each paragraph into lines composed at the origin, stacks
// their baselines downwards and finally shifts the lines to the attachment point. Contents without
// tokens give a default layout with no lines.
MTextLayout Layout(std::u32string_view contents, const ResolvedFont& font, const MTextParams& params) {
  CharFormat base;
  base.font = font;
  base.height = detail::SafeHeight(params.height);
  base.widthFactor = detail::SafeWidthFactor(params.widthFactor);
  base.obliqueAngle = detail::SafeOblique(params.obliqueAngle);
  // A width that is not finite becomes 0, and widths of 0 or less turn wrapping off.
  const double wrapWidth = std::isfinite(params.referenceWidth) ? params.referenceWidth : 0;
  const double spacing =
      std::isfinite(params.lineSpacingFactor) && params.lineSpacingFactor > 0 ? params.lineSpacingFactor : 1.0;
  const int attachment = params.attachment >= 1 && params.attachment <= 9 ? params.attachment : 1;

  const ParsedMText parsed = detail::ParseMText(contents, base);
  MTextLayout layout;
  if (parsed.tokens.empty()) return layout;

  // Tab stops follow the base height, so height codes in the text do not move them.
  LineComposer composer(parsed, kTabStop * base.height);
  struct PendingLine {
    MTextLine line;
    double height;
  };
  std::vector<PendingLine> lines;

  std::vector<Item> items;
  // Runs at each paragraph mark and once after the last token, so text ending in a mark gets a
  // final empty line.
  auto flushParagraph = [&](uint32_t paragraphFormat) {
    // Measure, then break greedily at the last chance before the width.
    for (Item& item : items) {
      const MTextToken& t = *item.token;
      const CharFormat& f = parsed.formats[t.format].chars;
      if (t.kind == MTextToken::Kind::Char) item.width = detail::PlaceChar(t.ch, f).advance;
      if (t.kind == MTextToken::Kind::Stack) item.width = StackWidth(parsed.stacks[t.stack], f);
    }
    size_t start = 0;
    // The body runs at least once, so that an empty paragraph still yields a line.
    do {
      size_t end = items.size();
      // A break equal to the start means none was found. Breaking only beyond it ensures that
      // every line takes at least one item and the loop ends.
      size_t lastBreak = start;
      double x = 0;
      for (size_t i = start; i < items.size(); ++i) {
        if (i > start && CanBreakBefore(items[i - 1], items[i])) lastBreak = i;
        const double w = items[i].token->kind == MTextToken::Kind::Tab ? composer.TabWidth(x) : items[i].width;
        // A space may run past the width without forcing a break. With a width of 10 and items
        // "aaaa", space, "bbbbbbb" of one unit per character, the line overflows at the sixth b,
        // and the break falls before the first. A word longer than the width stays whole and
        // overhangs.
        if (wrapWidth > 0 && !IsSpace(items[i]) && x + w > wrapWidth * (1 + 1e-12) && lastBreak > start) {
          end = lastBreak;
          break;
        }
        x += w;
      }
      // The spaces a line wraps at are not part of it.
      size_t shown = end;
      if (end < items.size()) {
        while (shown > start && IsSpace(items[shown - 1])) --shown;
      }
      double height = 0;
      for (size_t i = start; i < shown; ++i) height = std::max(height, parsed.formats[items[i].token->format].chars.height);
      // An empty line has no characters to measure and takes its height from the format in force
      // at the paragraph's end.
      if (shown == start) height = parsed.formats[paragraphFormat].chars.height;
      lines.push_back({composer.Compose(items.data() + start, items.data() + shown, height), height});
      // Continues after the dropped spaces, not at the last shown item, so they do not reappear on
      // the next line.
      start = end;
    } while (start < items.size());
    items.clear();
  };
  for (const MTextToken& t : parsed.tokens) {
    if (t.kind == MTextToken::Kind::Paragraph) {
      flushParagraph(t.format);
    } else {
      items.push_back({&t});
    }
  }
  flushParagraph(parsed.endFormat);

  // Baselines: the first line's top at 0, then the line pitch.
  double baseline = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i == 0) {
      baseline = -lines[i].height;
    } else if (params.exactLineSpacing) {
      // Exact spacing uses the base height whatever the lines hold; otherwise the taller of the
      // two neighbouring lines sets the distance.
      baseline -= spacing * kLinePitch * base.height;
    } else {
      baseline -= spacing * kLinePitch * std::max(lines[i - 1].height, lines[i].height);
    }
    lines[i].line.baseline = baseline;
  }
  // Runs from the top of the first line to the last baseline, without the descent. Two lines of
  // height 3 at spacing 1 have baselines -3 and -8, so the height is 8.
  layout.height = -baseline;

  const int column = (attachment - 1) % 3;  // 0 left, 1 center, 2 right
  const int row = (attachment - 1) / 3;     // 0 top, 1 middle, 2 bottom
  // Continuing that example, the middle row moves the baselines to 1 and -4, the bottom row to 5
  // and 0.
  const double dy = row == 0 ? 0 : row == 1 ? layout.height / 2 : layout.height;
  for (PendingLine& pending : lines) {
    MTextLine& line = pending.line;
    // Each line is aligned by its own advance, so centred and right-aligned lines start at
    // different x.
    const double dx = column == 0 ? 0 : column == 1 ? -line.advance / 2 : -line.advance;
    line.x = dx;
    // Must come before the offsets below, which use the final baseline to move content composed
    // around y = 0.
    line.baseline += dy;
    detail::Offset(line.runs, dx, line.baseline);
    detail::Offset(line.decorations, dx, line.baseline);
    detail::Offset(line.inkBox, dx, line.baseline);
    detail::Offset(line.cellBox, dx, line.baseline);
    for (MTextFragment& fragment : line.fragments) {
      fragment.x += dx;
      fragment.y += line.baseline;
    }
    layout.width = std::max(layout.width, line.advance);
    layout.box.Add(line.cellBox);
    layout.inkBox.Add(line.inkBox);
    layout.lines.push_back(std::move(line));
  }
  return layout;
}

}  // namespace

MTextLayout LayoutMText(std::wstring_view contents, const ResolvedFont& font, const MTextParams& params) {
  return Layout(Utf32(contents), font, params);
}

MTextLayout LayoutMText(std::u32string_view contents, const ResolvedFont& font, const MTextParams& params) {
  return Layout(contents, font, params);
}

// Divides the contents into alternating visible and hidden pieces that cover every position once.
// Only characters and tabs written as themselves are visible; codes, braces, paragraph marks and
// stacks are hidden. For "a\Lb" the pieces are 1 visible, 2 hidden and 1 visible.
std::vector<MTextPiece> MTextSplit(std::wstring_view contents) {
  const std::u32string text = Utf32(contents);
  const detail::ParsedMText parsed = detail::ParseMText(text, CharFormat());
  std::vector<MTextPiece> pieces;
  auto add = [&](bool visible, size_t from, size_t to) {
    if (to <= from) return;
    // Neighbours of the same kind are merged, and empty ranges were dropped above, so visible and
    // hidden pieces alternate.
    if (!pieces.empty() && pieces.back().visible == visible) {
      pieces.back().length = to - pieces.back().from;
    } else {
      pieces.push_back({visible, from, to - from});
    }
  };
  size_t at = 0;
  for (const detail::MTextToken& t : parsed.tokens) {
    // Written as shown: one character that stands for itself.
    const bool literal = (t.kind == detail::MTextToken::Kind::Char || t.kind == detail::MTextToken::Kind::Tab) &&
                         t.length == 1 && text[t.from] == t.ch;
    // Covers what lies between tokens, such as format codes and group braces, which produce none.
    add(false, at, t.from);
    add(literal, t.from, t.from + t.length);
    at = t.from + t.length;
  }
  // Codes or braces after the last token are still uncovered here.
  add(false, at, text.size());
  return pieces;
}

std::wstring MTextPlainText(std::wstring_view contents, std::wstring_view paragraphSeparator) {
  const detail::ParsedMText parsed = detail::ParseMText(Utf32(contents), CharFormat());
  const std::u32string plain = detail::PlainText(parsed, Utf32(paragraphSeparator));
  return std::wstring(plain.begin(), plain.end());
}

}  // namespace textlayout
