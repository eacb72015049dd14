// The pictures of the ribbon, drawn as vectors on a 32 × 32 grid and
// rendered at the size and scale asked, so that they stay sharp on any
// display.
#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/image.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "mainwnd/ribbon.h"

namespace {

// Colours of the pictures.
const wxColour kInk(64, 72, 86);
const wxColour kPaper(255, 255, 255);
const wxColour kBlue(43, 108, 176);
const wxColour kLightBlue(190, 218, 244);
const wxColour kGreen(47, 133, 90);
const wxColour kRed(197, 48, 48);
const wxColour kOrange(221, 107, 32);
const wxColour kYellow(236, 182, 58);
const wxColour kPurple(107, 70, 193);
const wxColour kTeal(44, 122, 123);
const wxColour kGray(140, 148, 160);

// Draws on a borrowed graphics context in units of the 32 × 32 grid, with y growing downwards. Pen
// and brush are state of the context and outlast a call, so the shape helpers set what they need
// themselves and do not rely on what an earlier one left behind.
class CPainter {
 public:
  explicit CPainter(wxGraphicsContext* gc) : m_gc(gc) {}

  // The width is in grid units and grows with the picture: at 64 pixels the context scales by 2,
  // and a width of 1.4 becomes 2.8 pixels.
  void Pen(const wxColour& c, double width = 1.4) {
    m_gc->SetPen(m_gc->CreatePen(wxGraphicsPenInfo(c).Width(width).Join(wxJOIN_ROUND).Cap(wxCAP_ROUND)));
  }
  void NoPen() { m_gc->SetPen(wxNullGraphicsPen); }
  void Brush(const wxColour& c) { m_gc->SetBrush(wxBrush(c)); }
  void NoBrush() { m_gc->SetBrush(wxNullGraphicsBrush); }

  // A fill with alpha 0 leaves just the outline. A radius of half the shorter side gives fully
  // rounded ends, as with height 9 and radius 4.5.
  void Rect(double x, double y, double w, double h, const wxColour& fill, const wxColour& line, double r = 0) {
    Brush(fill);
    Pen(line);
    if (r > 0) m_gc->DrawRoundedRectangle(x, y, w, h, r);
    else m_gc->DrawRectangle(x, y, w, h);
  }
  void Line(double x1, double y1, double x2, double y2, const wxColour& c, double width = 1.4) {
    Pen(c, width);
    m_gc->StrokeLine(x1, y1, x2, y2);
  }
  void Circle(double cx, double cy, double r, const wxColour& fill, const wxColour& line) {
    Brush(fill);
    Pen(line);
    // The ellipse is given by its bounding box: centre 16, 16 with radius 13 starts at 3, 3 and is
    // 26 wide, which leaves 3 units to the edge of the grid.
    m_gc->DrawEllipse(cx - r, cy - r, 2 * r, 2 * r);
  }
  // The path is closed here, so the caller lists each corner once and does not repeat the first.
  // The outline is centred on the corners and reaches half a pen width beyond them.
  void Polygon(std::initializer_list<wxPoint2DDouble> points, const wxColour& fill, const wxColour& line) {
    wxGraphicsPath path = m_gc->CreatePath();
    bool first = true;
    for (const wxPoint2DDouble& p : points) {
      if (first) path.MoveToPoint(p);
      else path.AddLineToPoint(p);
      first = false;
    }
    path.CloseSubpath();
    Brush(fill);
    Pen(line);
    m_gc->DrawPath(path);
  }
  // Unlike Polygon, the path stays open and is just stroked, so the area between the points is not
  // filled.
  void Polyline(std::initializer_list<wxPoint2DDouble> points, const wxColour& c, double width = 1.6) {
    wxGraphicsPath path = m_gc->CreatePath();
    bool first = true;
    for (const wxPoint2DDouble& p : points) {
      if (first) path.MoveToPoint(p);
      else path.AddLineToPoint(p);
      first = false;
    }
    NoBrush();
    Pen(c, width);
    m_gc->StrokePath(path);
  }
  // The point x, y is the centre of the text, not its upper left corner. A height of 9 asks for a
  // font 90 units high, which the scale of 0.1 brings back to 9. The width of 0 leaves the letter
  // widths to the font.
  void Text(const wxString& text, double x, double y, double height, const wxColour& c, bool bold = true) {
    wxFont font(wxFontInfo(wxSize(0, static_cast<int>(std::lround(height * 10)))).Family(wxFONTFAMILY_SWISS).Bold(bold));
    // Text is laid out at ten times the size and scaled down, so that its
    // metrics do not snap to whole pixels of the grid.
    m_gc->PushState();
    m_gc->Translate(x, y);
    m_gc->Scale(0.1, 0.1);
    m_gc->SetFont(font, c);
    double w = 0, h = 0;
    // The extent is measured in the enlarged units, the same ones DrawText uses after the scaling,
    // so half of it can be subtracted directly to centre the text.
    m_gc->GetTextExtent(text, &w, &h);
    m_gc->DrawText(text, -w / 2, -h / 2);
    // Must pair with the PushState above; otherwise the shapes that follow would be drawn at a
    // tenth of their size and from the wrong origin.
    m_gc->PopState();
  }

  // A sheet of paper with a folded corner, and lines of text on it.
  void Sheet(double x, double y, double w, double h, bool lines = true) {
    // The fold takes 0.3 of the shorter side, so a sheet of 18 × 24 gets a corner of 5.4.
    const double f = std::min(w, h) * 0.3;
    Polygon({{x, y}, {x + w - f, y}, {x + w, y + f}, {x + w, y + h}, {x, y + h}}, kPaper, kInk);
    Polygon({{x + w - f, y}, {x + w - f, y + f}, {x + w, y + f}}, wxColour(225, 229, 235), kInk);
    // Lines start 3 below the fold and stop 2 above the lower edge. A sheet at y 2 with height 24
    // gets them at 10.4, 13.9, 17.4 and 20.9; the next, at 24.4, is past the limit of 24. Very
    // small sheets pass false to stay plain.
    if (lines)
      for (double ly = y + f + 3; ly < y + h - 2; ly += 3.5) Line(x + 3, ly, x + w - 3, ly, kGray, 1.2);
  }
  // The back, with its raised right half, is painted first. The front starts 5 below the top and
  // covers the rest of it, so the height must be more than 5.
  void Folder(double x, double y, double w, double h) {
    Polygon({{x, y + 3}, {x + w * 0.4, y + 3}, {x + w * 0.5, y}, {x + w, y}, {x + w, y + h}, {x, y + h}},
            wxColour(246, 200, 92), wxColour(176, 124, 30));
    Rect(x, y + 5, w, h - 5, kYellow, wxColour(176, 124, 30));
  }
  // A round badge at the lower right with a sign in it.
  void Badge(double cx, double cy, const wxColour& fill, char sign) {
    // The radius is fixed, so the centre should keep more than 6 units from the edge of the grid:
    // at 23, 24 the disc reaches 29 across and 30 down. A lightness of 70 is darker than the fill,
    // since 100 means unchanged. An unknown sign leaves the disc empty.
    Circle(cx, cy, 6, fill, fill.ChangeLightness(70));
    switch (sign) {
      case '+': Line(cx - 3.2, cy, cx + 3.2, cy, kPaper, 2); Line(cx, cy - 3.2, cx, cy + 3.2, kPaper, 2); break;
      case 'x': Line(cx - 2.6, cy - 2.6, cx + 2.6, cy + 2.6, kPaper, 2); Line(cx - 2.6, cy + 2.6, cx + 2.6, cy - 2.6, kPaper, 2); break;
      case '>': Polyline({{cx - 2.5, cy}, {cx + 2.5, cy}}, kPaper, 2); Polyline({{cx, cy - 2.8}, {cx + 2.8, cy}, {cx, cy + 2.8}}, kPaper, 2); break;
      case '?': Text("?", cx, cy + 0.3, 9, kPaper); break;
      case 'i': Text("i", cx, cy + 0.3, 9, kPaper); break;
      default: break;
    }
  }
  // The tip lies exactly on x2, y2, and the head grows with the width. Arrow(2, 16, 16, 16) at
  // width 2.6 has a head 5.72 long, with its rear corners at x 10.28 and y about 12 and 20.
  void Arrow(double x1, double y1, double x2, double y2, const wxColour& c, double width = 2.6) {
    const double a = std::atan2(y2 - y1, x2 - x1);
    const double head = width * 2.2;
    // The shaft ends 0.6 of a head before the tip, here at x 12.57, so that its round cap stays
    // hidden under the head and does not blunt the point.
    Line(x1, y1, x2 - std::cos(a) * head * 0.6, y2 - std::sin(a) * head * 0.6, c, width);
    Polygon({{x2, y2},
             {x2 - head * std::cos(a) + head * 0.7 * std::sin(a), y2 - head * std::sin(a) - head * 0.7 * std::cos(a)},
             {x2 - head * std::cos(a) - head * 0.7 * std::sin(a), y2 - head * std::sin(a) + head * 0.7 * std::cos(a)}},
            c, c);
  }
  // Rows of a list, the selected ones in blue.
  void ListRows(double x, double y, double w, int rows, unsigned selectedMask) {
    // A row takes 5 units and the border 2 more, so four rows are 22 high and, from y 6, end at
    // 28.
    Rect(x, y, w, rows * 5 + 2, kPaper, kInk, 1);
    for (int i = 0; i < rows; ++i) {
      const double ry = y + 1 + i * 5;
      // Bit i stands for row i counted from the top, so 0b0100 marks the third row. The mark is
      // painted before the dot and the line, which would otherwise be covered.
      if (selectedMask & (1u << i)) Rect(x + 1, ry + 0.5, w - 2, 4, kLightBlue, kLightBlue);
      // The dots alternate, starting with blue in the first row.
      Circle(x + 4, ry + 2.5, 1.3, i % 2 ? kGreen : kBlue, i % 2 ? kGreen : kBlue);
      Line(x + 7, ry + 2.5, x + w - 3, ry + 2.5, kGray, 1.2);
    }
  }
  void Gear(double cx, double cy, double r, const wxColour& c) {
    wxGraphicsPath path = m_gc->CreatePath();
    const int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i) {
      // The circle is split into 16 steps of 22.5 degrees, alternately tooth and gap. Both ends of
      // a step lie on the same radius, so the jump from one radius to the next forms the straight
      // flank of a tooth.
      const double a0 = i * M_PI / teeth, a1 = (i + 1) * M_PI / teeth;
      // Gaps reach 0.78 of the radius: a gear of radius 13 has its gaps at 10.14.
      const double rr = i % 2 ? r * 0.78 : r;
      if (i == 0) path.MoveToPoint(cx + rr * std::cos(a0), cy + rr * std::sin(a0));
      else path.AddLineToPoint(cx + rr * std::cos(a0), cy + rr * std::sin(a0));
      path.AddLineToPoint(cx + rr * std::cos(a1), cy + rr * std::sin(a1));
    }
    path.CloseSubpath();
    Brush(c);
    Pen(c.ChangeLightness(70), 1);
    m_gc->DrawPath(path);
    // The hole is a disc in paper white, not an opening, so whatever lies behind the gear does not
    // show through it.
    Circle(cx, cy, r * 0.35, kPaper, c.ChangeLightness(70));
  }
  // A drawing frame with its title block.
  void DrawingFrame(double x, double y, double w, double h) {
    Rect(x, y, w, h, kPaper, kInk);
    Rect(x + 2, y + 2, w - 4, h - 4, kPaper, kBlue);
    // The title block has a fixed size, and its corner meets that of the inner border. For a frame
    // of 28 × 22 at 2, 3 it runs from 20, 18 to 28, 23.
    Rect(x + w - 12, y + h - 7, 10, 5, wxColour(220, 232, 246), kBlue);
  }
  // The pencil fills a box of 10 × 10 whose upper left corner is x, y. It points to the lower
  // left, with the tip at x, y + 10, and the second triangle darkens that tip.
  void Pencil(double x, double y, const wxColour& c) {
    Polygon({{x, y + 10}, {x + 1, y + 7}, {x + 8, y}, {x + 10, y + 2}, {x + 3, y + 9}}, c, c.ChangeLightness(70));
    Polygon({{x, y + 10}, {x + 1, y + 7}, {x + 3, y + 9}}, kInk, kInk);
  }
  // The shutter and the label are fractions of the side, so the disk can be drawn at several
  // sizes: at side 20 the label is 12.8 × 7.6.
  void Floppy(double x, double y, double s) {
    Rect(x, y, s, s, kBlue, kBlue.ChangeLightness(70), 1.5);
    Rect(x + s * 0.22, y + 1, s * 0.56, s * 0.34, kPaper, kPaper);
    Rect(x + s * 0.18, y + s * 0.56, s * 0.64, s * 0.38, wxColour(220, 232, 246), wxColour(220, 232, 246));
  }
  void Magnifier(double cx, double cy, double r) {
    // The handle starts at 0.7 of the radius on both axes, which is about the rim, and is drawn
    // first so that the lens covers its round end. The lens is slightly transparent and lets a
    // little of the list show through.
    Line(cx + r * 0.7, cy + r * 0.7, cx + r * 1.8, cy + r * 1.8, kInk, 3);
    Circle(cx, cy, r, wxColour(220, 236, 250, 220), kInk);
  }

 private:
  // Borrowed, not owned: the context must outlive the painter.
  wxGraphicsContext* m_gc;
};

// Shapes are painted back to front, so the order of calls within a case decides what covers what.
// There is no default case, which lets compilers that check switches over enums report a new value
// without a picture; at run time such a value draws nothing.
void Paint(CPainter& p, RibbonIcon icon) {
  switch (icon) {
    case RibbonIcon::AddFile: p.Sheet(5, 2, 18, 24); p.Badge(23, 24, kGreen, '+'); break;
    case RibbonIcon::AddFolder: p.Folder(2, 6, 24, 18); p.Badge(24, 24, kGreen, '+'); break;
    case RibbonIcon::Paste:
      p.Rect(4, 5, 18, 23, wxColour(176, 124, 60), wxColour(120, 80, 30), 2);
      p.Rect(9, 3, 8, 4, kGray, kInk, 1);
      p.Sheet(12, 11, 16, 18);
      break;
    case RibbonIcon::ReadList: p.Sheet(11, 3, 18, 25); p.Arrow(2, 16, 16, 16, kBlue); break;
    case RibbonIcon::Remove: p.Sheet(5, 2, 18, 24); p.Badge(23, 24, kRed, 'x'); break;
    case RibbonIcon::OpenFile: p.Sheet(3, 6, 18, 23); p.Arrow(14, 18, 28, 4, kGreen); break;
    // The arrow runs from 27 to 4, which is upwards because y grows downwards. MoveDown swaps the
    // two ends and marks the second row instead of the third.
    case RibbonIcon::MoveUp: p.ListRows(2, 6, 18, 4, 0b0100); p.Arrow(26, 27, 26, 4, kBlue); break;
    case RibbonIcon::MoveDown: p.ListRows(2, 6, 18, 4, 0b0010); p.Arrow(26, 4, 26, 27, kBlue); break;
    case RibbonIcon::SelectAll: p.ListRows(3, 4, 26, 5, 0b11111); break;
    case RibbonIcon::Invert:
      p.ListRows(3, 4, 20, 5, 0b10101);
      // Two arrows over the same line in opposite directions make one with a head at both ends,
      // which Arrow cannot draw in a single call.
      p.Arrow(27, 6, 27, 26, kPurple, 2);
      p.Arrow(27, 26, 27, 6, kPurple, 2);
      break;
    case RibbonIcon::Find: p.ListRows(2, 3, 22, 5, 0b00100); p.Magnifier(20, 19, 5); break;
    case RibbonIcon::SameName: p.Sheet(3, 3, 14, 19); p.Sheet(15, 10, 14, 19); p.Text("=", 16, 9, 9, kBlue); break;
    case RibbonIcon::SameState:
      p.Circle(8, 9, 4, kGreen, kGreen.ChangeLightness(70));
      p.Circle(8, 22, 4, kGreen, kGreen.ChangeLightness(70));
      p.Circle(21, 9, 4, kRed, kRed.ChangeLightness(70));
      p.Polyline({{16, 21}, {20, 26}, {29, 15}}, kGreen, 2.6);
      break;
    case RibbonIcon::Sort:
      p.Text("A", 9, 8, 11, kBlue);
      p.Text("Z", 9, 23, 11, kInk);
      p.Arrow(23, 4, 23, 28, kGreen);
      break;
    case RibbonIcon::Number: p.Sheet(5, 2, 20, 26, false); p.Text("1", 15, 10, 8, kBlue); p.Text("2", 15, 21, 8, kBlue); break;
    case RibbonIcon::Bridge:
      p.Rect(2, 12, 28, 3, kGray, kInk);
      p.Polyline({{3, 27}, {8, 17}, {16, 15}, {24, 17}, {29, 27}}, kBlue, 2.4);
      p.Line(9, 15, 9, 27, kInk); p.Line(16, 15, 16, 27, kInk); p.Line(23, 15, 23, 27, kInk);
      p.Line(1, 28, 31, 28, kTeal, 2);
      break;
    case RibbonIcon::Plot:
      p.Sheet(9, 2, 14, 11, false);
      // The body is painted over the foot of the upper sheet, which ends at 13 while the body
      // begins at 11, so the paper seems to go into it. The lower sheet follows and covers the
      // front edge, so it seems to come out.
      p.Rect(3, 11, 26, 12, kGray, kInk, 2);
      p.Rect(8, 19, 16, 10, kPaper, kInk);
      p.Circle(25, 15, 1.2, kGreen, kGreen);
      p.Line(11, 23, 21, 23, kGray, 1.2); p.Line(11, 26, 19, 26, kGray, 1.2);
      break;
    case RibbonIcon::Count: p.DrawingFrame(2, 3, 28, 22); p.Text("Σ", 14, 13, 12, kRed); break;
    case RibbonIcon::Split:
      p.DrawingFrame(2, 3, 13, 20);
      p.DrawingFrame(17, 9, 13, 20);
      p.Line(16, 2, 16, 30, kRed, 1.2);
      break;
    case RibbonIcon::Export:
      p.Rect(3, 5, 26, 21, kPaper, kInk, 1);
      p.Polygon({{5, 24}, {13, 13}, {19, 20}, {22, 17}, {27, 24}}, kGreen, kGreen.ChangeLightness(70));
      p.Circle(22, 10, 2.5, kYellow, kOrange);
      break;
    case RibbonIcon::Sign:
      p.DrawingFrame(2, 3, 28, 24);
      p.Polyline({{6, 20}, {9, 15}, {11, 21}, {14, 14}, {16, 20}}, kBlue, 1.6);
      p.Pencil(17, 9, kOrange);
      break;
    case RibbonIcon::FrameSymbol: p.DrawingFrame(2, 3, 28, 24); p.Text("#", 13, 13, 12, kPurple); break;
    case RibbonIcon::FrameFormula: p.DrawingFrame(2, 3, 28, 24); p.Text("fx", 13, 13, 11, kPurple); break;
    case RibbonIcon::FrameCombine: p.DrawingFrame(2, 3, 28, 24); p.Text("#+", 13, 13, 10, kPurple); break;
    case RibbonIcon::FrameAttribute: p.DrawingFrame(2, 3, 28, 24); p.Text("@", 13, 13, 12, kPurple); break;
    case RibbonIcon::CatalogText:
      p.Rect(5, 3, 20, 26, kBlue, kBlue.ChangeLightness(70), 2);
      p.Rect(8, 6, 14, 20, kPaper, kPaper);
      p.Text("T", 15, 13, 9, kBlue);
      p.Line(10, 21, 20, 21, kGray, 1.2); p.Line(10, 24, 18, 24, kGray, 1.2);
      break;
    case RibbonIcon::CatalogAttribute:
      p.Rect(5, 3, 20, 26, kTeal, kTeal.ChangeLightness(70), 2);
      p.Rect(8, 6, 14, 20, kPaper, kPaper);
      p.Text("@", 15, 13, 9, kTeal);
      p.Line(10, 21, 20, 21, kGray, 1.2); p.Line(10, 24, 18, 24, kGray, 1.2);
      break;
    case RibbonIcon::Purge:
      p.Line(24, 3, 14, 17, wxColour(150, 100, 50), 2.6);
      p.Polygon({{8, 16}, {18, 18}, {16, 29}, {3, 27}}, kYellow, wxColour(176, 124, 30));
      p.Line(6, 20, 5, 27, wxColour(176, 124, 30), 1); p.Line(10, 20, 9, 28, wxColour(176, 124, 30), 1);
      p.Line(14, 20, 13, 28, wxColour(176, 124, 30), 1);
      break;
    case RibbonIcon::PreviewSave:
      p.Floppy(3, 3, 20);
      p.Circle(23, 23, 6.5, kPaper, kInk);
      p.Circle(23, 23, 2.8, kInk, kInk);
      break;
    case RibbonIcon::Xref:
      // The fills are fully transparent, so the second ring does not hide the first where they
      // overlap between x 14 and 18.
      p.Rect(3, 11, 15, 9, wxColour(0, 0, 0, 0), kBlue, 4.5);
      p.Rect(14, 12, 15, 9, wxColour(0, 0, 0, 0), kGreen, 4.5);
      p.Sheet(1, 1, 9, 9, false);
      p.Sheet(22, 22, 9, 9, false);
      break;
    case RibbonIcon::Layer:
      // The layers go from the lowest to the highest, each 7 units further up. In another order a
      // lower sheet would cover the one above it.
      p.Polygon({{16, 18}, {30, 23}, {16, 28}, {2, 23}}, kTeal, kTeal.ChangeLightness(70));
      p.Polygon({{16, 11}, {30, 16}, {16, 21}, {2, 16}}, kGreen, kGreen.ChangeLightness(70));
      p.Polygon({{16, 4}, {30, 9}, {16, 14}, {2, 9}}, kYellow, kOrange);
      break;
    case RibbonIcon::Entity:
      p.Circle(10, 10, 7, wxColour(220, 236, 250), kBlue);
      p.Rect(15, 15, 13, 13, wxColour(222, 247, 230), kGreen);
      p.Polygon({{3, 29}, {9, 18}, {15, 29}}, wxColour(253, 230, 210), kOrange);
      break;
    case RibbonIcon::Environment: p.Sheet(3, 2, 18, 24); p.Gear(23, 22, 7.5, kGray); break;
    case RibbonIcon::BlockReplace:
      p.Rect(2, 3, 11, 11, kLightBlue, kBlue);
      p.Rect(19, 18, 11, 11, wxColour(222, 247, 230), kGreen);
      p.Arrow(10, 18, 10, 28, kOrange, 2);
      p.Arrow(22, 14, 22, 4, kOrange, 2);
      break;
    case RibbonIcon::ExtractAttribute:
      p.Rect(2, 4, 20, 22, kPaper, kInk);
      p.Line(2, 10, 22, 10, kInk, 1); p.Line(2, 16, 22, 16, kInk, 1); p.Line(2, 21, 22, 21, kInk, 1);
      p.Line(10, 4, 10, 26, kInk, 1);
      // The header row comes after the grid lines so that it hides the piece of the column line
      // that would cross it.
      p.Rect(2, 4, 20, 6, kLightBlue, kInk);
      p.Arrow(18, 24, 30, 24, kGreen, 2.2);
      break;
    case RibbonIcon::TextReplace:
      p.Text("A", 8, 10, 12, kInk);
      p.Text("B", 24, 23, 12, kBlue);
      p.Arrow(6, 22, 14, 27, kOrange, 1.8);
      p.Arrow(26, 10, 18, 5, kOrange, 1.8);
      break;
    case RibbonIcon::TextStyle: p.Text("A", 12, 16, 22, kBlue); p.Text("a", 25, 21, 12, kOrange, false); break;
    case RibbonIcon::TextEdit: p.Text("T", 12, 14, 20, kInk); p.Pencil(17, 16, kOrange); break;
    case RibbonIcon::AttributeEdit:
      p.Polygon({{3, 8}, {17, 8}, {23, 15}, {17, 22}, {3, 22}}, wxColour(253, 230, 210), kOrange);
      p.Circle(7, 15, 1.8, kPaper, kOrange);
      p.Pencil(19, 16, kBlue);
      break;
    case RibbonIcon::RunCommand:
      p.Rect(2, 4, 28, 23, wxColour(40, 44, 52), kInk, 2);
      p.Polyline({{6, 11}, {11, 15}, {6, 19}}, wxColour(120, 220, 140), 2.2);
      p.Line(13, 21, 21, 21, kPaper, 2);
      break;
    case RibbonIcon::CustomCommand:
      p.Rect(2, 4, 22, 20, wxColour(40, 44, 52), kInk, 2);
      p.Text("( )", 13, 14, 9, wxColour(120, 220, 140));
      p.Gear(24, 23, 7, kOrange);
      break;
    case RibbonIcon::FitColumns:
      p.Rect(3, 6, 26, 20, kPaper, kInk, 1);
      p.Line(12, 6, 12, 26, kInk, 1.2); p.Line(21, 6, 21, 26, kInk, 1.2);
      p.Arrow(12, 16, 4, 16, kBlue, 1.8); p.Arrow(21, 16, 28, 16, kBlue, 1.8);
      break;
    case RibbonIcon::OutputInfo: p.Sheet(3, 2, 18, 25); p.Text("txt", 12, 9, 6, kBlue); p.Arrow(16, 22, 30, 22, kGreen, 2.2); break;
    case RibbonIcon::Options: p.Gear(16, 16, 13, kGray); break;
    case RibbonIcon::Filter: p.Polygon({{3, 5}, {29, 5}, {19, 17}, {19, 28}, {13, 24}, {13, 17}}, kLightBlue, kBlue); break;
    case RibbonIcon::Platform:
      p.Rect(2, 3, 28, 19, kPaper, kInk, 2);
      p.Rect(4, 5, 24, 15, wxColour(30, 40, 60), wxColour(30, 40, 60));
      p.Polyline({{7, 17}, {12, 9}, {17, 14}, {24, 8}}, wxColour(120, 220, 140), 1.4);
      p.Rect(12, 22, 8, 4, kGray, kInk);
      p.Rect(8, 26, 16, 3, kGray, kInk, 1);
      break;
    case RibbonIcon::ControlParams:
      // The sliders lie at y 7, 16 and 25, with their knobs at x 20, 10 and 24. The middle knob is
      // orange to set it apart.
      for (int i = 0; i < 3; ++i) {
        const double y = 7 + i * 9;
        p.Line(3, y, 29, y, kInk, 1.6);
        const double x = i == 0 ? 20 : (i == 1 ? 10 : 24);
        p.Rect(x - 3, y - 3.5, 6, 7, i == 1 ? kOrange : kBlue, kInk, 1);
      }
      break;
    case RibbonIcon::PrePost:
      p.Text("1", 6, 7, 8, kBlue); p.Text("2", 6, 16, 8, kBlue); p.Text("3", 6, 25, 8, kBlue);
      p.Line(11, 7, 26, 7, kGray, 2); p.Line(11, 16, 26, 16, kOrange, 2.4); p.Line(11, 25, 26, 25, kGray, 2);
      break;
    case RibbonIcon::Help: p.Circle(16, 16, 13, kBlue, kBlue.ChangeLightness(70)); p.Text("?", 16, 16.5, 19, kPaper); break;
    case RibbonIcon::Tips:
      p.Circle(16, 13, 9, wxColour(255, 232, 130), kOrange);
      p.Rect(12, 21, 8, 7, kGray, kInk, 1);
      p.Line(12, 24.5, 20, 24.5, kInk, 1);
      p.Polyline({{13, 15}, {16, 11}, {19, 15}}, kOrange, 1.4);
      break;
    case RibbonIcon::InstallFolder: p.Folder(2, 6, 26, 20); p.Arrow(10, 18, 24, 4, kGreen, 2.2); break;
    case RibbonIcon::WebSite:
      p.Circle(16, 16, 13, wxColour(220, 236, 250), kBlue);
      p.Pen(kBlue, 1.3);
      p.NoBrush();
      p.Line(3, 16, 29, 16, kBlue, 1.2);
      p.Line(16, 3, 16, 29, kBlue, 1.2);
      // With a width of 13 and a radius of 6.5 the rectangle becomes an upright capsule that
      // stands for the meridians. Its transparent fill keeps the two centre lines visible.
      p.Rect(9.5, 3, 13, 26, wxColour(0, 0, 0, 0), kBlue, 6.5);
      // These lines lie 7 units from the centre, where half the chord of a circle of radius 13 is
      // about 10.95, so running from 5 to 27 they end on the rim.
      p.Line(5, 9, 27, 9, kBlue, 1.1); p.Line(5, 23, 27, 23, kBlue, 1.1);
      break;
    case RibbonIcon::Mail:
      p.Rect(2, 7, 28, 19, kPaper, kInk, 1.5);
      p.Polyline({{2.5, 8}, {16, 19}, {29.5, 8}}, kBlue, 1.6);
      break;
    case RibbonIcon::Update: {
      // The arrows and polylines form the two halves of a cycle, green over the top and blue back
      // underneath. Moving one part means moving its partner, because the joints are matched by
      // their coordinates.
      p.Arrow(6, 20, 9, 8, kGreen, 2.4);
      p.Polyline({{9, 9}, {16, 5}, {25, 9}, {27, 14}}, kGreen, 2.6);
      p.Arrow(26, 12, 23, 24, kBlue, 2.4);
      p.Polyline({{23, 23}, {16, 27}, {7, 23}, {5, 18}}, kBlue, 2.6);
      break;
    }
    case RibbonIcon::About: p.Circle(16, 16, 13, kBlue, kBlue.ChangeLightness(70)); p.Text("i", 16, 16.5, 19, kPaper); break;
    // The badge sits at the upper right here, from y 2 to 14, unlike the badges of the list
    // commands at the lower right.
    case RibbonIcon::NewList: p.Sheet(5, 2, 20, 26); p.Badge(23, 8, kOrange, '+'); break;
    case RibbonIcon::OpenList: p.Folder(2, 6, 26, 20); p.Sheet(8, 3, 14, 12, true); break;
    case RibbonIcon::SaveList: p.Floppy(4, 4, 24); break;
    case RibbonIcon::SaveListAs: p.Floppy(2, 2, 22); p.Pencil(19, 18, kOrange); break;
    case RibbonIcon::Exit:
      p.Rect(6, 3, 14, 26, wxColour(176, 124, 60), wxColour(120, 80, 30), 1);
      p.Circle(17, 16, 1.3, kYellow, kYellow);
      p.Arrow(16, 16, 30, 16, kRed, 2.4);
      break;
  }
}

}  // namespace

// The size is in logical units and the scale is that of the display: size 32 at scale 1.5 is drawn
// at 48 pixels and still counts as 32 in layouts. The rounded product must be at least 1, since an
// image without pixels cannot be drawn on.
wxBitmap DrawRibbonIcon(RibbonIcon icon, int size, double scale) {
  const int pixels = static_cast<int>(std::lround(size * scale));
  wxImage image(pixels, pixels);
  image.InitAlpha();
  unsigned char* alpha = image.GetAlpha();
  // InitAlpha makes a new image fully opaque, so without this step the icon would stand on a black
  // square.
  std::fill(alpha, alpha + pixels * pixels, 0);
  {
    // The block must end before the bitmap is made: the context is certain to have written its
    // drawing back into the image once it is destroyed. If no context can be created, the result
    // is a transparent bitmap of the right size.
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
    if (gc) {
      gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
      // The factor comes from the rounded pixel count, not from the scale, so the 32 units fill
      // the image exactly even when the product was not whole.
      gc->Scale(pixels / 32.0, pixels / 32.0);
      CPainter painter(gc.get());
      Paint(painter, icon);
    }
  }
  wxBitmap bitmap(image);
  // Without the factor, a bitmap of 48 pixels made for size 32 would be laid out as 48 units wide.
  bitmap.SetScaleFactor(scale);
  return bitmap;
}
