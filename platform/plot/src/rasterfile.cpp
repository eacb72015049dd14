#include "rasterfile.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace plot::detail {

Surface LoadRasterFile(const std::string& path, std::string& why) {
  GError* error = nullptr;
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path.c_str(), &error);
  if (pixbuf == nullptr) {
    why = error != nullptr && error->message != nullptr ? error->message : "not a picture";
    if (error != nullptr) g_error_free(error);
    return nullptr;
  }
  const int w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 ||
      channels < 3) {
    why = "a picture of " + std::to_string(w) + " x " + std::to_string(h) + " pixels cannot be held";
    g_object_unref(pixbuf);
    return nullptr;
  }
  const guchar* from = gdk_pixbuf_read_pixels(pixbuf);
  const int fromStride = gdk_pixbuf_get_rowstride(pixbuf);
  cairo_surface_flush(surface.get());
  unsigned char* to = cairo_image_surface_get_data(surface.get());
  const int toStride = cairo_image_surface_get_stride(surface.get());
  for (int y = 0; y < h; ++y) {
    const guchar* p = from + static_cast<std::ptrdiff_t>(y) * fromStride;
    auto* q = reinterpret_cast<std::uint32_t*>(to + static_cast<std::ptrdiff_t>(y) * toStride);
    for (int x = 0; x < w; ++x, p += channels) {
      const unsigned a = alpha ? p[3] : 255;
      // cairo holds colours premultiplied by their alpha.
      const auto pre = [a](unsigned c) { return (c * a + 127) / 255; };
      q[x] = (a << 24) | (pre(p[0]) << 16) | (pre(p[1]) << 8) | pre(p[2]);
    }
  }
  cairo_surface_mark_dirty(surface.get());
  g_object_unref(pixbuf);
  return surface;
}

Surface AdjustedRaster(cairo_surface_t* picture, int brightness, int contrast, int fade, unsigned ground) {
  const int w = cairo_image_surface_get_width(picture), h = cairo_image_surface_get_height(picture);
  Surface out(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  if (cairo_surface_status(out.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  // Contrast scales about the middle grey (0 flattens to it, 100 doubles
  // it), brightness shifts (0 black, 100 white), fade blends towards the
  // ground.
  const double scale = std::clamp(contrast, 0, 100) / 50.0;
  const double shift = (std::clamp(brightness, 0, 100) - 50) / 50.0 * 255.0;
  const double toGround = std::clamp(fade, 0, 100) / 100.0;
  const double groundOf[3] = {static_cast<double>((ground >> 16) & 0xFF), static_cast<double>((ground >> 8) & 0xFF),
                              static_cast<double>(ground & 0xFF)};
  cairo_surface_flush(picture);
  const unsigned char* from = cairo_image_surface_get_data(picture);
  unsigned char* to = cairo_image_surface_get_data(out.get());
  const int fromStride = cairo_image_surface_get_stride(picture), toStride = cairo_image_surface_get_stride(out.get());
  for (int y = 0; y < h; ++y) {
    const auto* p = reinterpret_cast<const std::uint32_t*>(from + static_cast<std::ptrdiff_t>(y) * fromStride);
    auto* q = reinterpret_cast<std::uint32_t*>(to + static_cast<std::ptrdiff_t>(y) * toStride);
    for (int x = 0; x < w; ++x) {
      const unsigned a = p[x] >> 24;
      std::uint32_t v = a << 24;
      for (int c = 0; c < 3; ++c) {
        const int bit = 16 - 8 * c;
        // Adjusted as the colour itself, premultiplied again after.
        double value = a == 0 ? 0 : ((p[x] >> bit) & 0xFF) * 255.0 / a;
        value = (value - 127.5) * scale + 127.5 + shift;
        value = value + (groundOf[c] - value) * toGround;
        const double clamped = std::clamp(value, 0.0, 255.0);
        v |= static_cast<std::uint32_t>(std::lround(clamped * a / 255.0)) << bit;
      }
      q[x] = v;
    }
  }
  cairo_surface_mark_dirty(out.get());
  return out;
}

}  // namespace plot::detail
