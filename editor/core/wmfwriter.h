// A Windows metafile (placeable WMF: the 16-bit GDI records every reader
// of the format knows) of what the plot renderer draws. Each stroked or
// filled path comes flattened, is clipped here to the renderer's clips and
// becomes a polyline or (poly)polygon with a pen or brush of its colour,
// width and ends; dashes are cut here; texts come as their glyphs'
// outlines. The metafile maps one device unit of the renderer to a whole
// number of its units, as many as 16-bit coordinates allow, at 96 device
// units per inch.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "plot/render.h"

namespace editor {

class WmfWriter final : public plot::DrawObserver {
 public:
  // A canvas of width × height device units.
  WmfWriter(double width, double height);

  void Stroke(cairo_t* cr) override;
  void Fill(cairo_t* cr) override;
  void PushClip(cairo_t* cr) override;
  void PopClip() override;
  void PaintClip(cairo_t* cr, double alpha) override;

  // The metafile's bytes.
  std::string Finish() const;

  struct Pt {
    double x, y;
  };
  using Loop = std::vector<Pt>;

 private:
  struct Clip {
    bool rectangle = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // a rectangle's corners
    std::vector<Loop> loops;                 // else its outline
    bool evenOdd = false;
  };
  // A GDI object as created: the record's function and its parameters.
  using ObjectKey = std::pair<uint16_t, std::vector<uint16_t>>;

  void ClipPiece(const std::vector<Pt>& piece, std::vector<Loop>& out) const;
  std::vector<Loop> ClipToRectangles(const std::vector<Loop>& loops) const;
  void FillLoops(const std::vector<Loop>& loops, uint32_t colour, bool evenOdd);
  void Select(const ObjectKey& key, int& current);
  void Emit(uint16_t function, const std::vector<uint16_t>& params);
  void PutPoints(std::vector<uint16_t>& params, const Loop& loop) const;
  uint16_t Coord(double v) const;

  double m_width, m_height;
  int m_scale;  // metafile units per device unit
  std::vector<Clip> m_clips;
  std::vector<uint16_t> m_records;  // the records, in 16-bit words
  uint32_t m_maxRecord = 0;
  std::vector<bool> m_slots;  // the object table
  int m_pen = -1, m_brush = -1;
  std::map<int, ObjectKey> m_selected;
  int m_fillMode = 0;
};

}  // namespace editor
