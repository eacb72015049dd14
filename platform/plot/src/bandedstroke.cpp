#include "bandedstroke.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <system_error>
#include <thread>

#include "afx/process.h"
#include "imagetarget.h"

namespace plot::detail {

bool StrokeInBands(cairo_t* cr, const std::vector<cairo_path_data_t>& path) {
  constexpr size_t kLeastData = 16384;  // about 4000 lines: below, threads cost more than they save
  constexpr int kBands = 8;
  if (path.size() < kLeastData || path[0].header.type != CAIRO_PATH_MOVE_TO || cairo_status(cr) != CAIRO_STATUS_SUCCESS)
    return false;
  cairo_rectangle_t clip{};
  if (!PlainImageClip(cr, clip) || clip.width <= 0 || clip.height < kBands) return false;
  cairo_surface_t* target = cairo_get_target(cr);
  // How far a stroke reaches beyond its path: half its width, a miter's
  // or a square cap's more; and a pixel that antialiasing touches.
  const double width = cairo_get_line_width(cr);
  const double corner = std::max(cairo_get_line_join(cr) == CAIRO_LINE_JOIN_MITER ? cairo_get_miter_limit(cr) : 1.0,
                                 cairo_get_line_cap(cr) == CAIRO_LINE_CAP_SQUARE ? M_SQRT2 : 1.0);
  const double reach = width / 2 * std::max(corner, 1.0) + 1;
  if (!std::isfinite(reach)) return false;
  // The subpaths, with the rows they span; whether a line of the path is
  // neither horizontal nor vertical by more than cairo's grid of 1/256.
  struct Subpath {
    size_t begin, end;
    double top, bottom;
  };
  std::vector<Subpath> subpaths;
  bool slanted = false;
  struct Pt {
    double x, y;
  };
  Pt start{0, 0}, at{0, 0};
  for (size_t i = 0; i < path.size(); i += static_cast<size_t>(path[i].header.length)) {
    const cairo_path_data_t& head = path[i];
    if (head.header.length < 1 || i + static_cast<size_t>(head.header.length) > path.size()) return false;
    auto line = [&](Pt to) {
      slanted = slanted || (std::fabs(to.x - at.x) >= 1.0 / 128 && std::fabs(to.y - at.y) >= 1.0 / 128);
      at = to;
    };
    if (head.header.type == CAIRO_PATH_MOVE_TO) {
      subpaths.push_back({i, i, HUGE_VAL, -HUGE_VAL});
      start = at = Pt{path[i + 1].point.x, path[i + 1].point.y};
    } else if (head.header.type == CAIRO_PATH_LINE_TO) {
      line(Pt{path[i + 1].point.x, path[i + 1].point.y});
    } else if (head.header.type == CAIRO_PATH_CLOSE_PATH) {
      line(start);
    } else if (head.header.length >= 4) {
      at = Pt{path[i + 3].point.x, path[i + 3].point.y};
    } else {
      return false;
    }
    Subpath& s = subpaths.back();
    s.end = i + static_cast<size_t>(head.header.length);
    for (int k = 1; k < head.header.length; ++k) {
      s.top = std::min(s.top, path[i + k].point.y);
      s.bottom = std::max(s.bottom, path[i + k].point.y);
    }
  }
  if (!slanted) return false;

  double rgba[4] = {0, 0, 0, 1};
  cairo_pattern_get_rgba(cairo_get_source(cr), &rgba[0], &rgba[1], &rgba[2], &rgba[3]);
  std::vector<double> dashes(static_cast<size_t>(cairo_get_dash_count(cr)));
  double dashOffset = 0;
  cairo_get_dash(cr, dashes.data(), &dashOffset);
  cairo_surface_flush(target);
  unsigned char* pixels = cairo_image_surface_get_data(target);
  const cairo_format_t format = cairo_image_surface_get_format(target);
  const int surfaceWidth = cairo_image_surface_get_width(target),
            surfaceHeight = cairo_image_surface_get_height(target);
  const int stride = cairo_image_surface_get_stride(target);
  const int rows = static_cast<int>(clip.height);
  std::atomic<int> next{0};
  auto work = [&] {
    std::vector<cairo_path_data_t> mine;
    for (int band; (band = next++) < kBands;) {
      const double top = clip.y + rows * band / kBands, bottom = clip.y + rows * (band + 1) / kBands;
      mine.clear();
      for (const Subpath& s : subpaths)
        if (s.bottom + reach >= top && s.top - reach <= bottom)
          mine.insert(mine.end(), path.begin() + static_cast<std::ptrdiff_t>(s.begin),
                      path.begin() + static_cast<std::ptrdiff_t>(s.end));
      cairo_surface_t* rowsOf =
          cairo_image_surface_create_for_data(pixels, format, surfaceWidth, surfaceHeight, stride);
      cairo_t* b = cairo_create(rowsOf);
      cairo_rectangle(b, clip.x, clip.y, clip.width, clip.height);
      cairo_clip(b);
      cairo_rectangle(b, clip.x, top, clip.width, bottom - top);
      cairo_clip(b);
      cairo_set_operator(b, cairo_get_operator(cr));
      cairo_set_antialias(b, cairo_get_antialias(cr));
      cairo_set_tolerance(b, cairo_get_tolerance(cr));
      cairo_set_source_rgba(b, rgba[0], rgba[1], rgba[2], rgba[3]);
      cairo_set_line_width(b, width);
      cairo_set_line_cap(b, cairo_get_line_cap(cr));
      cairo_set_line_join(b, cairo_get_line_join(cr));
      cairo_set_miter_limit(b, cairo_get_miter_limit(cr));
      cairo_set_dash(b, dashes.data(), static_cast<int>(dashes.size()), dashOffset);
      if (!mine.empty()) {
        cairo_path_t part{CAIRO_STATUS_SUCCESS, mine.data(), static_cast<int>(mine.size())};
        cairo_append_path(b, &part);
        // A slanted line far off the clip, drawing nothing, keeps the
        // band's path one of slanted lines, as the whole path is.
        const double off = 2 * reach + 64;
        cairo_move_to(b, clip.x - off, clip.y - off);
        cairo_line_to(b, clip.x - off + 1, clip.y - off + 1);
        cairo_stroke(b);
      }
      cairo_destroy(b);
      cairo_surface_flush(rowsOf);
      cairo_surface_destroy(rowsOf);
    }
  };
  std::vector<std::thread> helpers;
  try {
    for (size_t i = afx::HelperThreadCount(kBands - 1); i > 0; --i) helpers.emplace_back(work);
  } catch (const std::system_error&) {
    // Fewer helpers (or none): the rest is done here.
  }
  work();
  for (std::thread& t : helpers) t.join();
  cairo_surface_mark_dirty(target);
  return true;
}

}  // namespace plot::detail
