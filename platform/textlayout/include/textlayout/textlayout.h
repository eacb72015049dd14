// The one text layout for drawing texts: single-line texts (TEXT, ATTRIB,
// ATTDEF) and multiline texts (MTEXT) are laid out here, once, and the same
// answer serves extents, explode and plotting.
//
// Faces. Every font a drawing names is drawn with one of two faces of
// Debian's fonts-noto-cjk, found without fontconfig by a fixed search of
// /usr/share/fonts (or of $QOR_FONT_DIR when set):
//   Face::Serif  Noto Serif CJK SC (NotoSerifCJK-Regular.ttc): Song, Fang
//                Song, Kai, Ming, Li and Western serif names (宋体, 仿宋,
//                仿宋_GB2312, 楷体, SimSun, FangSong, Times New Roman ...).
//   Face::Sans   Noto Sans CJK SC (NotoSansCJK-Regular.ttc): Hei and sans
//                names (黑体, SimHei, 微软雅黑, Arial ...), every SHX font and
//                every name we do not know.
// Each character takes its glyph from the first face of the fixed chain
//   mapped face -> the other Noto face -> Face::Box (a hollow box)
// that has one, so a missing glyph never fails and still takes space. The
// diameter sign U+2300, which neither face has, is drawn with the face's
// U+2205 (the sign the editor itself uses for %%c).
//
// Units. Every coordinate is in text units (drawing units in the text's own
// frame): x along the baseline from the insertion point (start of the
// baseline), y up. Rotation, mirroring, extrusion and placement in the
// drawing belong to the caller.
//
// Metrics, as a CAD editor treats text height h:
//   SHX stand-in (ResolvedFont::metrics == Metrics::Shx): characters that a
//     big font would hold (East Asian wide and full-width characters: CJK
//     ideographs, kana, Hangul, CJK punctuation, full-width forms) are
//     scaled so that the face's ideograph ink (its lowest to its highest,
//     about 0.925 em) is h high and stands on the baseline, as a big font's
//     glyphs fill the height; every other character (Latin, digits,
//     symbols) is scaled so that the capital height is h. Both scales apply
//     whether or not the style names a big font.
//   TrueType (Metrics::TrueType): one scale for every glyph, such that the
//     capital height is h; glyphs keep the face's own baseline (ideographs
//     then reach from about -0.16h to 1.2h).
//   The width factor scales x (advances and outlines); the oblique angle
//   shears x by tan(angle) times the height above the baseline. Oblique
//   angles are clamped to +-85 degrees, as the editor does.
//
// Boxes. The ink box is the union of the exact outline boxes of the glyphs
// (sheared outlines followed exactly) and of the lines drawn with the text
// (underline, overline ...); it is empty for a text without ink, e.g. only
// spaces. The cell box runs over the advance (0..advance) and from the
// descent below the baseline to h: descent is the face's typographic
// descent at the Latin scale (about 0.16h).
//
// Threads. Every function here may be called from any thread at once. The
// faces are opened once per process; glyph metrics and outlines are cached
// for the life of the process.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace textlayout {

// ---------------------------------------------------------------- fonts

enum class Face : uint8_t {
  Sans = 0,   // Noto Sans CJK SC
  Serif = 1,  // Noto Serif CJK SC
  Box = 2,    // the last-resort box glyph (glyph 0 narrow, glyph 1 wide)
};

enum class Metrics : uint8_t { Shx, TrueType };

// A text style's font, as the drawing describes it. Any field may be empty.
struct FontSpec {
  std::wstring fileName;         // "txt.shx", "ROMANS.SHX", "simsun.ttf", "宋体"
  std::wstring bigFontFileName;  // "gbcbig.shx", "hztxt.shx"
  std::wstring typeface;         // TrueType face name: "宋体", "仿宋", "Arial"
};

struct ResolvedFont {
  Face face = Face::Sans;  // the mapped face; the other Noto face is the fallback
  Metrics metrics = Metrics::Shx;
  bool operator==(const ResolvedFont&) const = default;
};

// Maps a style's font description to a face, deterministically:
// - a typeface name makes a TrueType style, classified by that name;
// - else a font file ending in .ttf/.ttc/.otf, or a file name without
//   extension that is a known typeface name ("宋体", "Arial"), makes a
//   TrueType style classified by that name;
// - else (.shx, a bare shape-file name such as "txt", or nothing at all) an
//   SHX stand-in on Face::Sans.
// Names compare without regard to case; "@" (vertical variants) and
// "_GB2312" are ignored.
ResolvedFont ResolveFont(const FontSpec& fontSpec);

// Whether both Noto faces were found and opened; on false, error (when
// given) says which file is missing and where it was looked for. Layout
// still works without them, every glyph then being a box (the first such
// layout also says so once on stderr).
bool FontsAvailable(std::string* error = nullptr);

// The font file a face is read from ("" for Face::Box or when missing),
// and the face's index within that file (a font collection holds several);
// glyph indexes of the layout are those of that face.
std::string FontFilePath(Face face);
long FontFaceIndex(Face face);

// ---------------------------------------------------------------- results

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

// An axis-aligned box; empty until something is added.
struct Box {
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool empty = true;

  void Add(double x, double y);
  void Add(const Box& other);
  double Width() const { return empty ? 0 : maxX - minX; }
  double Height() const { return empty ? 0 : maxY - minY; }
  bool operator==(const Box&) const = default;
};

// Colour of a run. Kind::Entity: the entity's own colour (no code changed
// it); Kind::Index: a colour index (0 by block, 256 by layer); Kind::Rgb:
// value is 0xRRGGBB.
struct TextColour {
  enum class Kind : uint8_t { Entity, Index, Rgb };
  Kind kind = Kind::Entity;
  uint32_t value = 0;
  bool operator==(const TextColour&) const = default;
};

// One glyph placed on the line. (x, y) is where the glyph's origin lands,
// shear included; advance is the space the glyph takes along x.
struct PlacedGlyph {
  uint32_t glyph = 0;  // glyph index in the run's face
  char32_t ch = 0;     // the character it draws
  double x = 0;
  double y = 0;
  double advance = 0;
};

// Glyphs of one face drawn with one transform and colour. A point (u, v) of
// the glyph's em outline (GlyphOutlineEm) lands at
//   x = glyph.x + scale * widthFactor * u + scale * obliqueTan * v
//   y = glyph.y + scale * v
struct GlyphRun {
  Face face = Face::Sans;
  double scale = 1;        // text units per em
  double widthFactor = 1;
  double obliqueTan = 0;
  TextColour colour;
  std::vector<PlacedGlyph> glyphs;
};

// A straight line drawn with the text (underline, overline, strike-through,
// the bar of a stacked fraction), from (x0, y) to (x1, y).
struct Decoration {
  enum class Kind : uint8_t { Underline, Overline, StrikeThrough, FractionBar };
  Kind kind = Kind::Underline;
  double x0 = 0, x1 = 0, y = 0;
  TextColour colour;
};

// ---------------------------------------------------------------- single-line texts

struct TextParams {
  double height = 1;
  double widthFactor = 1;
  double obliqueAngle = 0;   // radians, positive leans right
  bool specialCodes = true;  // decode %%c %%d %%p %%% %%u %%o %%nnn
};

struct TextLayout {
  std::vector<GlyphRun> runs;
  std::vector<Decoration> decorations;
  double advance = 0;  // total advance width
  double descent = 0;  // depth of the cell box below the baseline
  Box inkBox;
  Box cellBox;
};

// Lays out one line of text, one glyph per character (no kerning or
// shaping, as the editor draws its texts). Special codes (case-insensitive): %%c diameter
// (U+2205, the editor's diameter sign), %%d degree, %%p plus-minus, %%%
// percent, %%u / %%o underline / overline toggles (no glyphs), %%nnn the
// character with decimal code nnn (three digits). Any other "%%" sequence
// stays as written. Control characters take the space of a box.
TextLayout LayoutText(std::wstring_view text, const ResolvedFont& font, const TextParams& params);
TextLayout LayoutText(std::u32string_view text, const ResolvedFont& font, const TextParams& params);

// The characters a single-line text shows: special codes decoded, the
// underline/overline toggles dropped.
std::wstring DecodeTextCodes(std::wstring_view text);

// The text to store in a single-line text so that it shows plain exactly:
// every "%" is written "%%%" when plain holds "%%".
std::wstring EscapeTextCodes(std::wstring_view plain);

// The alignment point of a single-line text relative to the start of its
// baseline, for the DXF justification modes: horizontal 0 left, 1 center,
// 2 right, 3 aligned, 4 middle, 5 fit; vertical 0 baseline, 1 bottom,
// 2 middle, 3 top. Bottom is the cell box's bottom (descent), top the
// height, middle halfway between; horizontal "middle" centres on the
// advance and on half the height. Aligned and fit answer the end of the
// baseline (advance, 0): the caller fits height or width factor to it.
Point JustificationPoint(const TextLayout& layout, double height, int horizontalMode,
                         int verticalMode);

// ---------------------------------------------------------------- multiline texts

struct MTextParams {
  double height = 1;            // the entity's character height
  double widthFactor = 1;       // the style's width factor
  double obliqueAngle = 0;      // the style's oblique angle, radians
  double referenceWidth = 0;    // wrap width; 0 or less: no wrapping
  int attachment = 1;           // 1 top left ... 9 bottom right
  double lineSpacingFactor = 1; // 1: 5/3 of the height from baseline to baseline
  bool exactLineSpacing = false; // false: "at least" (tall lines grow)
};

// The format a stretch of multiline text is written in.
struct CharFormat {
  ResolvedFont font;
  std::optional<FontSpec> fontOverride;  // set by \f or \F; unset: the style's font
  double height = 1;
  double widthFactor = 1;
  double obliqueAngle = 0;  // radians
  double tracking = 1;      // advances are multiplied by it
  TextColour colour;
  bool underline = false;
  bool overline = false;
  bool strikeThrough = false;
};

// A stretch of one line in one format: what explode makes one single-line
// text of. text is plain (codes decoded; pass it through EscapeTextCodes
// before storing it in a single-line text). (x, y) is the start of its
// baseline relative to the insertion point.
struct MTextFragment {
  std::wstring text;
  CharFormat format;
  double x = 0;
  double y = 0;
  double advance = 0;
};

struct MTextLine {
  double baseline = 0;  // y of the baseline relative to the insertion point
  double x = 0;         // where the line starts
  double advance = 0;   // width of the line (trailing spaces of a wrap excluded)
  std::vector<MTextFragment> fragments;
  std::vector<GlyphRun> runs;
  std::vector<Decoration> decorations;
  Box inkBox;
  Box cellBox;
};

struct MTextLayout {
  std::vector<MTextLine> lines;
  Box box;     // union of the lines' cell boxes, relative to the insertion point
  Box inkBox;  // union of the glyphs' outline boxes
  double width = 0;   // the actual width (widest line)
  double height = 0;  // from the top of the first line to the last baseline
};

// Lays out MTEXT contents with their format codes: \P paragraph, \~
// non-breaking space, \\ \{ \} escapes, { } groups, \f..; \F..; fonts, \H
// height (absolute or "x" relative), \W width factor, \Q oblique (degrees),
// \T tracking, \A line alignment, \C \c colour, \L\l \O\o \K\k lines,
// \S..^..; \S../..; \S..#..; stacking, \U+XXXX, \M+nXXXX, \p..; paragraph
// (ignored), \N and \X (new column, dimension line: a paragraph break),
// and the special characters %%c %%d %%p. A code's value must end in ";"
// within 256 characters.
// Unknown or broken codes stay as literal text. Lines wrap at the reference
// width: between any two wide (CJK) characters (no line starts with a
// closing mark such as "，" or ends with an opening one), and after spaces
// in other scripts; a word wider than the width stays whole. The first
// line's top is the height of its tallest character above its baseline;
// baselines follow 5/3 of the height apart times the spacing factor (the
// taller of two neighbouring lines counts with "at least" spacing). The
// attachment point puts the first line's top (1-3), the middle of
// MTextLayout::height (4-6) or the last baseline (7-9) at y = 0, and each
// line's start (1,4,7), middle (2,5,8) or end (3,6,9) at x = 0. Tabs stop
// at multiples of four heights; stacks are drawn at 70% of the height.
MTextLayout LayoutMText(std::wstring_view contents, const ResolvedFont& font, const MTextParams& params);
MTextLayout LayoutMText(std::u32string_view contents, const ResolvedFont& font, const MTextParams& params);

// The plain text of MTEXT contents: codes stripped, escapes, \U+, \M+ and
// %%c %%d %%p decoded, tabs kept, a stack written as top, separator, bottom (1/2),
// paragraphs joined by the separator.
std::wstring MTextPlainText(std::wstring_view contents, std::wstring_view paragraphSeparator = L"\n");

// MTEXT contents cut into pieces that cover them in order: visible runs
// (characters written as they are shown) and the rest (format codes, group
// braces, paragraph breaks, escapes, stacks and special characters), so that
// an edit of the visible text can leave every code as it is written.
struct MTextPiece {
  bool visible = false;
  size_t from = 0;    // position in the contents
  size_t length = 0;
};
std::vector<MTextPiece> MTextSplit(std::wstring_view contents);

// ---------------------------------------------------------------- outlines

struct PathCommand {
  enum class Op : uint8_t {
    MoveTo,   // p[0]
    LineTo,   // p[0]
    ConicTo,  // quadratic: control p[0], end p[1]
    CubicTo,  // controls p[0] p[1], end p[2]
    Close,    // closes the current contour
  };
  Op op = Op::MoveTo;
  Point p[3];
};
using GlyphPath = std::vector<PathCommand>;

// A glyph's outline in em units (1.0 = one em), origin on the baseline at
// the pen position. Cached per face and glyph; the reference stays valid
// for the life of the process. Unknown glyphs answer an empty path.
const GlyphPath& GlyphOutlineEm(Face face, uint32_t glyph);

// The outline of one placed glyph in text units (the run's transform
// applied), ready to fill.
GlyphPath GlyphOutline(const GlyphRun& run, const PlacedGlyph& glyph);

}  // namespace textlayout
