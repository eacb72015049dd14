/*
 * Finds the Noto Sans and Serif CJK faces on disk, opens them with FreeType and answers character
 * and glyph queries in em units. The free functions share one FaceStore, built on first use, which
 * loads both faces in its constructor. ChooseGlyph turns a character into a face and metrics,
 * falling back to drawn boxes; the glyph index found there is what GlyphOutlineEm takes. Metrics
 * and outlines are measured on demand and cached: hits are read without a lock, while misses are
 * filled under one mutex that also guards the FreeType faces, whose single glyph slot is
 * overwritten by each load.
 */
#include "fontstore.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>

namespace textlayout {
namespace detail {
namespace {

constexpr char32_t kCharLimit = 0x110000;
// The table has 0x110000 >> 8 = 4352 pages of 256 characters. U+4E2D is entry 0x2D of page 0x4E.
constexpr unsigned kPageBits = 8;
constexpr unsigned kPageSize = 1u << kPageBits;
constexpr unsigned kPageCount = kCharLimit >> kPageBits;

struct NotoFile {
  const char* family;                  // the face inside the collection
  std::array<const char*, 2> names;    // file names, preferred first
};

// Debian's fonts-noto-cjk ships collections; a single-language OpenType
// file of the same family is taken too (handy for a QOR_FONT_DIR).
const NotoFile kNotoFiles[2] = {
    {"Noto Sans CJK SC", {"NotoSansCJK-Regular.ttc", "NotoSansCJKsc-Regular.otf"}},
    {"Noto Serif CJK SC", {"NotoSerifCJK-Regular.ttc", "NotoSerifCJKsc-Regular.otf"}},
};

// One character's slot: state turns 1 (with release) once the rest is
// written, under the store's mutex; readers check it with acquire.
struct CharEntry {
  std::atomic<uint8_t> state{0};
  // False with state 1 is a remembered miss, so a character the face lacks is not measured again.
  bool present = false;
  GlyphMetrics metrics;
};

struct CharPage {
  CharEntry entries[kPageSize];
};

// A null ft means the face did not open. Then glyphCount stays 0 and outlines stays unallocated,
// while pages exists all the same.
struct LoadedFace {
  FT_Face ft = nullptr;
  std::string path;
  double unitsPerEm = 1000;
  FaceFigures figures;
  std::unique_ptr<std::atomic<CharPage*>[]> pages;
  // Owns what the raw pointers in pages refer to. Growth of the vector moves the unique_ptrs, not
  // the pages, so metrics pointers already handed out stay valid.
  std::vector<std::unique_ptr<CharPage>> ownedPages;
  std::unique_ptr<std::atomic<const GlyphPath*>[]> outlines;  // by glyph index
  std::vector<std::unique_ptr<GlyphPath>> ownedOutlines;
  uint32_t glyphCount = 0;
};

bool IsControl(char32_t ch) {
  return ch < 0x20 || (ch >= 0x7F && ch < 0xA0);
}

// Characters no face has that look like one it has.
char32_t Twin(char32_t ch) {
  switch (ch) {
    case 0x2300: return 0x2205;  // diameter sign: the editor's diameter glyph
    default: return 0;
  }
}

// Gives an empty string when neither name is found. The error_code overloads make a missing or
// unreadable folder count as not found instead of throwing.
std::string FindFontFile(const std::filesystem::path& root, const NotoFile& file) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // The Debian location first: no walk needed in the usual case.
  for (const char* name : file.names) {
    fs::path direct = root / "opentype" / "noto" / name;
    if (fs::is_regular_file(direct, ec)) return direct.string();
    direct = root / name;
    if (fs::is_regular_file(direct, ec)) return direct.string();
  }
  std::vector<std::string> found[2];
  fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // Entries directly in root have depth 0, so files up to six folders down are considered.
    // Deeper entries are passed over and not descended into.
    if (it.depth() > 6) {
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file(ec)) continue;
    std::string leaf = it->path().filename().string();
    for (size_t i = 0; i < file.names.size(); ++i) {
      if (leaf == file.names[i]) found[i].push_back(it->path().string());
    }
  }
  // The walk has no defined order, so the smallest path is taken to get the same file on each run.
  // The preferred name wins wherever it lies.
  for (auto& list : found) {
    if (!list.empty()) return *std::min_element(list.begin(), list.end());
  }
  return {};
}

// FreeType reports no contour ends, so a new contour closes the one before it. The last contour
// has nothing after it, and whoever builds the path must close it.
void PathMoveTo(GlyphPath& path, Point p) {
  if (!path.empty()) path.push_back({PathCommand::Op::Close, {}});
  path.push_back({PathCommand::Op::MoveTo, {p}});
}

// A frame made of two rectangles with opposite winding, so that the inner one is a hole under a
// nonzero fill too. The narrow box with stroke 0.06 has its hole from (0.14, 0.06) to (0.46,
// 0.673).
GlyphPath BoxPath(double x0, double y0, double x1, double y1, double stroke) {
  GlyphPath path;
  auto rect = [&path](double a0, double b0, double a1, double b1, bool clockwise) {
    Point c[4] = {{a0, b0}, {a1, b0}, {a1, b1}, {a0, b1}};
    // Swapping the second and fourth corners reverses the direction and keeps the starting corner.
    if (clockwise) std::swap(c[1], c[3]);
    PathMoveTo(path, c[0]);
    for (int i = 1; i < 4; ++i) path.push_back({PathCommand::Op::LineTo, {c[i]}});
  };
  rect(x0, y0, x1, y1, false);
  rect(x0 + stroke, y0 + stroke, x1 - stroke, y1 - stroke, true);
  path.push_back({PathCommand::Op::Close, {}});
  return path;
}

// Index 0 is the narrow box and 1 the wide one. The same number is stored as the metrics' glyph,
// and Outline uses it to find the path.
struct BoxGlyphs {
  GlyphMetrics metrics[2];
  GlyphPath paths[2];
  BoxGlyphs() {
    // Narrow: a capital's size; wide: the ideographic em box, inset.
    const double narrow[4] = {0.08, 0.0, 0.52, 0.733};
    const double wide[4] = {0.06, -0.06, 0.94, 0.82};
    const double* shapes[2] = {narrow, wide};
    for (int i = 0; i < 2; ++i) {
      const double* s = shapes[i];
      metrics[i].glyph = static_cast<uint32_t>(i);
      metrics[i].advance = i == 0 ? 0.6 : 1.0;
      metrics[i].ink.Add(s[0], s[1]);
      metrics[i].ink.Add(s[2], s[3]);
      paths[i] = BoxPath(s[0], s[1], s[2], s[3], 0.06);
    }
  }
};

const BoxGlyphs& Boxes() {
  static const BoxGlyphs boxes;
  return boxes;
}

// Paths, figures and the error text are written only during construction and can be read without
// the lock afterwards. Pages, outlines and warned_ change later, under mutex_.
class FaceStore {
 public:
  static FaceStore& Get() {
    static FaceStore store;
    return store;
  }

  // One missing face is enough for false, even if the other one opened and still supplies glyphs.
  // On success the caller's string is cleared.
  bool Available(std::string* error) const {
    if (error) *error = error_;
    return error_.empty();
  }

  const LoadedFace& Loaded(Face face) const { return faces_[Index(face)]; }

  // Null means the face has no usable glyph for the character, or the value lies beyond Unicode.
  // The range check must come first because it bounds the page index.
  const GlyphMetrics* Lookup(Face face, char32_t ch) {
    if (ch >= kCharLimit) return nullptr;
    LoadedFace& f = faces_[Index(face)];
    CharPage* page = f.pages[ch >> kPageBits].load(std::memory_order_acquire);
    if (page) {
      const CharEntry& e = page->entries[ch & (kPageSize - 1)];
      // This acquire pairs with the release store in LookupSlow: whoever sees state 1 also sees
      // present and metrics complete.
      if (e.state.load(std::memory_order_acquire)) return e.present ? &e.metrics : nullptr;
    }
    return LookupSlow(f, ch);
  }

  const GlyphPath& Outline(Face face, uint32_t glyph) {
    static const GlyphPath kEmpty;
    // Boxes are handled before Index is asked, since Index maps every face but Serif to the sans
    // slot.
    if (face == Face::Box) return glyph < 2 ? Boxes().paths[glyph] : kEmpty;
    LoadedFace& f = faces_[Index(face)];
    // Also covers a face that did not open: its count is 0, so the unallocated outlines array is
    // not touched.
    if (glyph >= f.glyphCount) return kEmpty;
    if (const GlyphPath* p = f.outlines[glyph].load(std::memory_order_acquire)) return *p;
    std::lock_guard lock(mutex_);
    // Another thread may have stored the outline while this one waited for the lock.
    if (const GlyphPath* p = f.outlines[glyph].load(std::memory_order_acquire)) return *p;
    auto path = std::make_unique<GlyphPath>(Decompose(f, glyph));
    const GlyphPath* result = path.get();
    // Ownership is taken before the pointer is published. If push_back throws, no reader has seen
    // a pointer to a freed path.
    f.ownedOutlines.push_back(std::move(path));
    f.outlines[glyph].store(result, std::memory_order_release);
    return *result;
  }

 private:
  FaceStore() {
    if (FT_Init_FreeType(&library_)) {
      library_ = nullptr;
      error_ = "text layout: FreeType could not be started";
    }
    const char* override = std::getenv("QOR_FONT_DIR");
    // An empty variable counts as unset.
    std::filesystem::path root = override && *override ? override : "/usr/share/fonts";
    for (int i = 0; i < 2; ++i) {
      LoadedFace& f = faces_[i];
      // Allocated even if the face will not open, because Lookup reads the table without checking
      // ft.
      f.pages.reset(new std::atomic<CharPage*>[kPageCount]);
      // Relaxed is enough: no other thread gets the store before its constructor has finished.
      for (unsigned p = 0; p < kPageCount; ++p) f.pages[p].store(nullptr, std::memory_order_relaxed);
      if (library_) Open(f, root, kNotoFiles[i]);
    }
  }

  // Faces go before the library, which would otherwise free them itself and leave FT_Done_Face
  // with dead handles.
  ~FaceStore() {
    for (LoadedFace& f : faces_) {
      if (f.ft) FT_Done_Face(f.ft);
    }
    if (library_) FT_Done_FreeType(library_);
  }

  static int Index(Face face) { return face == Face::Serif ? 1 : 0; }

  void Fail(const std::string& message) {
    if (!error_.empty()) error_ += "; ";
    error_ += message;
  }

  void Open(LoadedFace& f, const std::filesystem::path& root, const NotoFile& file) {
    std::string path = FindFontFile(root, file);
    if (path.empty()) {
      Fail(std::string("text layout: font file ") + file.names[0] + " not found under " + root.string() +
           " (install the package fonts-noto-cjk, or point QOR_FONT_DIR at a folder that holds it)");
      return;
    }
    // The number of faces is known only once one is open, so the loop starts with 1 and takes the
    // real count from face 0.
    FT_Long count = 1;
    for (FT_Long i = 0; i < count; ++i) {
      FT_Face face = nullptr;
      if (FT_New_Face(library_, path.c_str(), i, &face)) break;
      count = face->num_faces;
      if (face->family_name && std::string(face->family_name) == file.family && FT_IS_SCALABLE(face)) {
        f.ft = face;
        break;
      }
      FT_Done_Face(face);
    }
    if (!f.ft) {
      Fail("text layout: " + path + " holds no face \"" + file.family + "\"");
      return;
    }
    f.path = path;
    // The fallback keeps the later divisions from dividing by zero. It must be set before
    // MeasureIdeographs, which scales by it.
    f.unitsPerEm = f.ft->units_per_EM > 0 ? f.ft->units_per_EM : 1000;
    f.glyphCount = static_cast<uint32_t>(std::max<FT_Long>(f.ft->num_glyphs, 0));
    f.outlines.reset(new std::atomic<const GlyphPath*>[f.glyphCount]);
    for (uint32_t g = 0; g < f.glyphCount; ++g) f.outlines[g].store(nullptr, std::memory_order_relaxed);
    MeasureIdeographs(f);
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f.ft, FT_SFNT_OS2))) {
      // The OS/2 table has sCapHeight only from version 2 on. A value of 733 at 1000 units per em
      // becomes 0.733; otherwise the default stays.
      if (os2->version >= 2 && os2->sCapHeight > 0) f.figures.capHeight = os2->sCapHeight / f.unitsPerEm;
      // The font gives the descender as negative, below the baseline, while descent is kept
      // positive: -120 of 1000 becomes 0.12.
      if (os2->sTypoDescender < 0) {
        f.figures.descent = -os2->sTypoDescender / f.unitsPerEm;
      }
    }
  }

  // The ideographs' ink range: the union of the ink of ideographs that
  // reach the face's top and bottom (中 its top and bottom, 国 and 龍 the
  // width of their enclosures).
  static void MeasureIdeographs(LoadedFace& f) {
    double lo = 0, hi = 0;
    bool any = false;
    for (char32_t ch : {U'\u4E2D', U'\u56FD', U'\u9F8D'}) {
      const FT_UInt glyph = FT_Get_Char_Index(f.ft, ch);
      // Glyph 0 is the font's missing-glyph shape and must not be measured as an ideograph.
      if (glyph == 0 || FT_Load_Glyph(f.ft, glyph, FT_LOAD_NO_SCALE)) continue;
      FT_BBox box;
      if (f.ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE || FT_Outline_Get_BBox(&f.ft->glyph->outline, &box)) continue;
      // The first glyph sets the range instead of widening it, so the initial 0 does not count as
      // ink.
      lo = any ? std::min(lo, box.yMin / f.unitsPerEm) : box.yMin / f.unitsPerEm;
      hi = any ? std::max(hi, box.yMax / f.unitsPerEm) : box.yMax / f.unitsPerEm;
      any = true;
    }
    // A range of half an em or less is not believed, and the default figures stay.
    if (any && hi - lo > 0.5) {
      f.figures.ideographInkBottom = lo;
      f.figures.ideographInkTop = hi;
    }
  }

  const GlyphMetrics* LookupSlow(LoadedFace& f, char32_t ch) {
    std::lock_guard lock(mutex_);
    CharPage* page = f.pages[ch >> kPageBits].load(std::memory_order_acquire);
    if (!page) {
      f.ownedPages.push_back(std::make_unique<CharPage>());
      page = f.ownedPages.back().get();
      // The page is published while its entries are still empty. A reader that finds state 0 there
      // comes to the lock as well.
      f.pages[ch >> kPageBits].store(page, std::memory_order_release);
    }
    CharEntry& e = page->entries[ch & (kPageSize - 1)];
    if (!e.state.load(std::memory_order_acquire)) {
      e.present = Measure(f, ch, e.metrics);
      e.state.store(1, std::memory_order_release);
    }
    return e.present ? &e.metrics : nullptr;
  }

  // Runs with mutex_ held. False makes ChooseGlyph go on to the other face, then to a twin or a
  // box.
  bool Measure(LoadedFace& f, char32_t ch, GlyphMetrics& m) {
    if (!f.ft) {
      WarnOnce();
      return false;
    }
    if (IsControl(ch)) return false;
    FT_UInt glyph = FT_Get_Char_Index(f.ft, ch);
    if (glyph == 0) return false;
    if (FT_Load_Glyph(f.ft, glyph, FT_LOAD_NO_SCALE)) return false;
    FT_GlyphSlot slot = f.ft->glyph;
    m.glyph = glyph;
    // With FT_LOAD_NO_SCALE the advance is in font units, so 600 at 1000 units per em gives 0.6.
    m.advance = slot->advance.x / f.unitsPerEm;
    // A space has no points: it counts as present, with an advance and no ink added.
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_points > 0) {
      FT_BBox box;
      if (FT_Outline_Get_BBox(&slot->outline, &box) == 0) {
        m.ink.Add(box.xMin / f.unitsPerEm, box.yMin / f.unitsPerEm);
        m.ink.Add(box.xMax / f.unitsPerEm, box.yMax / f.unitsPerEm);
      }
    }
    return true;
  }

  // Runs with mutex_ held. A glyph that cannot be loaded or is no outline gives an empty path,
  // which Outline caches like any other.
  GlyphPath Decompose(LoadedFace& f, uint32_t glyph) {
    GlyphPath path;
    if (!f.ft || FT_Load_Glyph(f.ft, glyph, FT_LOAD_NO_SCALE)) return path;
    FT_GlyphSlot slot = f.ft->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return path;
    struct Context {
      GlyphPath* path;
      double unit;
      Point P(const FT_Vector* v) const { return {v->x * unit, v->y * unit}; }
    } ctx{&path, 1.0 / f.unitsPerEm};
    // Zeroed shift and delta make FreeType pass the coordinates unchanged; Context scales them to
    // ems. The callbacks capture nothing, as they must convert to C function pointers, and return
    // 0 to go on.
    FT_Outline_Funcs funcs{};
    funcs.move_to = [](const FT_Vector* to, void* user) {
      auto* c = static_cast<Context*>(user);
      PathMoveTo(*c->path, c->P(to));
      return 0;
    };
    funcs.line_to = [](const FT_Vector* to, void* user) {
      auto* c = static_cast<Context*>(user);
      c->path->push_back({PathCommand::Op::LineTo, {c->P(to)}});
      return 0;
    };
    funcs.conic_to = [](const FT_Vector* control, const FT_Vector* to, void* user) {
      auto* c = static_cast<Context*>(user);
      c->path->push_back({PathCommand::Op::ConicTo, {c->P(control), c->P(to)}});
      return 0;
    };
    funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
      auto* c = static_cast<Context*>(user);
      c->path->push_back({PathCommand::Op::CubicTo, {c->P(c1), c->P(c2), c->P(to)}});
      return 0;
    };
    // Drops the partly built path rather than caching a broken shape.
    if (FT_Outline_Decompose(&slot->outline, &funcs, &ctx)) return {};
    if (!path.empty()) path.push_back({PathCommand::Op::Close, {}});
    return path;
  }

  // Reached through Measure with the lock held, so a plain bool is enough.
  void WarnOnce() {
    if (!warned_) {
      warned_ = true;
      std::fprintf(stderr, "%s; texts are drawn as boxes\n", error_.c_str());
    }
  }

  std::mutex mutex_;
  FT_Library library_ = nullptr;
  LoadedFace faces_[2];
  std::string error_;
  bool warned_ = false;
};

}  // namespace

// Ranges include both ends. U+FF60 is wide, while the halfwidth forms from U+FF61 on are not.
bool IsWide(char32_t ch) {
  return (ch >= 0x1100 && ch <= 0x115F) || (ch >= 0x2E80 && ch <= 0x303E) ||
         (ch >= 0x3041 && ch <= 0x33FF) || (ch >= 0x3400 && ch <= 0x4DBF) ||
         (ch >= 0x4E00 && ch <= 0x9FFF) || (ch >= 0xA000 && ch <= 0xA4CF) ||
         (ch >= 0xAC00 && ch <= 0xD7A3) || (ch >= 0xF900 && ch <= 0xFAFF) ||
         (ch >= 0xFE10 && ch <= 0xFE19) || (ch >= 0xFE30 && ch <= 0xFE6F) ||
         (ch >= 0xFF00 && ch <= 0xFF60) || (ch >= 0xFFE0 && ch <= 0xFFE6) ||
         (ch >= 0x20000 && ch <= 0x3FFFD);
}

// The result has metrics in every case. A character missing from the mapped face is taken from the
// other one before any substitute is tried.
GlyphChoice ChooseGlyph(Face mapped, char32_t ch) {
  FaceStore& store = FaceStore::Get();
  // Anything but Serif, Box included, starts with Sans.
  const Face first = mapped == Face::Serif ? Face::Serif : Face::Sans;
  const Face second = first == Face::Serif ? Face::Sans : Face::Serif;
  auto pick = [&](char32_t c, GlyphChoice& out) {
    if (const GlyphMetrics* m = store.Lookup(first, c)) {
      out = {first, m};
    } else if (const GlyphMetrics* m2 = store.Lookup(second, c)) {
      out = {second, m2};
    } else {
      return false;
    }
    return true;
  };
  GlyphChoice choice;
  if (pick(ch, choice)) return choice;
  // If neither face has U+2300, the choice carries the metrics and glyph of U+2205.
  if (char32_t twin = Twin(ch); twin != 0 && pick(twin, choice)) return choice;
  // Control characters end here too, as Measure refuses them.
  return {Face::Box, &Boxes().metrics[IsWide(ch) ? 1 : 0]};
}

const FaceFigures& Figures(Face face) {
  return FaceStore::Get().Loaded(face).figures;
}

namespace {

// Extremes of one Bézier coordinate (degree 1 to 3) over t in [0, 1].
void BezierRange(const double* f, int degree, double& lo, double& hi) {
  auto take = [&](double v) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  };
  // The range is only widened, so lo and hi must hold valid values on entry. The ends always
  // count; turning points count only strictly between them.
  take(f[0]);
  take(f[degree]);
  auto inside = [](double t) { return t > 0 && t < 1; };
  if (degree == 2) {
    double d = f[0] - 2 * f[1] + f[2];
    if (d != 0) {
      // The zero of the derivative. For 0, 1, 0: d = -2, t = 0.5 and the extreme is 0.5, not the
      // control value 1. With d = 0 the derivative is constant and the ends suffice.
      double t = (f[0] - f[1]) / d;
      if (inside(t)) take((1 - t) * (1 - t) * f[0] + 2 * t * (1 - t) * f[1] + t * t * f[2]);
    }
  } else if (degree == 3) {
    double d0 = f[1] - f[0], d1 = f[2] - f[1], d2 = f[3] - f[2];
    // A third of the derivative, written as a*t*t + b*t + c.
    double a = d0 - 2 * d1 + d2, b = 2 * (d1 - d0), c = d0;
    double roots[2];
    int n = 0;
    // A vanishing a leaves a linear equation, and the quadratic formula would divide by almost
    // zero. For 0, 1, 1, 0: a = 0, b = -2, c = 1, so t = 0.5 and the extreme is 0.75.
    if (std::abs(a) < 1e-12) {
      if (b != 0) roots[n++] = -c / b;
    } else {
      double disc = b * b - 4 * a * c;
      if (disc >= 0) {
        double s = std::sqrt(disc);
        roots[n++] = (-b + s) / (2 * a);
        roots[n++] = (-b - s) / (2 * a);
      }
    }
    for (int i = 0; i < n; ++i) {
      double t = roots[i];
      if (!inside(t)) continue;
      double u = 1 - t;
      take(u * u * u * f[0] + 3 * u * u * t * f[1] + 3 * u * t * t * f[2] + t * t * t * f[3]);
    }
  }
}

}  // namespace

// Range of a*x + b*y along the path: (1, 0) gives the horizontal extent, (0, 1) the vertical.
// Mapping the control points first is exact, because a linear map of a Bézier curve is the curve
// of the mapped points. Without a MoveTo the result is false, with lo and hi 0.
bool PathLinearRange(const GlyphPath& path, double a, double b, double& lo, double& hi) {
  bool any = false;
  lo = hi = 0;
  double current = 0;
  auto value = [a, b](const Point& p) { return a * p.x + b * p.y; };
  for (const PathCommand& cmd : path) {
    double f[4];
    int degree = 0;
    switch (cmd.op) {
      case PathCommand::Op::MoveTo:
        current = value(cmd.p[0]);
        // Only the first start point seeds the range. Later ones enter it as f[0] of the segment
        // that follows.
        if (!any) lo = hi = current;
        any = true;
        continue;
      case PathCommand::Op::LineTo: degree = 1; break;
      case PathCommand::Op::ConicTo: degree = 2; break;
      case PathCommand::Op::CubicTo: degree = 3; break;
      // The closing line joins two points of the contour, so it cannot widen the range.
      case PathCommand::Op::Close: continue;
    }
    f[0] = current;
    for (int i = 0; i < degree; ++i) f[i + 1] = value(cmd.p[i]);
    BezierRange(f, degree, lo, hi);
    current = f[degree];
  }
  return any;
}

}  // namespace detail

bool FontsAvailable(std::string* error) {
  return detail::FaceStore::Get().Available(error);
}

std::string FontFilePath(Face face) {
  // Without this check Box would get the path of the sans file. A face that did not open gives an
  // empty path as well.
  if (face == Face::Box) return {};
  return detail::FaceStore::Get().Loaded(face).path;
}

// The index within the collection, needed together with FontFilePath to open the same face again.
// Box and an unopened face give 0.
long FontFaceIndex(Face face) {
  if (face == Face::Box) return 0;
  const FT_Face ft = detail::FaceStore::Get().Loaded(face).ft;
  return ft != nullptr ? ft->face_index : 0;
}

const GlyphPath& GlyphOutlineEm(Face face, uint32_t glyph) {
  return detail::FaceStore::Get().Outline(face, glyph);
}

}  // namespace textlayout
