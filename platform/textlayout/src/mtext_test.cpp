/*
 * Checks the MTEXT parser and the multi-line layout built on it. The parse tests go through
 * MTextPlainText, MTextSplit and detail::ParseMText, so codes, positions and formats are checked
 * without geometry. The layout tests call LayoutMText and compare wrapping, line pitch, box
 * placement and fragments with hand-worked numbers, or with LayoutText for the same characters.
 * Small helpers build the parameters, join a line's fragments to comparable text and make failing
 * contents readable in messages.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "mtext_parser.h"
#include "textlayout/textlayout.h"

namespace textlayout {
namespace {

constexpr ResolvedFont kShx{Face::Sans, Metrics::Shx};
constexpr double kDeg = 3.14159265358979323846 / 180.0;

// Test messages: the contents with every non-ASCII character as \u{...}.
std::string Narrow(std::wstring_view w) {
  std::string out;
  for (wchar_t c : w) {
    // Control characters such as tab and newline, and DEL, are escaped too, so a message stays on
    // one line.
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else {
      // The longest result is 13 characters with its terminating null: three for the opening,
      // eight hex digits of a 32-bit unsigned and the closing brace.
      char buffer[16];
      std::snprintf(buffer, sizeof buffer, "\\u{%X}", static_cast<unsigned>(c));
      out += buffer;
    }
  }
  return out;
}

// A width of 0 means the text does not wrap, and attachment 1 is the top left corner. There the
// top of the box is at y 0, so the first baseline comes out at minus the height of the first line.
MTextParams Params(double height, double width = 0, int attachment = 1) {
  MTextParams p;
  p.height = height;
  p.referenceWidth = width;
  p.attachment = attachment;
  return p;
}

// Joins the fragments in their stored order, so a format change inside a line leaves no trace in
// the result.
std::wstring LineText(const MTextLine& line) {
  std::wstring out;
  for (const auto& f : line.fragments) out += f.text;
  return out;
}

// A line without characters still gives an entry, an empty string, which is how the wrapping cases
// see an empty paragraph.
std::vector<std::wstring> LineTexts(const MTextLayout& layout) {
  std::vector<std::wstring> out;
  for (const auto& line : layout.lines) out.push_back(LineText(line));
  return out;
}

// Each case is a pair of contents and the text they show. Format codes vanish, character codes
// turn into their character, and a stack is written with its own separator between the two parts.
TEST(MTextParse, PlainText) {
  struct Case {
    const wchar_t* contents;
    const wchar_t* plain;
  };
  // The two \U+ halves form a surrogate pair: 0x10000 + 0x3D * 0x400 + 0x200 is 0x1F600. After \M+
  // the first digit selects the code page, 1 for Shift-JIS and 5 for GBK, and the four hex digits
  // are the character's bytes in it, so 8341 is U+30A2 and D6D0 is U+4E2D.
  const Case cases[] = {
      {L"Plain", L"Plain"},
      {L"One\\PTwo", L"One\nTwo"},
      {L"a\\~b", L"a\u00A0b"},
      {L"\\\\ \\{ \\}", L"\\ { }"},
      {L"{\\fSimHei|b0|i0|c134|p2;黑体}字", L"黑体字"},
      {L"{\\Ftxt.shx,gbcbig.shx;A}B", L"AB"},
      {L"\\H2.5;A\\H0.5x;B", L"AB"},
      {L"\\W0.8;\\Q15;\\T1.2;\\A1;W", L"W"},
      {L"\\C1;red\\c16711680;blue", L"redblue"},
      {L"\\Lunder\\l \\Oover\\o \\Kstrike\\k", L"under over strike"},
      {L"\\S1/2;", L"1/2"},
      {L"\\S+0.1^-0.2;", L"+0.1^-0.2"},
      {L"\\S3#4;", L"3#4"},
      {L"\\S1\\/2/3;", L"1/2/3"},
      {L"\\U+4E2D\\U+6587", L"中文"},
      {L"\\U+D83D\\U+DE00", L"\U0001F600"},
      {L"\\M+5D6D0", L"中"},
      {L"\\M+18341", L"\u30A2"},
      {L"\\pxi-3,l3,t3;Item", L"Item"},
      {L"\\pxqc;Centre", L"Centre"},
      {L"%%c20 %%d %%p", L"\u220520 \u00B0 \u00B1"},
      {L"tab\there", L"tab\there"},
      {L"line\nbreak", L"line\nbreak"},
      {L"A\\NB\\XC", L"A\nB\nC"},
      {L"{{nested}} groups", L"nested groups"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MTextPlainText(c.contents), c.plain) << Narrow(c.contents);
  }
  // The second argument is what a \P turns into; without it the cases above get a newline.
  EXPECT_EQ(MTextPlainText(L"a\\Pb", L"\r\n"), L"a\r\nb");
}

// The split shows what is written as shown and what is a code, with
// positions that put the contents together again.
TEST(MTextParse, SplitIntoVisibleRunsAndCodes) {
  struct Case {
    const wchar_t* contents;
    std::vector<std::wstring> pieces;  // visible ones in [ ]
  };
  // A piece is visible only where the characters shown are the characters written. So %%d and
  // \U+4E2D count as codes although they show something, and as neighbours they merge into one
  // piece. An escaped backslash is a code for the same reason: two characters are written and one
  // is shown.
  const Case cases[] = {
      {L"", {}},
      {L"plain", {L"[plain]"}},
      {L"注意\\P第二行", {L"[注意]", L"\\P", L"[第二行]"}},
      {L"{\\fSimSun|b0;AB}C", {L"{\\fSimSun|b0;", L"[AB]", L"}", L"[C]"}},
      {L"\\H2.5;x\\\\y", {L"\\H2.5;", L"[x]", L"\\\\", L"[y]"}},
      {L"a%%d\\U+4E2Db\\S1/2;", {L"[a]", L"%%d\\U+4E2D", L"[b]", L"\\S1/2;"}},
      // A code that does not parse is text as written.
      {L"\\q\\H;", {L"[\\q\\H;]"}},
  };
  for (const Case& c : cases) {
    const std::wstring contents = c.contents;
    std::vector<std::wstring> got;
    // Where the next piece has to start. Comparing it with each piece's start finds gaps and
    // overlaps alike.
    size_t at = 0;
    for (const MTextPiece& p : MTextSplit(contents)) {
      EXPECT_EQ(p.from, at) << Narrow(contents);
      const std::wstring text = contents.substr(p.from, p.length);
      at = p.from + p.length;
      got.push_back(p.visible ? L"[" + text + L"]" : text);
    }
    // The last piece must reach the end of the contents. Empty contents have no pieces, so the
    // position stays at 0 and still matches.
    EXPECT_EQ(at, contents.size()) << Narrow(contents);
    EXPECT_EQ(got, c.pieces) << Narrow(contents);
  }
}

// Broken or unknown codes are text as written; nothing may crash.
TEST(MTextParse, BrokenCodesStayLiteral) {
  // The table covers the ways a code can fail: no closing semicolon, an empty or non-numeric
  // value, a value out of range (\A takes 0 to 2, \H and \W need more than 0), a stack without a
  // separator, too few hex digits, and numbers such as 1e400 that overflow a double. A closing
  // brace with no open group is text as well.
  const wchar_t* cases[] = {
      L"\\",         L"end\\",      L"\\q",        L"\\H;",        L"\\Habc;",     L"\\H-2;",
      L"\\H2",       L"\\W0;",      L"\\Wx;",      L"\\Q;",        L"\\Qabc;",     L"\\A5;",
      L"\\A;",       L"\\C300;",    L"\\C-1;",     L"\\c;",        L"\\cZZ;",      L"\\T;",
      L"\\fArial",   L"\\f;",       L"\\F|b1;",    L"\\S1/2",      L"\\S12;",      L"\\S;",
      L"\\U+12",     L"\\U+ZZZZ",   L"\\U4E2D",    L"\\M+9D6D0",   L"\\M+5ZZZZ",   L"\\M+5",
      L"\\u+4E2D",   L"\\pxqc",     L"}",          L"}}a{",        L"\\H1e400;",   L"\\Q1e999;",
  };
  for (const wchar_t* c : cases) {
    const std::wstring plain = MTextPlainText(c);
    std::wstring expected = c;
    // Only the group braces of "}}a{" are consumed ("{" opens a group).
    if (expected == L"}}a{") expected = L"}}a";
    EXPECT_EQ(plain, expected) << Narrow(c);
    // The same contents also go through the layout, with a width of 3 so that the wrapping code
    // sees them. None of them is empty, so each must give at least one line.
    const MTextLayout layout = LayoutMText(std::wstring_view(c), kShx, Params(2.5, 3));
    EXPECT_FALSE(layout.lines.empty()) << Narrow(c);
  }
  // Codes are not the contents: an oversized value is text, not a scan of
  // the rest.
  const std::wstring longFont = L"\\f" + std::wstring(300, L'x') + L";A";
  // This code has its semicolon, so it is the 300 character name that makes it text. The whole
  // string comes back, the code included.
  EXPECT_EQ(MTextPlainText(longFont), longFont);
}

// The contents show the nine characters a to i. Codes and braces make no tokens of their own, so
// f[0] is the format of a and f[8] that of i.
TEST(MTextParse, FormatsOfTheCharacters) {
  CharFormat base;
  base.font = kShx;
  base.height = 2;
  const auto parsed = detail::ParseMText(
      U"a{\\H1.5x;\\W0.8;\\Q15;\\T2;\\C1;b\\c255;c}d\\H3;e\\fSimSun|b0;f\\F黑体;g\\L\\Oh\\l\\o\\Ki", base);
  // The pointers refer into parsed.formats, which is not changed after this, so they stay valid to
  // the end of the test.
  std::vector<const detail::MTextFormat*> f;
  for (const auto& t : parsed.tokens) f.push_back(&parsed.formats[t.format]);
  ASSERT_EQ(f.size(), 9u);
  EXPECT_EQ(f[0]->chars.height, 2);
  // An x after the value multiplies the height in force: 1.5 * 2 is 3.
  EXPECT_EQ(f[1]->chars.height, 3);
  EXPECT_EQ(f[1]->chars.widthFactor, 0.8);
  // \Q is written in degrees and stored in radians.
  EXPECT_NEAR(f[1]->chars.obliqueAngle, 15 * kDeg, 1e-12);
  EXPECT_EQ(f[1]->chars.tracking, 2);
  EXPECT_EQ(f[1]->chars.colour, (TextColour{TextColour::Kind::Index, 1}));
  // 255 is 0x0000FF with red in the lowest byte; the stored colour has red in the highest byte.
  EXPECT_EQ(f[2]->chars.colour, (TextColour{TextColour::Kind::Rgb, 0xFF0000}));  // written as BGR
  EXPECT_EQ(f[3]->chars.height, 2);  // the group ended
  EXPECT_EQ(f[3]->chars.colour, TextColour{});
  EXPECT_FALSE(f[3]->chars.fontOverride);
  // Without the x the value is the height itself, whatever was in force before.
  EXPECT_EQ(f[4]->chars.height, 3);
  EXPECT_EQ(f[5]->chars.font, (ResolvedFont{Face::Serif, Metrics::TrueType}));
  // Asserted because the next line dereferences the override.
  ASSERT_TRUE(f[5]->chars.fontOverride);
  EXPECT_EQ(f[5]->chars.fontOverride->typeface, L"SimSun");
  EXPECT_EQ(f[6]->chars.font, (ResolvedFont{Face::Sans, Metrics::TrueType}));
  // \F fills the file name where \f fills the typeface, even when a typeface name is written after
  // it. The font still resolves to the sans face.
  EXPECT_EQ(f[6]->chars.fontOverride->fileName, L"黑体");
  EXPECT_TRUE(f[7]->chars.underline && f[7]->chars.overline);
  EXPECT_TRUE(!f[8]->chars.underline && !f[8]->chars.overline && f[8]->chars.strikeThrough);
}

// AB and EF have the same format but remain two fragments, because CD stands between them. A
// fragment is a stretch of one format at one place.
TEST(MTextLayoutTest, FragmentsCarryWhatExplodeNeeds) {
  const MTextLayout layout = LayoutMText(L"AB{\\H2x;\\C3;CD}EF\\PGH", kShx, Params(2));
  ASSERT_EQ(layout.lines.size(), 2u);
  const auto& fragments = layout.lines[0].fragments;
  ASSERT_EQ(fragments.size(), 3u);
  EXPECT_EQ(fragments[0].text, L"AB");
  EXPECT_EQ(fragments[1].text, L"CD");
  EXPECT_EQ(fragments[2].text, L"EF");
  // The group doubles the height of 2, and EF after the group is back at 2.
  EXPECT_EQ(fragments[1].format.height, 4);
  EXPECT_EQ(fragments[1].format.colour.value, 3u);
  // Fragments on a line adjoin: each starts at the x where the one before it ends.
  EXPECT_NEAR(fragments[1].x, fragments[0].x + fragments[0].advance, 1e-12);
  EXPECT_NEAR(fragments[2].x, fragments[1].x + fragments[1].advance, 1e-12);
  for (const auto& f : fragments) EXPECT_EQ(f.y, layout.lines[0].baseline);
  // Each fragment lays out as a single-line text of its own at its place.
  const TextLayout cd = LayoutText(L"CD", kShx, TextParams{4, 1, 0, false});
  // The reference text is laid out with special codes off, since a fragment's text is already
  // decoded.
  EXPECT_NEAR(fragments[1].advance, cd.advance, 1e-12);
  // The tall middle sets the first line: its top is at the insertion point.
  EXPECT_NEAR(layout.lines[0].baseline, -4, 1e-12);
  // A baseline at -4 plus the height of 4 puts the top of the box at 0.
  EXPECT_NEAR(layout.box.maxY, 0, 1e-12);
  EXPECT_EQ(LineText(layout.lines[1]), L"GH");
}

// For a single line in one format both layouts must agree glyph by glyph, with %%d decoded in
// both.
TEST(MTextLayoutTest, SingleLineMatchesTheTextLayout) {
  const MTextLayout m = LayoutMText(L"Ab中%%d", kShx, Params(2.5));
  const TextLayout t = LayoutText(L"Ab中%%d", kShx, TextParams{2.5, 1, 0, true});
  ASSERT_EQ(m.lines.size(), 1u);
  const MTextLine& line = m.lines[0];
  EXPECT_NEAR(line.advance, t.advance, 1e-12);
  // The counts are asserted first because the loops index both layouts with the same numbers.
  ASSERT_EQ(line.runs.size(), t.runs.size());
  for (size_t r = 0; r < t.runs.size(); ++r) {
    ASSERT_EQ(line.runs[r].glyphs.size(), t.runs[r].glyphs.size());
    for (size_t g = 0; g < t.runs[r].glyphs.size(); ++g) {
      EXPECT_EQ(line.runs[r].glyphs[g].glyph, t.runs[r].glyphs[g].glyph);
      EXPECT_NEAR(line.runs[r].glyphs[g].x, t.runs[r].glyphs[g].x, 1e-12);
      // A single-line text has its baseline at y 0, while the MTEXT line hangs below its insertion
      // point, so the glyphs differ by exactly the line's baseline.
      EXPECT_NEAR(line.runs[r].glyphs[g].y, t.runs[r].glyphs[g].y + line.baseline, 1e-12);
    }
  }
}

TEST(MTextLayoutTest, WrapsAtSpacesAndBetweenIdeographs) {
  const double h = 1;
  // Measured rather than written as a number, so the first case has room for two words and 1
  // percent more, but not for a third.
  const double wordWidth = LayoutText(L"AAA BBB", kShx, TextParams{h, 1, 0, true}).advance;
  struct Case {
    const wchar_t* contents;
    double width;
    std::vector<std::wstring> lines;
  };
  // Besides the width of 0, these cover widths smaller than a word, where the word overflows
  // instead of being split, and \~, at which no line may break. An ideograph advances about 1.08
  // at height 1, so four take about 4.32 of the 4.5 and a fifth would need 5.4. Two paragraph
  // breaks in a row leave an empty line.
  const Case cases[] = {
      {L"AAA BBB CCC", wordWidth * 1.01, {L"AAA BBB", L"CCC"}},
      {L"AAA BBB CCC", 0, {L"AAA BBB CCC"}},
      {L"AAA  BBB", 0.1, {L"AAA", L"BBB"}},
      {L"AAAAAAAAAA B", 2, {L"AAAAAAAAAA", L"B"}},  // a long word stays whole
      {L"AAA\\~BBB CCC", 1.5, {L"AAA\u00A0BBB", L"CCC"}},
      // SHX ideographs are h wide: four fit in 4.5.
      {L"一二三四五六七八九十", 4.5, {L"一二三四", L"五六七八", L"九十"}},
      // No line starts with a closing mark: the mark takes its ideograph along.
      {L"一二三四，五六", 4.5, {L"一二三", L"四，五六"}},
      {L"中文ABC中文", 3, {L"中文", L"ABC", L"中文"}},
      {L"甲\\P\\P乙", 10, {L"甲", L"", L"乙"}},
  };
  for (const Case& c : cases) {
    const MTextLayout layout = LayoutMText(std::wstring_view(c.contents), kShx, Params(h, c.width));
    EXPECT_EQ(LineTexts(layout), c.lines) << Narrow(c.contents) << " at " << c.width;
  }
  // The spaces a line wraps at take no width.
  const MTextLayout wrapped = LayoutMText(L"AAA    BBB", kShx, Params(h, 3));
  ASSERT_EQ(wrapped.lines.size(), 2u);
  // The line is as wide as AAA alone, so none of the four spaces is counted.
  EXPECT_NEAR(wrapped.lines[0].advance, LayoutText(L"AAA", kShx, TextParams{h, 1, 0, true}).advance, 1e-12);
  // The width of the layout is that of its widest line, not the reference width of 3.
  EXPECT_NEAR(wrapped.width, std::max(wrapped.lines[0].advance, wrapped.lines[1].advance), 1e-12);
}

// The pitch from one baseline to the next is 5/3 of the height, which gives 5 for a height of 3.
TEST(MTextLayoutTest, LineSpacing) {
  const MTextLayout single = LayoutMText(L"A\\PB\\PC", kShx, Params(3));
  ASSERT_EQ(single.lines.size(), 3u);
  EXPECT_NEAR(single.lines[0].baseline, -3, 1e-12);
  EXPECT_NEAR(single.lines[1].baseline - single.lines[2].baseline, 5.0, 1e-12);
  // The height is the first line's 3 plus two pitches, 13 in all. The descent of the last line is
  // not part of it.
  EXPECT_NEAR(single.height, 3 + 2 * 5.0, 1e-12);

  MTextParams wide = Params(3);
  wide.lineSpacingFactor = 1.5;
  const MTextLayout spaced = LayoutMText(L"A\\PB", kShx, wide);
  // The spacing factor multiplies the pitch: 1.5 * 5 is 7.5.
  EXPECT_NEAR(spaced.lines[0].baseline - spaced.lines[1].baseline, 7.5, 1e-12);

  // "At least" grows for a tall line; "exact" does not.
  MTextParams p = Params(1);
  const MTextLayout atLeast = LayoutMText(L"a\\P{\\H3;B}", kShx, p);
  // The second line is 3 high, so the distance down to it is 5/3 * 3 instead of the 5/3 of the
  // nominal height 1.
  EXPECT_NEAR(atLeast.lines[0].baseline - atLeast.lines[1].baseline, 5.0, 1e-12);
  p.exactLineSpacing = true;
  const MTextLayout exact = LayoutMText(L"a\\P{\\H3;B}", kShx, p);
  // Exact spacing keeps to the nominal height of 1, so the tall line does not move.
  EXPECT_NEAR(exact.lines[0].baseline - exact.lines[1].baseline, 5.0 / 3.0, 1e-12);
}

// Attachments run row by row from top left to bottom right. With h at 2 the pitch is 3.333 and the
// box 5.333 high, so its top lies at 0, 2.667 or 5.333.
TEST(MTextLayoutTest, AttachmentPointsPlaceTheBox) {
  const double h = 2;
  const double pitch = 5.0 / 3.0 * h;
  for (int attachment = 1; attachment <= 9; ++attachment) {
    const MTextLayout layout = LayoutMText(L"Wide line\\PX", kShx, Params(h, 0, attachment));
    ASSERT_EQ(layout.lines.size(), 2u);
    const MTextLine& first = layout.lines[0];
    const MTextLine& last = layout.lines[1];
    EXPECT_NEAR(first.baseline - last.baseline, pitch, 1e-12);
    // Attachment 6, for instance, gives row 1 and column 2, the middle of the right edge.
    const int row = (attachment - 1) / 3, column = (attachment - 1) % 3;
    const double top = first.baseline + h;
    const double expectedTop = row == 0 ? 0 : row == 1 ? (h + pitch) / 2 : h + pitch;
    EXPECT_NEAR(top, expectedTop, 1e-9) << attachment;
    EXPECT_NEAR(layout.box.maxY, top, 1e-9) << attachment;
    EXPECT_NEAR(layout.height, h + pitch, 1e-12);
    for (const MTextLine* line : {&first, &last}) {
      const double left = line->cellBox.minX;
      // Each line is placed by its own advance, so the short second line is centred or right
      // aligned by itself and not by the box.
      const double expectedLeft = column == 0 ? 0 : column == 1 ? -line->advance / 2 : -line->advance;
      EXPECT_NEAR(left, expectedLeft, 1e-9) << attachment;
      EXPECT_NEAR(line->x, expectedLeft, 1e-9) << attachment;
      EXPECT_NEAR(line->fragments.front().x, expectedLeft, 1e-9) << attachment;
    }
  }
  // Out-of-range attachments count as top left.
  EXPECT_EQ(LayoutMText(L"A", kShx, Params(h, 0, 42)).box, LayoutMText(L"A", kShx, Params(h, 0, 1)).box);
}

TEST(MTextLayoutTest, StacksLineAlignmentAndTabs) {
  const double h = 2;
  const MTextLayout layout = LayoutMText(L"1\\S1/2;\"", kShx, Params(h));
  ASSERT_EQ(layout.lines.size(), 1u);
  const MTextLine& line = layout.lines[0];
  // The stack gives one fragment for its top and one for its bottom, which with the 1 before it
  // and the inch sign after it makes four.
  ASSERT_EQ(line.fragments.size(), 4u);
  EXPECT_EQ(line.fragments[1].text, L"1");
  EXPECT_EQ(line.fragments[2].text, L"2");
  EXPECT_NEAR(line.fragments[1].format.height, 0.7 * h, 1e-12);
  EXPECT_GT(line.fragments[1].y, line.baseline);
  EXPECT_LT(line.fragments[2].y, line.baseline);
  ASSERT_EQ(line.decorations.size(), 1u);
  EXPECT_EQ(line.decorations[0].kind, Decoration::Kind::FractionBar);
  // The text after a stack continues where the fraction bar ends.
  EXPECT_NEAR(line.fragments[3].x, line.decorations[0].x1, 1e-12);

  // \A1 centres a small stretch on a tall line; \A2 puts it at the top.
  const MTextLayout aligned = LayoutMText(L"{\\H3x;T}{\\A1;m}{\\A2;t}", kShx, Params(1));
  // The T is 3 high and the others are 1. Centring lifts the m by (3 - 1) / 2, which is 1, and top
  // alignment lifts the t by 3 - 1, which is 2.
  const auto& f = aligned.lines[0].fragments;
  ASSERT_EQ(f.size(), 3u);
  EXPECT_NEAR(f[1].y - f[0].y, 1.0, 1e-12);
  EXPECT_NEAR(f[2].y - f[0].y, 2.0, 1e-12);

  // Tabs stop at multiples of four heights.
  const MTextLayout tabbed = LayoutMText(L"A\tB", kShx, Params(1));
  ASSERT_EQ(tabbed.lines[0].fragments.size(), 2u);
  // The A is narrower than 4, so the tab goes to the first stop.
  EXPECT_NEAR(tabbed.lines[0].fragments[1].x, 4, 1e-12);
}

// Empty contents differ from an empty paragraph, which does count as a line. Here the box must
// stay marked empty rather than become a point at the origin.
TEST(MTextLayoutTest, EmptyContentsHaveNoLines) {
  const MTextLayout layout = LayoutMText(L"", kShx, Params(1));
  EXPECT_TRUE(layout.lines.empty());
  EXPECT_TRUE(layout.box.empty);
  EXPECT_EQ(layout.height, 0);
}

}  // namespace
}  // namespace textlayout
