/*
 * Checks fonts, single-line layout and glyph outlines. The font tests follow a style's font names
 * to a face and a character through the fallback to a glyph; the text tests then compare
 * LayoutText with proportions of the Noto CJK faces, so those fonts must be installed. Codes,
 * justification points and outlines are checked on such layouts. The faces stay open for the life
 * of a process, so the tests that change the font folder do their work in a child process and
 * report through its exit code.
 */
#include "textlayout/textlayout.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "afx/encoding.h"
#include "fontstore.h"
#include "testsupport/testenv.h"

namespace textlayout {
namespace {

// The metrics matter as much as the face: Shx scales capitals and ideographs separately, TrueType
// uses one scale for both.
constexpr ResolvedFont kShx{Face::Sans, Metrics::Shx};
constexpr ResolvedFont kSong{Face::Serif, Metrics::TrueType};
constexpr ResolvedFont kHei{Face::Sans, Metrics::TrueType};
constexpr double kDeg = 3.14159265358979323846 / 180.0;

TextParams Params(double height, double widthFactor = 1, double oblique = 0) {
  TextParams p;
  p.height = height;
  p.widthFactor = widthFactor;
  p.obliqueAngle = oblique;
  return p;
}

// Lists the glyphs of the runs in order. The pointers refer into the layout, so for a temporary
// layout only the size of the list may be used.
std::vector<const PlacedGlyph*> Glyphs(const TextLayout& layout) {
  std::vector<const PlacedGlyph*> out;
  for (const auto& run : layout.runs) {
    for (const auto& g : run.glyphs) out.push_back(&g);
  }
  return out;
}

// Gives the first run that holds the character. If there is none the test is marked as failed but
// goes on, and the static empty run keeps the returned reference valid.
const GlyphRun& RunOf(const TextLayout& layout, char32_t ch) {
  for (const auto& run : layout.runs) {
    for (const auto& g : run.glyphs) {
      if (g.ch == ch) return run;
    }
  }
  ADD_FAILURE() << "no glyph for U+" << std::hex << static_cast<uint32_t>(ch);
  static const GlyphRun none;
  return none;
}

TEST(TextLayoutFonts, TheNotoFacesAreFound) {
  std::string error;
  // Asserted with the store's own message, because the paths below mean nothing when the fonts
  // were not found.
  ASSERT_TRUE(FontsAvailable(&error)) << error;
  EXPECT_TRUE(FontFilePath(Face::Sans).ends_with("NotoSansCJK-Regular.ttc")) << FontFilePath(Face::Sans);
  EXPECT_TRUE(FontFilePath(Face::Serif).ends_with("NotoSerifCJK-Regular.ttc")) << FontFilePath(Face::Serif);
  // The box face is not read from a file, so it has no path.
  EXPECT_EQ(FontFilePath(Face::Box), "");
}

TEST(TextLayoutFonts, StyleFontsMapToFaces) {
  struct Case {
    const wchar_t* file;
    const wchar_t* big;
    const wchar_t* typeface;
    ResolvedFont expected;
  };
  // Shape file names, and a style with no names at all, give the SHX metrics. TrueType files and
  // typefaces give serif or sans by name, with sans for an unknown typeface. Case, a folder before
  // the file name and a leading @ make no difference.
  const Case cases[] = {
      {L"txt.shx", L"gbcbig.shx", L"", kShx},
      {L"TXT.SHX", L"", L"", kShx},
      {L"simplex.shx", L"", L"", kShx},
      {L"romans.shx", L"hztxt.shx", L"", kShx},
      {L"romans", L"", L"", kShx},  // a bare shape file name, not "Times New Roman"
      {L"gothice", L"", L"", kShx},
      {L"gbenor.shx", L"gbcbig.shx", L"", kShx},
      {L"fsdb_e.shx", L"fsdb.shx", L"", kShx},
      {L"txt", L"", L"", kShx},
      {L"", L"", L"", kShx},
      {L"simsun.ttf", L"", L"", kSong},
      {L"SimSun.ttc", L"", L"", kSong},
      {L"C:\\Windows\\Fonts\\simfang.ttf", L"", L"", kSong},
      {L"simkai.ttf", L"", L"", kSong},
      {L"simhei.ttf", L"", L"", kHei},
      {L"arial.ttf", L"", L"", kHei},
      {L"times.ttf", L"", L"", kSong},
      {L"msyh.ttc", L"", L"", kHei},
      {L"宋体", L"", L"", kSong},
      {L"黑体", L"", L"", kHei},
      {L"Arial", L"", L"", kHei},
      {L"", L"", L"宋体", kSong},
      {L"", L"", L"新宋体", kSong},
      {L"", L"", L"仿宋", kSong},
      {L"", L"", L"仿宋_GB2312", kSong},
      {L"", L"", L"楷体_GB2312", kSong},
      {L"", L"", L"@宋体", kSong},
      {L"", L"", L"方正小标宋简体", kSong},
      {L"", L"", L"黑体", kHei},
      {L"", L"", L"微软雅黑", kHei},
      {L"", L"", L"SimSun", kSong},
      {L"", L"", L"FangSong", kSong},
      {L"", L"", L"KaiTi", kSong},
      {L"", L"", L"SimHei", kHei},
      {L"", L"", L"Arial", kHei},
      {L"", L"", L"Times New Roman", kSong},
      {L"", L"", L"Microsoft Sans Serif", kHei},
      {L"", L"", L"Some Unknown Face", kHei},
      {L"txt.shx", L"", L"宋体", kSong},  // the typeface decides
  };
  for (const Case& c : cases) {
    FontSpec fontSpec{c.file, c.big, c.typeface};
    const ResolvedFont got = ResolveFont(fontSpec);
    EXPECT_EQ(got, c.expected) << "file '" << afx::Utf8Encode(c.file) << "' typeface '"
                               << afx::Utf8Encode(c.typeface) << "'";
  }
}

TEST(TextLayoutFonts, MissingGlyphsFallBackThroughTheChain) {
  // U+9FEB is in Noto Sans CJK only; Thai is in neither face.
  EXPECT_EQ(detail::ChooseGlyph(Face::Serif, U'中').face, Face::Serif);
  // The serif face lacks this character, so the sans face supplies it although the text asked for
  // serif.
  EXPECT_EQ(detail::ChooseGlyph(Face::Serif, 0x9FEB).face, Face::Sans);
  EXPECT_EQ(detail::ChooseGlyph(Face::Sans, 0x0E01).face, Face::Box);
  // A value beyond the last Unicode code point, 0x10FFFF, gets a box like a missing character.
  EXPECT_EQ(detail::ChooseGlyph(Face::Sans, 0x10FFFF + 5).face, Face::Box);
  // The diameter sign no face has is drawn with the editor's diameter glyph.
  const auto diameter = detail::ChooseGlyph(Face::Sans, 0x2300);
  EXPECT_EQ(diameter.face, Face::Sans);
  EXPECT_EQ(diameter.metrics->glyph, detail::ChooseGlyph(Face::Sans, 0x2205).metrics->glyph);

  const TextLayout layout = LayoutText(U"A\u0E01\u4E2D\u0001B", kShx, Params(2));
  const auto glyphs = Glyphs(layout);
  // Characters without a glyph still count: each keeps its place in the layout as a box.
  ASSERT_EQ(glyphs.size(), 5u);
  EXPECT_EQ(RunOf(layout, 0x0E01).face, Face::Box);
  EXPECT_EQ(RunOf(layout, 0x0001).face, Face::Box);  // control characters too
  EXPECT_GT(RunOf(layout, 0x0E01).glyphs.front().advance, 0);
  // A box takes its space: the glyph after it starts where it ends.
  EXPECT_GT(layout.advance, LayoutText(U"A\u4E2DB", kShx, Params(2)).advance);
  EXPECT_FALSE(GlyphOutlineEm(Face::Box, 0).empty());
  EXPECT_FALSE(GlyphOutlineEm(Face::Box, 1).empty());
}

TEST(TextLayoutText, LayoutIsDeterministicAcrossCallsAndThreads) {
  const std::wstring text = L"图号 A-102 %%c25 比例1:100 建筑施工图";
  // Laid out once before the threads start; every later layout is compared with this one.
  const TextLayout reference = LayoutText(text, kSong, Params(3.5, 0.8, 15 * kDeg));
  // Compares with exact equality and no tolerance, since the same input must give the same bits on
  // each thread. The run and glyph counts are compared before the loops that index both layouts.
  auto same = [&reference](const TextLayout& other) {
    if (other.runs.size() != reference.runs.size() || other.advance != reference.advance ||
        !(other.inkBox == reference.inkBox) || !(other.cellBox == reference.cellBox)) {
      return false;
    }
    for (size_t r = 0; r < other.runs.size(); ++r) {
      const auto& a = other.runs[r];
      const auto& b = reference.runs[r];
      if (a.face != b.face || a.scale != b.scale || a.glyphs.size() != b.glyphs.size()) return false;
      for (size_t g = 0; g < a.glyphs.size(); ++g) {
        if (a.glyphs[g].glyph != b.glyphs[g].glyph || a.glyphs[g].x != b.glyphs[g].x ||
            a.glyphs[g].y != b.glyphs[g].y || a.glyphs[g].advance != b.glyphs[g].advance) {
          return false;
        }
      }
    }
    return true;
  };
  EXPECT_TRUE(same(LayoutText(text, kSong, Params(3.5, 0.8, 15 * kDeg))));
  std::vector<std::thread> threads;
  // The threads only count mismatches, and the one expectation is checked after they have ended.
  std::atomic<int> mismatches{0};
  for (int t = 0; t < 8; ++t) {
    // The lambda captures by reference, so the threads must be joined before the locals of this
    // test go away.
    threads.emplace_back([&] {
      for (int i = 0; i < 50; ++i) {
        // Characters no thread has measured yet race into the caches.
        std::u32string fresh = U"\u5100";
        // Gives U+5100 to U+5131 over the 50 rounds. The eight threads go through the same
        // characters in the same order, so they are likely to ask for a new one at nearly the same
        // time.
        fresh[0] += static_cast<char32_t>(i);
        (void)LayoutText(fresh, kHei, Params(1));
        if (!same(LayoutText(text, kSong, Params(3.5, 0.8, 15 * kDeg)))) ++mismatches;
      }
    });
  }
  // The count is final only once each thread has ended.
  for (auto& t : threads) t.join();
  EXPECT_EQ(mismatches.load(), 0);
}

TEST(TextLayoutText, HeightWidthFactorAndObliqueScale) {
  const TextLayout unit = LayoutText(L"Hg中", kShx, Params(1));
  const TextLayout tall = LayoutText(L"Hg中", kShx, Params(2.5));
  // Advance and ink grow linearly with the height, here by 2.5.
  EXPECT_NEAR(tall.advance, 2.5 * unit.advance, 1e-9);
  EXPECT_NEAR(tall.inkBox.Height(), 2.5 * unit.inkBox.Height(), 1e-9);
  EXPECT_NEAR(tall.cellBox.maxY, 2.5, 1e-12);

  const TextLayout narrow = LayoutText(L"Hg中", kShx, Params(2.5, 0.7));
  EXPECT_NEAR(narrow.advance, 0.7 * tall.advance, 1e-9);
  EXPECT_NEAR(narrow.inkBox.Width(), 0.7 * tall.inkBox.Width(), 1e-9);
  // The width factor acts on x only, so the vertical extent of the ink stays.
  EXPECT_NEAR(narrow.inkBox.minY, tall.inkBox.minY, 1e-12);
  EXPECT_NEAR(narrow.inkBox.maxY, tall.inkBox.maxY, 1e-12);

  // Oblique shears x by tan(angle) times the height above the baseline: the
  // advance and the cell box stay, the ink leans.
  const TextLayout upright = LayoutText(L"I", kShx, Params(10));
  const TextLayout leaning = LayoutText(L"I", kShx, Params(10, 1, 30 * kDeg));
  EXPECT_NEAR(leaning.advance, upright.advance, 1e-12);
  EXPECT_EQ(leaning.cellBox, upright.cellBox);
  const double t = std::tan(30 * kDeg);
  EXPECT_NEAR(leaning.inkBox.maxX, upright.inkBox.maxX + t * upright.inkBox.maxY, 1e-9);
  EXPECT_NEAR(leaning.inkBox.minX, upright.inkBox.minX + t * upright.inkBox.minY, 1e-9);
  EXPECT_NEAR(RunOf(leaning, U'I').obliqueTan, t, 1e-12);
  // A round glyph leans by its outline, not by its box's corner.
  const TextLayout o = LayoutText(L"O", kShx, Params(10));
  const TextLayout oLeaning = LayoutText(L"O", kShx, Params(10, 1, 30 * kDeg));
  // The rightmost point of an O is about halfway up and moves less than the top does. Shearing the
  // corner of the box would overstate the ink by more than the 0.1 allowed for here.
  EXPECT_LT(oLeaning.inkBox.maxX, o.inkBox.maxX + t * o.inkBox.maxY - 0.1);
  EXPECT_GT(oLeaning.inkBox.maxX, o.inkBox.maxX);

  // The editor's limit of 85 degrees; nonsense inputs stay finite.
  EXPECT_EQ(LayoutText(L"I", kShx, Params(1, 1, 89 * kDeg)).inkBox,
            LayoutText(L"I", kShx, Params(1, 1, 85 * kDeg)).inkBox);
  const TextLayout broken = LayoutText(L"AB", kShx, Params(NAN, -2, INFINITY));
  EXPECT_TRUE(std::isfinite(broken.advance));
  // With a height that is not a number the advance is exactly 0, not merely finite.
  EXPECT_EQ(broken.advance, 0);
}

// Under SHX metrics a capital and an ideograph both fill the height, which takes two scales
// because they fill different parts of the em. Under TrueType metrics one scale serves both, and
// the ideograph sticks out above and below.
TEST(TextLayoutText, ShxStandInsScaleCapitalsAndIdeographsApart) {
  const double h = 5;
  // Capitals are h high; so are the ideographs, standing on the baseline
  // (the face's ideograph ink, -0.08 to 0.845 em in Noto Sans CJK, scaled to
  // 0..h), as a big font's are.
  const double ideographScale = h / (0.845 + 0.08);
  const TextLayout latin = LayoutText(L"H", kShx, Params(h));
  EXPECT_NEAR(latin.inkBox.minY, 0, 1e-9);
  EXPECT_NEAR(latin.inkBox.maxY, h, 0.01 * h);
  const TextLayout han = LayoutText(L"中", kShx, Params(h));
  EXPECT_NEAR(han.advance, ideographScale, 1e-3 * h);
  EXPECT_NEAR(han.inkBox.minY, 0, 0.01 * h);
  EXPECT_NEAR(han.inkBox.maxY, h, 0.01 * h);
  // Both scales hold in one text, and the cell box runs from the descent to h.
  const TextLayout mixed = LayoutText(L"H中", kShx, Params(h));
  EXPECT_NEAR(mixed.advance, latin.advance + han.advance, 1e-9);
  // 0.733 em is the height of a capital in the sans face, so the scale is 5 / 0.733, about 6.82.
  EXPECT_NEAR(RunOf(mixed, U'H').scale * 0.733, h, 1e-9);
  EXPECT_NEAR(RunOf(mixed, U'中').scale, ideographScale, 1e-3 * h);
  EXPECT_NEAR(mixed.cellBox.maxY, h, 1e-12);
  EXPECT_NEAR(mixed.cellBox.minY, -mixed.descent, 1e-12);
  // The descent follows the scale of the capitals, also in a text with ideographs: 0.12 / 0.733 *
  // 5 is about 0.82.
  EXPECT_NEAR(mixed.descent, 0.12 / 0.733 * h, 1e-9);
  EXPECT_NEAR(mixed.cellBox.maxX, mixed.advance, 1e-12);

  // A TrueType style: one scale, capitals h high, ideographs larger.
  const TextLayout ttLatin = LayoutText(L"H", kSong, Params(h));
  EXPECT_NEAR(ttLatin.inkBox.maxY, h, 0.01 * h);
  const TextLayout ttHan = LayoutText(L"中", kSong, Params(h));
  EXPECT_NEAR(RunOf(ttHan, U'中').scale, RunOf(ttLatin, U'H').scale, 1e-12);
  // The serif face has capitals 0.729 em high, so an ideograph of one em is about 6.86 wide at
  // height 5.
  EXPECT_NEAR(ttHan.advance, h / 0.729, 1e-9);
  // At that scale the ideograph's ink passes both the baseline and the height.
  EXPECT_LT(ttHan.inkBox.minY, 0);
  EXPECT_GT(ttHan.inkBox.maxY, h);
}

TEST(TextLayoutText, SpecialCodes) {
  struct Case {
    const wchar_t* text;
    const wchar_t* shown;
  };
  // Code letters match in either case. Incomplete and unknown codes are shown as written: "%%12"
  // lacks a digit and "%%12a" has a letter in its place. Six signs and a d show "%%d", which is
  // not decoded a second time.
  const Case cases[] = {
      {L"%%c25", L"\u220525"},
      {L"%%C25", L"\u220525"},
      {L"90%%d", L"90\u00B0"},
      {L"%%p0.05", L"\u00B10.05"},
      {L"50%%%", L"50%"},
      {L"%%uAB%%u", L"AB"},
      {L"%%oX", L"X"},
      {L"%%065%%066", L"AB"},
      {L"%%127%%128%%129", L"\u00B0\u00B1\u2205"},
      {L"%%12", L"%%12"},
      {L"%%12a", L"%%12a"},
      {L"%%x", L"%%x"},
      {L"100%%", L"100%%"},
      {L"%", L"%"},
      {L"5%", L"5%"},
      {L"%%%%%%d", L"%%d"},
      {L"", L""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeTextCodes(c.text), c.shown) << afx::Utf8Encode(c.text);
    TextParams p = Params(1);
    const TextLayout layout = LayoutText(std::wstring_view(c.text), kShx, p);
    // One glyph for each shown character; the codes themselves take no place in the layout.
    EXPECT_EQ(Glyphs(layout).size(), std::wstring(c.shown).size());
  }
  // Without special codes every character is shown.
  TextParams raw = Params(1);
  raw.specialCodes = false;
  // With the codes off, both percent signs and the d are glyphs.
  EXPECT_EQ(Glyphs(LayoutText(L"%%d", kShx, raw)).size(), 3u);

  // Underline and overline: lines over the toggled stretch, no glyphs.
  const TextLayout u = LayoutText(L"A%%uBC%%uD%%oE", kShx, Params(2));
  // The five glyphs are A, B, C, D and E, so index 1 is the first underlined one and index 3 the
  // first after the underline.
  const auto glyphs = Glyphs(u);
  ASSERT_EQ(glyphs.size(), 5u);
  ASSERT_EQ(u.decorations.size(), 2u);
  EXPECT_EQ(u.decorations[0].kind, Decoration::Kind::Underline);
  EXPECT_NEAR(u.decorations[0].x0, glyphs[1]->x, 1e-12);
  EXPECT_NEAR(u.decorations[0].x1, glyphs[3]->x, 1e-12);
  EXPECT_LT(u.decorations[0].y, 0);
  EXPECT_EQ(u.decorations[1].kind, Decoration::Kind::Overline);
  // The overline is not toggled off, so it ends where the text ends.
  EXPECT_NEAR(u.decorations[1].x1, u.advance, 1e-12);
  // The text is 2 high, so the line has to lie above its capitals.
  EXPECT_GT(u.decorations[1].y, 2);
  EXPECT_LE(u.inkBox.minY, u.decorations[0].y);  // drawn lines are ink
}

// Decoding must give back what was escaped, also where the plain text looks like a code, holds
// three signs in a row or ends in a sign.
TEST(TextLayoutText, EscapedPlainTextShowsAsWritten) {
  for (const wchar_t* plain : {L"50%", L"%%d", L"a%%b%", L"%%%", L"%", L"%%c", L"no codes"}) {
    EXPECT_EQ(DecodeTextCodes(EscapeTextCodes(plain)), plain) << afx::Utf8Encode(plain);
  }
  // A single percent sign cannot start a code, so such text is stored without change.
  EXPECT_EQ(EscapeTextCodes(L"50%"), L"50%");
}

TEST(TextLayoutText, JustificationPoints) {
  const double h = 2;
  const TextLayout layout = LayoutText(L"ABC", kShx, Params(h));
  const double a = layout.advance;
  const double d = layout.descent;
  struct Case {
    int horizontal, vertical;
    Point expected;
  };
  // Each row is horizontal mode, vertical mode and expected point. The last one, 9 and 7, uses
  // modes that do not exist and gets the left end of the baseline.
  const Case cases[] = {
      {0, 0, {0, 0}},          {1, 0, {a / 2, 0}},       {2, 0, {a, 0}},
      {3, 0, {a, 0}},          {4, 0, {a / 2, h / 2}},   {5, 0, {a, 0}},
      {0, 1, {0, -d}},         {1, 2, {a / 2, (h - d) / 2}}, {2, 3, {a, h}},
      {0, 3, {0, h}},          {9, 7, {0, 0}},
  };
  // The modes are added to the message, since a failing point does not tell which row it came
  // from.
  for (const Case& c : cases) {
    const Point p = JustificationPoint(layout, h, c.horizontal, c.vertical);
    EXPECT_NEAR(p.x, c.expected.x, 1e-12) << c.horizontal << "/" << c.vertical;
    EXPECT_NEAR(p.y, c.expected.y, 1e-12) << c.horizontal << "/" << c.vertical;
  }
}

TEST(TextLayoutOutlines, KnownGlyphsHaveOutlinesInsideTheirInk) {
  const TextLayout layout = LayoutText(L"A中", kSong, Params(4, 0.8, 10 * kDeg));
  for (const auto& run : layout.runs) {
    for (const auto& g : run.glyphs) {
      const GlyphPath& em = GlyphOutlineEm(run.face, g.glyph);
      ASSERT_FALSE(em.empty());
      EXPECT_EQ(em.front().op, PathCommand::Op::MoveTo);
      EXPECT_EQ(em.back().op, PathCommand::Op::Close);
      // The addresses are compared, not the contents: a second call must return the same stored
      // outline.
      EXPECT_EQ(&em, &GlyphOutlineEm(run.face, g.glyph));  // cached
      // Every on-curve point of the placed outline lies in the ink box.
      for (const auto& cmd : GlyphOutline(run, g)) {
        // Index of the point a command ends at: the third for a cubic curve, the second for a
        // conic, the first for a move or a line. The control points before it are skipped because
        // they may lie outside the ink.
        const int end = cmd.op == PathCommand::Op::CubicTo ? 2 : cmd.op == PathCommand::Op::ConicTo ? 1 : 0;
        if (cmd.op == PathCommand::Op::Close) continue;
        const Point& p = cmd.p[end];
        EXPECT_GE(p.x, layout.inkBox.minX - 1e-9);
        EXPECT_LE(p.x, layout.inkBox.maxX + 1e-9);
        EXPECT_GE(p.y, layout.inkBox.minY - 1e-9);
        EXPECT_LE(p.y, layout.inkBox.maxY + 1e-9);
      }
    }
  }
  // The placed outline of "A" reaches the ink box's left and top.
  const GlyphRun& run = RunOf(layout, U'A');
  double lo, hi;
  ASSERT_TRUE(detail::PathLinearRange(GlyphOutline(run, run.glyphs[0]), 0, 1, lo, hi));
  // The upper end of the range should be the top of a capital, the baseline plus 0.733 em, within
  // 0.04.
  EXPECT_NEAR(hi, RunOf(layout, U'A').glyphs[0].y + run.scale * 0.733, 0.01 * 4);
  EXPECT_TRUE(GlyphOutlineEm(Face::Sans, 1).empty());  // the space
  // A glyph number far beyond the face's glyphs gives an empty outline, not a failure.
  EXPECT_TRUE(GlyphOutlineEm(Face::Sans, 0xFFFFFF).empty());
}

// The faces are opened once per process, so the font folder is tried in a
// process of its own (gtest's threadsafe death tests run the test anew).
class TextLayoutFontFolder : public ::testing::Test {
 protected:
  // A plain fork would inherit faces that earlier tests have already opened, and the new folder
  // would have no effect.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(TextLayoutFontFolder, MissingFontsFailClearlyAndStillLayOut) {
  // The child runs this test from its start, so it makes its own empty folder and must find that
  // folder's path in the error.
  const std::string empty = qortest::MakeTempSubdir("nofonts");
  // The child exits with 0 only if the fonts are reported missing, both characters are still laid
  // out as boxes in two runs, and the error names the font file, the package and the folder. The
  // last argument must also match what the child writes to stderr.
  EXPECT_EXIT(
      {
        setenv("QOR_FONT_DIR", empty.c_str(), 1);
        std::string error;
        bool ok = FontsAvailable(&error);
        const TextLayout layout = LayoutText(L"A中", kShx, Params(1));
        bool boxes = layout.runs.size() == 2 && layout.advance > 0;
        for (const auto& run : layout.runs) boxes = boxes && run.face == Face::Box;
        const bool named = error.find("NotoSansCJK-Regular.ttc") != std::string::npos &&
                           error.find("fonts-noto-cjk") != std::string::npos &&
                           error.find(empty) != std::string::npos;
        std::exit(!ok && boxes && named ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "drawn as boxes");
}

// Puts the fonts two levels below the folder, so the test passes only if the search goes down into
// subfolders.
TEST_F(TextLayoutFontFolder, FontFolderOverride) {
  const std::string dir = qortest::MakeTempSubdir("fonts");
  std::filesystem::create_directories(dir + "/deep/er");
  // Opening the store here would fix it on the default folder.
  for (const char* f : {"NotoSansCJK-Regular.ttc", "NotoSerifCJK-Regular.ttc"}) {
    // create_symlink throws if the link is already there, so the folder has to be new each time
    // this body runs, in the parent and in the child.
    std::filesystem::create_symlink(std::string("/usr/share/fonts/opentype/noto/") + f, dir + "/deep/er/" + f);
  }
  // The child checks that the path found is the link in the new folder, and that the serif face
  // can be laid out from there. The empty pattern accepts whatever is written to stderr.
  EXPECT_EXIT(
      {
        setenv("QOR_FONT_DIR", dir.c_str(), 1);
        const bool ok = FontsAvailable() && FontFilePath(Face::Sans) == dir + "/deep/er/NotoSansCJK-Regular.ttc" &&
                        LayoutText(L"中", kSong, Params(1)).runs.at(0).face == Face::Serif;
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace textlayout
