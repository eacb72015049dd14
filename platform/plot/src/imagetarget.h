// Whether a cairo context draws straight onto an image's pixels.
#pragma once

#include <cairo.h>

#include <cmath>

namespace plot::detail {

// cr's clip in pixels when cr's user space is the pixels of an image
// surface (no group, no transformed user space or device) and the clip is
// one rectangle of whole pixels: what the faster strokes that write
// pixels themselves need. False otherwise.
inline bool PlainImageClip(cairo_t* cr, cairo_rectangle_t& clip) {
  cairo_surface_t* target = cairo_get_target(cr);
  if (cairo_get_group_target(cr) != target || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return false;
  double ox = 0, oy = 0, sx = 1, sy = 1;
  cairo_surface_get_device_offset(target, &ox, &oy);
  cairo_surface_get_device_scale(target, &sx, &sy);
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (ox != 0 || oy != 0 || sx != 1 || sy != 1 || m.xx != 1 || m.yx != 0 || m.xy != 0 || m.yy != 1 || m.x0 != 0 ||
      m.y0 != 0)
    return false;
  cairo_rectangle_list_t* clips = cairo_copy_clip_rectangle_list(cr);
  const bool oneClip = clips->status == CAIRO_STATUS_SUCCESS && clips->num_rectangles == 1;
  if (oneClip) clip = clips->rectangles[0];
  cairo_rectangle_list_destroy(clips);
  auto whole = [](double v) { return v == std::floor(v) && std::fabs(v) < 1e7; };
  return oneClip && whole(clip.x) && whole(clip.y) && whole(clip.width) && whole(clip.height);
}

}  // namespace plot::detail
