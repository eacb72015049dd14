// The colour logic of the display-colour controls, without windows: the
// HSB/RGB conversions of the colour dialog, and the table, geometry,
// keyboard and choice rules of the colour popup under a colour button.
// Colours are COLORREF values (0x00BBGGRR); 0xFF000000 is the default colour.
#pragma once

#include "afx/cstring.h"

inline constexpr COLORREF kDefaultColor = 0xFF000000u;

// Hue 0..359 degrees, saturation and brightness 0..255; every result is
// truncated toward zero; a hue of exactly 360 becomes 0.
struct CHsb {
  int h = 0;
  int s = 0;
  int v = 0;
  bool operator==(const CHsb&) const = default;
};
struct CRgb {
  int r = 0;
  int g = 0;
  int b = 0;
  bool operator==(const CRgb&) const = default;
};
CHsb RGBtoHSB(const CRgb& rgb);
CRgb HSBtoRGB(const CHsb& hsb);

// The 40 named colours of the popup, row by row, ten per row.
struct CNamedColor {
  const wchar_t* name;
  COLORREF color;
};
inline constexpr int kPopupColorCount = 40;
inline constexpr int kPopupColumns = 10;
const CNamedColor& PopupColor(int cell);

// Cells: 0..39 a colour, -2 the custom box, -3 the default box, -1 none.
inline constexpr int kCellNone = -1;
inline constexpr int kCellCustom = -2;
inline constexpr int kCellDefault = -3;

struct CPopupRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  bool operator==(const CPopupRect&) const = default;
};

// The layout of one popup: made from the margin (edge metric), the cell
// size, the size of the larger box caption, whether each box is present,
// the button's screen rectangle and the screen (work area) it must stay on.
class CColorPopupLayout {
 public:
  struct Input {
    int margin = 2;
    int box = 18;
    int textWidth = 0;   // the larger caption width of the two boxes
    int textHeight = 0;  // and height
    bool hasDefault = true;
    bool hasCustom = true;
    CPopupRect button;   // screen coordinates
    CPopupRect screen;   // the work area the popup must stay on
  };
  explicit CColorPopupLayout(const Input& in);

  int Rows() const { return (kPopupColorCount + kPopupColumns - 1) / kPopupColumns; }
  // In client coordinates.
  CPopupRect CellRect(int cell) const;
  const CPopupRect& DefaultBox() const { return m_default; }
  const CPopupRect& CustomBox() const { return m_custom; }
  // In screen coordinates: below the button, moved onto the screen, above
  // the button when it would pass the bottom.
  const CPopupRect& Window() const { return m_window; }
  int Box() const { return m_box; }
  int Margin() const { return m_margin; }
  bool HasDefault() const { return m_hasDefault; }
  bool HasCustom() const { return m_hasCustom; }

  // The cell under a client point; kCellNone where there is none.
  int HitTest(int x, int y) const;
  // The cell of (row, column), the boxes counting as row or column -2 and -3.
  int CellAt(int row, int column) const;

 private:
  int m_margin;
  int m_box;
  bool m_hasDefault;
  bool m_hasCustom;
  CPopupRect m_default;
  CPopupRect m_custom;
  CPopupRect m_window;
};

// The cell that holds the initial colour: the default box for 0xFF000000
// (when there is one), else the first colour equal to it, else the custom
// box (when there is one), else none.
int ChosenPopupCell(COLORREF color, bool hasDefault, bool hasCustom);

enum class PopupKey { Down, Up, Right, Left };
// The cell an arrow key moves to from the current cell.
int MovePopupCell(int current, PopupKey key, bool hasDefault, bool hasCustom);

// The colour a cell notifies when it becomes current: a table colour, the
// default colour for the default box, the initial colour for the custom
// box (and for none).
COLORREF PopupCellColor(int cell, COLORREF initial);
