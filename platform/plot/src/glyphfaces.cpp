#include "glyphfaces.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <mutex>

namespace plot::detail {

namespace {

struct Faces {
  FT_Library library = nullptr;
  cairo_font_face_t* faces[2] = {nullptr, nullptr};

  Faces() {
    if (FT_Init_FreeType(&library) != 0) {
      library = nullptr;
      return;
    }
    for (textlayout::Face face : {textlayout::Face::Sans, textlayout::Face::Serif}) {
      const std::string path = textlayout::FontFilePath(face);
      if (path.empty()) continue;
      FT_Face ft = nullptr;
      if (FT_New_Face(library, path.c_str(), textlayout::FontFaceIndex(face), &ft) != 0) continue;
      // Outlines as designed: the layout measured them unhinted.
      cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(ft, FT_LOAD_NO_HINTING);
      if (cairo_font_face_status(cf) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(cf);
        FT_Done_Face(ft);
        continue;
      }
      faces[static_cast<int>(face)] = cf;
    }
  }
  // Kept for the life of the process: scaled fonts of any surface may
  // still refer to them.
};

}  // namespace

cairo_font_face_t* CairoFace(textlayout::Face face) {
  if (face == textlayout::Face::Box) return nullptr;
  static Faces* faces = new Faces;
  return faces->faces[static_cast<int>(face)];
}

}  // namespace plot::detail
