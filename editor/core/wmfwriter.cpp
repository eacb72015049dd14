#include "wmfwriter.h"

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

// Record functions and values of the format.
constexpr uint16_t kSetBkMode = 0x0102;
constexpr uint16_t kSetMapMode = 0x0103;
constexpr uint16_t kSetPolyFillMode = 0x0106;
constexpr uint16_t kSetWindowOrg = 0x020B;
constexpr uint16_t kSetWindowExt = 0x020C;
constexpr uint16_t kSelectObject = 0x012D;
constexpr uint16_t kDeleteObject = 0x01F0;
constexpr uint16_t kCreatePenIndirect = 0x02FA;
constexpr uint16_t kCreateBrushIndirect = 0x02FC;
constexpr uint16_t kPolygon = 0x0324;
constexpr uint16_t kPolyline = 0x0325;
constexpr uint16_t kPolyPolygon = 0x0538;
constexpr uint16_t kTransparent = 1;
constexpr uint16_t kAnisotropic = 8;
constexpr uint16_t kAlternate = 1;
constexpr uint16_t kWinding = 2;
constexpr uint16_t kPenNull = 5;
constexpr uint16_t kPenEndFlat = 0x0200;
constexpr uint16_t kPenEndSquare = 0x0100;
constexpr uint16_t kBrushSolid = 0;
constexpr uint16_t kBrushNull = 1;
// A polyline's points per record; longer ones go on in the next.
constexpr size_t kMaxPoints = 16000;

using Pt = WmfWriter::Pt;
using Loop = WmfWriter::Loop;

uint16_t Lo(uint32_t v) { return static_cast<uint16_t>(v & 0xFFFF); }
uint16_t Hi(uint32_t v) { return static_cast<uint16_t>(v >> 16); }

// The current path of cr in device units, one loop per sub-path; closed
// tells which were closed.
std::vector<Loop> FlatPath(cairo_t* cr, std::vector<bool>* closed) {
  std::vector<Loop> loops;
  cairo_path_t* path = cairo_copy_path_flat(cr);
  if (path->status == CAIRO_STATUS_SUCCESS) {
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
      const cairo_path_data_t& d = path->data[i];
      auto point = [&] {
        double x = path->data[i + 1].point.x, y = path->data[i + 1].point.y;
        cairo_user_to_device(cr, &x, &y);
        return Pt{x, y};
      };
      switch (d.header.type) {
        case CAIRO_PATH_MOVE_TO:
          loops.push_back({point()});
          if (closed) closed->push_back(false);
          break;
        case CAIRO_PATH_LINE_TO:
          if (loops.empty()) {
            loops.emplace_back();
            if (closed) closed->push_back(false);
          }
          loops.back().push_back(point());
          break;
        case CAIRO_PATH_CLOSE_PATH:
          if (closed && !closed->empty()) closed->back() = true;
          break;
        default: break;  // flattened: no curves
      }
    }
  }
  cairo_path_destroy(path);
  return loops;
}

uint32_t ColourRef(double r, double g, double b) {
  auto byte = [](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return byte(r) | (byte(g) << 8) | (byte(b) << 16);
}

// The colour of cr's source (black when it is no plain colour), over white
// with alpha.
uint32_t SourceColour(cairo_t* cr, double alpha = 1) {
  double r = 0, g = 0, b = 0, a = 1;
  if (cairo_pattern_get_rgba(cairo_get_source(cr), &r, &g, &b, &a) != CAIRO_STATUS_SUCCESS) r = g = b = 0, a = 1;
  a *= alpha;
  return ColourRef(r * a + 1 - a, g * a + 1 - a, b * a + 1 - a);
}

bool Inside(const std::vector<Loop>& loops, bool evenOdd, Pt p) {
  int winding = 0, crossings = 0;
  for (const Loop& loop : loops) {
    for (size_t i = 0, n = loop.size(); i < n; ++i) {
      const Pt a = loop[i], b = loop[(i + 1) % n];
      if ((a.y <= p.y) == (b.y <= p.y)) continue;
      const double x = a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x);
      if (x > p.x) {
        ++crossings;
        winding += b.y > a.y ? 1 : -1;
      }
    }
  }
  return evenOdd ? (crossings & 1) != 0 : winding != 0;
}

// The loop cut to the rectangle (Sutherland–Hodgman, one edge at a time).
Loop ClipLoop(Loop loop, double x0, double y0, double x1, double y1) {
  auto edge = [&](auto inside, auto cross) {
    Loop out;
    for (size_t i = 0, n = loop.size(); i < n; ++i) {
      const Pt a = loop[(i + n - 1) % n], b = loop[i];
      const bool ia = inside(a), ib = inside(b);
      if (ib) {
        if (!ia) out.push_back(cross(a, b));
        out.push_back(b);
      } else if (ia) {
        out.push_back(cross(a, b));
      }
    }
    loop = std::move(out);
  };
  auto atX = [](double x) {
    return [x](Pt a, Pt b) { return Pt{x, a.y + (x - a.x) / (b.x - a.x) * (b.y - a.y)}; };
  };
  auto atY = [](double y) {
    return [y](Pt a, Pt b) { return Pt{a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x), y}; };
  };
  edge([&](Pt p) { return p.x >= x0; }, atX(x0));
  edge([&](Pt p) { return p.x <= x1; }, atX(x1));
  edge([&](Pt p) { return p.y >= y0; }, atY(y0));
  edge([&](Pt p) { return p.y <= y1; }, atY(y1));
  return loop;
}

// The pieces a dash pattern leaves of a polyline (cairo's rules: the
// pattern starts again on each sub-path, offset into it).
std::vector<Loop> Dashed(const Loop& line, const std::vector<double>& dashes, double offset) {
  double total = 0;
  for (double d : dashes) total += d;
  if (dashes.empty() || !(total > 0)) return {line};
  size_t index = 0;
  double left = dashes[0];
  bool on = true;
  offset = std::fmod(offset, total);
  if (offset < 0) offset += total;
  while (offset > 0) {
    if (offset < left) {
      left -= offset;
      break;
    }
    offset -= left;
    index = (index + 1) % dashes.size();
    left = dashes[index];
    on = !on;
  }
  std::vector<Loop> pieces;
  if (on) pieces.push_back({line.front()});
  for (size_t i = 1; i < line.size(); ++i) {
    Pt a = line[i - 1];
    const Pt b = line[i];
    double length = std::hypot(b.x - a.x, b.y - a.y);
    while (length > left) {
      const double t = left / length;
      a = Pt{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
      length -= left;
      if (on) pieces.back().push_back(a);
      index = (index + 1) % dashes.size();
      left = dashes[index];
      on = !on;
      if (on) pieces.push_back({a});
    }
    left -= length;
    if (on) pieces.back().push_back(b);
  }
  // A dash of length 0 is a dot: two equal points.
  for (Loop& piece : pieces)
    if (piece.size() == 1) piece.push_back(piece.front());
  return pieces;
}

}  // namespace

WmfWriter::WmfWriter(double width, double height)
    : m_width(std::max(width, 1.0)), m_height(std::max(height, 1.0)) {
  m_scale = std::clamp(static_cast<int>(32000 / std::max(m_width, m_height)), 1, 20);
  const uint16_t w = Coord(m_width), h = Coord(m_height);
  Emit(kSetMapMode, {kAnisotropic});
  Emit(kSetWindowOrg, {0, 0});
  Emit(kSetWindowExt, {h, w});
  Emit(kSetBkMode, {kTransparent});
}

uint16_t WmfWriter::Coord(double v) const {
  return static_cast<uint16_t>(static_cast<int16_t>(std::clamp(std::lround(v * m_scale), -32768L, 32767L)));
}

void WmfWriter::Emit(uint16_t function, const std::vector<uint16_t>& params) {
  const uint32_t size = static_cast<uint32_t>(3 + params.size());
  m_records.push_back(Lo(size));
  m_records.push_back(Hi(size));
  m_records.push_back(function);
  m_records.insert(m_records.end(), params.begin(), params.end());
  m_maxRecord = std::max(m_maxRecord, size);
}

void WmfWriter::PutPoints(std::vector<uint16_t>& params, const Loop& loop) const {
  for (const Pt& p : loop) {
    params.push_back(Coord(p.x));
    params.push_back(Coord(p.y));
  }
}

// Makes the pen or brush current: created when it differs from the one
// selected, which is then deleted. A new object takes the lowest free
// entry of the object table, as readers number them.
void WmfWriter::Select(const ObjectKey& key, int& current) {
  if (current >= 0 && m_selected[current] == key) return;
  auto free = std::find(m_slots.begin(), m_slots.end(), false);
  const int slot = static_cast<int>(free - m_slots.begin());
  if (free == m_slots.end()) m_slots.push_back(true);
  else *free = true;
  Emit(key.first, key.second);
  Emit(kSelectObject, {static_cast<uint16_t>(slot)});
  if (current >= 0) {
    Emit(kDeleteObject, {static_cast<uint16_t>(current)});
    m_slots[current] = false;
    m_selected.erase(current);
  }
  m_selected[slot] = key;
  current = slot;
}

void WmfWriter::Stroke(cairo_t* cr) {
  std::vector<bool> closed;
  std::vector<Loop> lines = FlatPath(cr, &closed);
  std::vector<double> dashes(static_cast<size_t>(cairo_get_dash_count(cr)));
  double offset = 0;
  if (!dashes.empty()) cairo_get_dash(cr, dashes.data(), &offset);
  double wx = cairo_get_line_width(cr), wy = 0;
  cairo_user_to_device_distance(cr, &wx, &wy);
  std::vector<Loop> visible;
  for (size_t i = 0; i < lines.size(); ++i) {
    Loop& line = lines[i];
    // A lone move draws nothing; a closed one is a dot.
    if (line.empty() || (line.size() == 1 && !closed[i])) continue;
    if (closed[i]) line.push_back(line.front());
    for (const Loop& piece : Dashed(line, dashes, offset)) ClipPiece(piece, visible);
  }
  if (visible.empty()) return;
  uint16_t style = 0;  // solid, round ends and joins
  if (cairo_get_line_cap(cr) == CAIRO_LINE_CAP_BUTT) style |= kPenEndFlat;
  else if (cairo_get_line_cap(cr) == CAIRO_LINE_CAP_SQUARE) style |= kPenEndSquare;
  const uint32_t colour = SourceColour(cr);
  const auto width = static_cast<uint16_t>(std::clamp(std::lround(std::hypot(wx, wy) * m_scale), 1L, 32767L));
  Select({kCreatePenIndirect, {style, width, 0, Lo(colour), Hi(colour)}}, m_pen);
  for (const Loop& line : visible) {
    for (size_t start = 0; start + 1 < line.size(); start += kMaxPoints - 1) {
      const size_t end = std::min(line.size(), start + kMaxPoints);
      std::vector<uint16_t> params{static_cast<uint16_t>(end - start)};
      PutPoints(params, Loop(line.begin() + static_cast<std::ptrdiff_t>(start),
                             line.begin() + static_cast<std::ptrdiff_t>(end)));
      Emit(kPolyline, params);
    }
  }
}

// What of a polyline lies inside every clip, as polylines.
void WmfWriter::ClipPiece(const std::vector<Pt>& piece, std::vector<Loop>& out) const {
  bool joined = false;  // the last piece in out ends where this segment starts
  for (size_t i = 0; i + 1 < piece.size(); ++i) {
    const Pt a = piece[i], b = piece[i + 1];
    const double dx = b.x - a.x, dy = b.y - a.y;
    std::vector<std::pair<double, double>> spans{{0.0, 1.0}};
    auto along = [&](double t) { return Pt{a.x + dx * t, a.y + dy * t}; };
    std::vector<Clip> clips = m_clips;
    Clip canvas;
    canvas.rectangle = true;
    canvas.x1 = m_width;
    canvas.y1 = m_height;
    clips.push_back(canvas);
    for (const Clip& clip : clips) {
      std::vector<std::pair<double, double>> kept;
      if (clip.rectangle) {
        // Liang–Barsky.
        double t0 = 0, t1 = 1;
        bool outside = false;
        auto cut = [&](double p, double q) {
          if (p == 0) {
            if (q < 0) outside = true;
            return;
          }
          const double r = q / p;
          if (p < 0) t0 = std::max(t0, r);
          else t1 = std::min(t1, r);
        };
        cut(-dx, a.x - clip.x0);
        cut(dx, clip.x1 - a.x);
        cut(-dy, a.y - clip.y0);
        cut(dy, clip.y1 - a.y);
        if (outside || t0 > t1) t1 = t0 - 1;
        for (auto [s0, s1] : spans) {
          const double u0 = std::max(s0, t0), u1 = std::min(s1, t1);
          if (u0 <= u1) kept.emplace_back(u0, u1);
        }
      } else {
        // Split where the segment crosses the outline; keep what lies inside.
        std::vector<double> cuts{0.0, 1.0};
        for (const Loop& loop : clip.loops) {
          for (size_t k = 0, n = loop.size(); k < n; ++k) {
            const Pt c = loop[k], d = loop[(k + 1) % n];
            const double ex = d.x - c.x, ey = d.y - c.y;
            const double den = dx * ey - dy * ex;
            if (den == 0) continue;
            const double t = ((c.x - a.x) * ey - (c.y - a.y) * ex) / den;
            const double u = ((c.x - a.x) * dy - (c.y - a.y) * dx) / den;
            if (t > 0 && t < 1 && u >= 0 && u <= 1) cuts.push_back(t);
          }
        }
        std::sort(cuts.begin(), cuts.end());
        for (size_t k = 0; k + 1 < cuts.size(); ++k) {
          if (!(cuts[k + 1] > cuts[k]) || !Inside(clip.loops, clip.evenOdd, along((cuts[k] + cuts[k + 1]) / 2)))
            continue;
          for (auto [s0, s1] : spans) {
            const double u0 = std::max(s0, cuts[k]), u1 = std::min(s1, cuts[k + 1]);
            if (u0 < u1) kept.emplace_back(u0, u1);
          }
        }
        // A segment of no length: a dot, kept where it is inside.
        if (dx == 0 && dy == 0 && !Inside(clip.loops, clip.evenOdd, a)) kept.clear();
        else if (dx == 0 && dy == 0) kept = spans;
      }
      spans = std::move(kept);
      if (spans.empty()) break;
    }
    for (auto [t0, t1] : spans) {
      if (joined && t0 == 0) {
        out.back().push_back(along(t1));
      } else {
        out.push_back({along(t0), along(t1)});
      }
      joined = t1 == 1;
    }
    if (spans.empty() || spans.back().second != 1) joined = false;
  }
}

std::vector<Loop> WmfWriter::ClipToRectangles(const std::vector<Loop>& loops) const {
  double x0 = 0, y0 = 0, x1 = m_width, y1 = m_height;
  for (const Clip& clip : m_clips) {
    if (!clip.rectangle) continue;
    x0 = std::max(x0, clip.x0);
    y0 = std::max(y0, clip.y0);
    x1 = std::min(x1, clip.x1);
    y1 = std::min(y1, clip.y1);
  }
  std::vector<Loop> out;
  if (x0 >= x1 || y0 >= y1) return out;
  for (const Loop& loop : loops) {
    Loop cut = ClipLoop(loop, x0, y0, x1, y1);
    if (cut.size() >= 3) out.push_back(std::move(cut));
  }
  return out;
}

void WmfWriter::FillLoops(const std::vector<Loop>& loops, uint32_t colour, bool evenOdd) {
  const std::vector<Loop> visible = ClipToRectangles(loops);
  if (visible.empty()) return;
  const int mode = evenOdd ? kAlternate : kWinding;
  if (mode != m_fillMode) {
    Emit(kSetPolyFillMode, {static_cast<uint16_t>(mode)});
    m_fillMode = mode;
  }
  Select({kCreatePenIndirect, {kPenNull, 0, 0, 0, 0}}, m_pen);
  Select({kCreateBrushIndirect, {kBrushSolid, Lo(colour), Hi(colour), 0}}, m_brush);
  std::vector<uint16_t> params;
  if (visible.size() == 1) {
    params.push_back(static_cast<uint16_t>(visible[0].size()));
    PutPoints(params, visible[0]);
    Emit(kPolygon, params);
  } else {
    params.push_back(static_cast<uint16_t>(visible.size()));
    for (const Loop& loop : visible) params.push_back(static_cast<uint16_t>(loop.size()));
    for (const Loop& loop : visible) PutPoints(params, loop);
    Emit(kPolyPolygon, params);
  }
}

void WmfWriter::Fill(cairo_t* cr) {
  std::vector<Loop> loops = FlatPath(cr, nullptr);
  std::erase_if(loops, [](const Loop& l) { return l.size() < 3; });
  if (loops.empty()) return;
  FillLoops(loops, SourceColour(cr), cairo_get_fill_rule(cr) == CAIRO_FILL_RULE_EVEN_ODD);
}

void WmfWriter::PushClip(cairo_t* cr) {
  Clip clip;
  clip.loops = FlatPath(cr, nullptr);
  std::erase_if(clip.loops, [](const Loop& l) { return l.size() < 3; });
  clip.evenOdd = cairo_get_fill_rule(cr) == CAIRO_FILL_RULE_EVEN_ODD;
  // One upright rectangle is kept as its corners: fills are cut to it too.
  if (clip.loops.size() == 1 && (clip.loops[0].size() == 4 || clip.loops[0].size() == 5)) {
    const Loop& l = clip.loops[0];
    bool upright = true;
    for (size_t i = 0; i < 4; ++i) {
      const Pt p = l[i], q = l[(i + 1) % 4];
      if (p.x != q.x && p.y != q.y) upright = false;
    }
    if (upright) {
      clip.rectangle = true;
      clip.x0 = std::min({l[0].x, l[1].x, l[2].x, l[3].x});
      clip.x1 = std::max({l[0].x, l[1].x, l[2].x, l[3].x});
      clip.y0 = std::min({l[0].y, l[1].y, l[2].y, l[3].y});
      clip.y1 = std::max({l[0].y, l[1].y, l[2].y, l[3].y});
    }
  }
  m_clips.push_back(std::move(clip));
}

void WmfWriter::PopClip() {
  if (!m_clips.empty()) m_clips.pop_back();
}

void WmfWriter::PaintClip(cairo_t* cr, double alpha) {
  // The innermost outline clip is the area painted (a hatch's boundary).
  for (auto it = m_clips.rbegin(); it != m_clips.rend(); ++it) {
    if (it->rectangle) continue;
    FillLoops(it->loops, SourceColour(cr, alpha), it->evenOdd);
    return;
  }
  const double x0 = 0, y0 = 0;
  FillLoops({{{x0, y0}, {m_width, y0}, {m_width, m_height}, {x0, m_height}}}, SourceColour(cr, alpha), false);
}

std::string WmfWriter::Finish() const {
  std::vector<uint16_t> words;
  // The placeable header: its key, bounds, units per inch and checksum.
  const uint16_t right = Coord(m_width), bottom = Coord(m_height);
  const uint32_t key = 0x9AC6CDD7;
  const std::vector<uint16_t> placeable{Lo(key), Hi(key), 0, 0, 0, right, bottom,
                                        static_cast<uint16_t>(96 * m_scale), 0, 0};
  uint16_t checksum = 0;
  for (uint16_t w : placeable) checksum ^= w;
  words.insert(words.end(), placeable.begin(), placeable.end());
  words.push_back(checksum);
  // The metafile header: memory metafile, 9 words, version 3.
  const uint32_t size = static_cast<uint32_t>(9 + m_records.size() + 3);
  const auto objects = static_cast<uint16_t>(std::max<size_t>(m_slots.size(), 1));
  words.insert(words.end(), {1, 9, 0x0300, Lo(size), Hi(size), objects, Lo(std::max<uint32_t>(m_maxRecord, 3)),
                             Hi(std::max<uint32_t>(m_maxRecord, 3)), 0});
  words.insert(words.end(), m_records.begin(), m_records.end());
  words.insert(words.end(), {3, 0, 0});  // end of file
  std::string bytes;
  bytes.reserve(words.size() * 2);
  for (uint16_t w : words) {
    bytes.push_back(static_cast<char>(w & 0xFF));
    bytes.push_back(static_cast<char>(w >> 8));
  }
  return bytes;
}

}  // namespace editor
