// The pictures raster images show: image files (PNG, JPEG, TIFF, BMP and
// the other formats gdk-pixbuf reads) as cairo surfaces, and the image's
// brightness, contrast and fade applied to them.
#pragma once

#include <cairo.h>

#include <memory>
#include <string>

namespace plot::detail {

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// The pixels of the file (a path in the file system's bytes) as an ARGB32
// surface; null, with why, when the file cannot be read as a picture.
Surface LoadRasterFile(const std::string& path, std::string& why);

// A copy of the picture with the image's adjustments (each 0 to 100):
// brightness 50 and contrast 50 leave the colours, fade 0 leaves them; fade
// blends them towards the ground (0xRRGGBB) the picture lies on.
Surface AdjustedRaster(cairo_surface_t* picture, int brightness, int contrast, int fade, unsigned ground);

}  // namespace plot::detail
