// Lines no wider than a pixel, drawn aliased on an image.
#pragma once

#include <cairo.h>

#include <vector>

namespace plot::detail {

// Strokes a path (cr's user space) with cr's look as lines of one pixel,
// aliased: along each line one pixel for every pixel step on its longer
// axis, from the pixel holding its start to the one holding its end;
// curves flattened to cr's tolerance, dashes as cr's, a subpath of no
// length one pixel (unless its ends are butt). That is how the CAD program
// draws a drawing's preview, and it takes a small part of the time cairo's
// aliased stroker takes (which gives such a line one or two pixels a step,
// as its polygon of a pixel's width covers their centres). False, with
// nothing drawn, where cr is not such a case: antialiasing not off, a line
// wider than a pixel or of no width, a surface other than an image of
// 32-bit pixels, a group, a transformed user space or device, a clip other
// than one rectangle of whole pixels, a source other than one opaque
// colour, an operator other than over, dashes of less than a quarter of a
// pixel a period.
bool StrokeHairline(cairo_t* cr, const std::vector<cairo_path_data_t>& path);

}  // namespace plot::detail
