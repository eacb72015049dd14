// Long strokes drawn in bands give the pixels of the stroke drawn whole.
#include "bandedstroke.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "cairopath.h"

namespace {

struct Look {
  double width = 1;
  cairo_line_cap_t cap = CAIRO_LINE_CAP_ROUND;
  cairo_line_join_t join = CAIRO_LINE_JOIN_ROUND;
  std::vector<double> dashes;
};

constexpr int kWidth = 256, kHeight = 203;

using plot::test::PathOf;

// The picture on a ground with something drawn before, the path stroked
// whole or in bands (then whether it was).
std::string Picture(const std::vector<cairo_path_data_t>& path, const Look& look, bool inBands, bool* banded,
                    double clipRight = kWidth) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 33 / 255.0, 40 / 255.0, 48 / 255.0);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0.8, 0.2, 0.1);
  cairo_arc(cr, 100, 90, 60, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_rectangle(cr, 0, 0, clipRight, kHeight - 3);
  cairo_clip(cr);
  cairo_set_source_rgba(cr, 1, 1, 0.5, 0.9);
  cairo_set_line_width(cr, look.width);
  cairo_set_line_cap(cr, look.cap);
  cairo_set_line_join(cr, look.join);
  cairo_set_dash(cr, look.dashes.data(), static_cast<int>(look.dashes.size()), 0.5);
  bool drawn = false;
  if (inBands) drawn = plot::detail::StrokeInBands(cr, path);
  if (!drawn) {
    cairo_path_t p{CAIRO_STATUS_SUCCESS, const_cast<cairo_path_data_t*>(path.data()), static_cast<int>(path.size())};
    cairo_append_path(cr, &p);
    cairo_stroke(cr);
  }
  if (banded) *banded = drawn;
  cairo_destroy(cr);
  cairo_surface_flush(s);
  std::string pixels(reinterpret_cast<const char*>(cairo_image_surface_get_data(s)),
                     static_cast<size_t>(cairo_image_surface_get_stride(s)) * kHeight);
  cairo_surface_destroy(s);
  return pixels;
}

// Lines of any angle and length (many far below a pixel, as a large
// drawing's lines are in its preview), some of them beyond the picture.
void Lines(cairo_t* cr, int n, double longest, bool axesToo) {
  std::mt19937 rng(13);
  std::uniform_real_distribution<double> x(-20, kWidth + 20), y(-20, kHeight + 20), l(0, longest), a(0, 2 * M_PI);
  for (int i = 0; i < n; ++i) {
    const double x0 = x(rng), y0 = y(rng), len = l(rng), angle = axesToo && i % 3 == 0 ? (i % 2) * M_PI / 2 : a(rng);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x0 + len * std::cos(angle), y0 + len * std::sin(angle));
  }
}

TEST(BandedStroke, GivesThePixelsOfTheWholeStroke) {
  struct Case {
    const char* what;
    std::function<void(cairo_t*)> draw;
    Look look;
  };
  const Case cases[] = {
      {"tiny lines, round caps", [](cairo_t* cr) { Lines(cr, 40000, 0.3, false); }, {}},
      {"lines of some pixels and on the axes, butt caps",
       [](cairo_t* cr) { Lines(cr, 20000, 12, true); },
       {2.5, CAIRO_LINE_CAP_BUTT, CAIRO_LINE_JOIN_MITER, {}}},
      {"polylines with miter joins, wide",
       [](cairo_t* cr) {
         std::mt19937 rng(7);
         std::uniform_real_distribution<double> u(0, kWidth);
         for (int i = 0; i < 3000; ++i) {
           cairo_move_to(cr, u(rng), u(rng));
           for (int k = 0; k < 4; ++k) cairo_rel_line_to(cr, u(rng) / 20 - 6, u(rng) / 20 - 6);
           if (i % 2) cairo_close_path(cr);
         }
       },
       {6, CAIRO_LINE_CAP_SQUARE, CAIRO_LINE_JOIN_MITER, {}}},
      {"dashed arcs and lines",
       [](cairo_t* cr) {
         Lines(cr, 6000, 30, true);
         for (int i = 0; i < 1500; ++i) {
           cairo_new_sub_path(cr);
           cairo_arc(cr, (i * 37) % kWidth, (i * 53) % kHeight, 1 + i % 40, 0, 1 + i % 6);
         }
       },
       {1.5, CAIRO_LINE_CAP_ROUND, CAIRO_LINE_JOIN_BEVEL, {4, 2, 0.5, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<cairo_path_data_t> path = PathOf(c.draw);
    bool banded = false;
    const std::string whole = Picture(path, c.look, false, nullptr);
    const std::string inBands = Picture(path, c.look, true, &banded);
    EXPECT_TRUE(banded);
    EXPECT_TRUE(whole == inBands) << "the pictures differ";
  }
}

TEST(BandedStroke, IsLeftToTheWholeStrokeWhereItCouldDiffer) {
  const std::vector<cairo_path_data_t> many = PathOf([](cairo_t* cr) { Lines(cr, 20000, 3, false); });
  const std::vector<cairo_path_data_t> few = PathOf([](cairo_t* cr) { Lines(cr, 500, 3, false); });
  // Horizontal and vertical lines alone, which cairo strokes as boxes.
  const std::vector<cairo_path_data_t> grid = PathOf([](cairo_t* cr) {
    for (int i = 0; i < 6000; ++i) {
      cairo_move_to(cr, i % kWidth + 0.3, 0);
      cairo_line_to(cr, i % kWidth + 0.3, kHeight);
      cairo_move_to(cr, 0, i % kHeight + 0.6);
      cairo_line_to(cr, kWidth, i % kHeight + 0.6);
    }
  });
  bool banded = true;
  Picture(few, {}, true, &banded);
  EXPECT_FALSE(banded) << "a short path";
  banded = true;
  Picture(grid, {}, true, &banded);
  EXPECT_FALSE(banded) << "horizontal and vertical lines alone";
  banded = true;
  Picture(many, {}, true, &banded, kWidth - 0.5);
  EXPECT_FALSE(banded) << "a clip not of whole pixels";
  // A group is another surface than the one its pixels go to.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(s);
  cairo_rectangle(cr, 0, 0, kWidth, kHeight);
  cairo_clip(cr);
  cairo_push_group(cr);
  EXPECT_FALSE(plot::detail::StrokeInBands(cr, many)) << "in a group";
  cairo_pop_group_to_source(cr);
  cairo_scale(cr, 2, 2);
  EXPECT_FALSE(plot::detail::StrokeInBands(cr, many)) << "a scaled user space";
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}

}  // namespace
