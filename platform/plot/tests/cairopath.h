// The path a drawing function gives cairo, as the strokes under test take it.
#pragma once

#include <cairo.h>

#include <functional>
#include <vector>

namespace plot::test {

inline std::vector<cairo_path_data_t> PathOf(const std::function<void(cairo_t*)>& draw) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
  cairo_t* cr = cairo_create(s);
  draw(cr);
  cairo_path_t* path = cairo_copy_path(cr);
  std::vector<cairo_path_data_t> out(path->data, path->data + path->num_data);
  cairo_path_destroy(path);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  return out;
}

}  // namespace plot::test
