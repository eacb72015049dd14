// Where the pages of a plotted document go: a PDF file, image files, or a
// printer (a PDF job, or its bytes in a plot file). Every file is written
// beside its target and renamed over it only when the document is
// finished whole; a sink that is aborted, or destroyed unfinished, leaves
// no file behind.
#pragma once

#include <cairo.h>

#include <memory>
#include <string>

#include "plot/devices.h"

namespace plot::detail {

class PageSink {
 public:
  virtual ~PageSink();
  // Starts a page of that size in device units (points, or pixels) and
  // answers the context to draw it on (white paper already there).
  virtual cairo_t* BeginPage(double width, double height, std::wstring* why) = 0;
  virtual bool EndPage(std::wstring* why) = 0;
  // Finishes the document: files renamed into place, the job sent.
  virtual bool Finish(std::wstring* why) = 0;
  // Device units per millimetre of paper (points, or the pixels of a
  // nominal 100 dpi for images).
  virtual double UnitsPerMm(bool pixelPaper) const = 0;
  // Whether its pages are looked at as written (a PDF file, images), so
  // that a page is made as the plot lies on the paper; a printer takes the
  // paper as fed.
  virtual bool ShowsPagesAsWritten() const = 0;
};

struct SinkRequest {
  Device device;
  bool toFile = false;
  std::string fileName;  // UTF-8 path when toFile
  std::wstring title;    // the document's name, for the PDF and the job
  int copies = 1;
  std::wstring mediaName;  // canonical, for a printer
};

std::unique_ptr<PageSink> MakeSink(const SinkRequest& request, std::wstring* why);

}  // namespace plot::detail
