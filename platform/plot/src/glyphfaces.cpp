#include "glyphfaces.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace plot::detail {

namespace {

class Faces {
 public:
  Faces() {
    if (FT_Init_FreeType(&m_library) != 0) {
      m_library = nullptr;
      return;
    }
    for (textlayout::Face face : {textlayout::Face::Sans, textlayout::Face::Serif}) {
      const std::string path = textlayout::FontFilePath(face);
      if (path.empty()) continue;
      FT_Face ft = nullptr;
      if (FT_New_Face(m_library, path.c_str(), textlayout::FontFaceIndex(face), &ft) != 0) continue;
      m_ft[Index(face)] = ft;
      m_faces[Index(face)] = Make(ft);
    }
  }

  // Set once, when the faces are made.
  bool Opened(textlayout::Face face) const { return m_ft[Index(face)] != nullptr; }

  // The face to use now; a face in error is replaced first.
  cairo_font_face_t* Current(textlayout::Face face) {
    std::lock_guard lock(m_mutex);
    cairo_font_face_t*& current = m_faces[Index(face)];
    if (current != nullptr && cairo_font_face_status(current) != CAIRO_STATUS_SUCCESS) {
      // cairo keeps a face that once failed in error for good; a new face
      // on the same FreeType face starts clean (cairo drops the failed one
      // from its own list). The old one is kept: a caller may hold it.
      m_failed.push_back(current);
      current = Make(m_ft[Index(face)]);
    }
    return current;
  }
  // Kept for the life of the process: scaled fonts of any surface may
  // still refer to them.

 private:
  static int Index(textlayout::Face face) { return face == textlayout::Face::Serif ? 1 : 0; }

  static cairo_font_face_t* Make(FT_Face ft) {
    if (ft == nullptr) return nullptr;
    // Outlines as designed: the layout measured them unhinted.
    cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(ft, FT_LOAD_NO_HINTING);
    if (cairo_font_face_status(cf) != CAIRO_STATUS_SUCCESS) {
      cairo_font_face_destroy(cf);
      return nullptr;
    }
    return cf;
  }

  std::mutex m_mutex;
  FT_Library m_library = nullptr;
  FT_Face m_ft[2] = {nullptr, nullptr};
  cairo_font_face_t* m_faces[2] = {nullptr, nullptr};
  std::vector<cairo_font_face_t*> m_failed;
};

Faces& TheFaces() {
  static Faces* faces = new Faces;
  return *faces;
}

}  // namespace

bool FaceOpened(textlayout::Face face) { return face != textlayout::Face::Box && TheFaces().Opened(face); }

cairo_scaled_font_t* ScaledFace(textlayout::Face face, const cairo_matrix_t& fm, const cairo_matrix_t& ctm,
                                const cairo_font_options_t* options) {
  if (face == textlayout::Face::Box) return nullptr;
  cairo_matrix_t total;
  cairo_matrix_multiply(&total, &fm, &ctm);
  const double em = std::max(std::hypot(total.xx, total.yx), std::hypot(total.xy, total.yy));
  if (!(em <= kLargestFontEm)) return nullptr;
  cairo_font_face_t* cf = TheFaces().Current(face);
  if (cf == nullptr) return nullptr;
  cairo_scaled_font_t* font = cairo_scaled_font_create(cf, &fm, &ctm, options);
  if (cairo_scaled_font_status(font) == CAIRO_STATUS_SUCCESS) return font;
  // The face is now in error; the next Current replaces it.
  cairo_scaled_font_destroy(font);
  return nullptr;
}

}  // namespace plot::detail
