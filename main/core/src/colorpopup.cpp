#include "maincore/colorpopup.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr CNamedColor kColors[kPopupColorCount] = {
    {L"黑色", RGB(0, 0, 0)},         {L"褐色", RGB(165, 42, 0)},      {L"橄榄绿", RGB(0, 64, 64)},
    {L"深绿", RGB(0, 85, 0)},        {L"深灰蓝", RGB(0, 0, 94)},      {L"深蓝", RGB(0, 0, 139)},
    {L"靓蓝", RGB(75, 0, 130)},      {L"灰色-80%", RGB(40, 40, 40)},  {L"深红", RGB(139, 0, 0)},
    {L"桔黄", RGB(255, 104, 32)},    {L"深黄", RGB(139, 139, 0)},     {L"绿色", RGB(0, 147, 0)},
    {L"青色", RGB(56, 142, 142)},    {L"蓝色", RGB(0, 0, 255)},       {L"蓝灰", RGB(123, 123, 192)},
    {L"灰色-50%", RGB(102, 102, 102)}, {L"红色", RGB(255, 0, 0)},     {L"浅桔黄", RGB(255, 173, 91)},
    {L"酸橙色", RGB(50, 205, 50)},   {L"海绿", RGB(60, 179, 113)},    {L"宝石蓝", RGB(127, 255, 212)},
    {L"浅蓝", RGB(125, 158, 192)},   {L"紫色", RGB(128, 0, 128)},     {L"灰色-40%", RGB(127, 127, 127)},
    {L"粉红", RGB(255, 192, 203)},   {L"金色", RGB(255, 215, 0)},     {L"黄色", RGB(255, 255, 0)},
    {L"鲜绿", RGB(0, 255, 0)},       {L"青绿", RGB(64, 224, 208)},    {L"天蓝", RGB(192, 255, 255)},
    {L"梅红", RGB(72, 0, 72)},       {L"灰色-25%", RGB(192, 192, 192)}, {L"玫瑰红", RGB(255, 228, 225)},
    {L"棕黄", RGB(210, 180, 140)},   {L"浅黄", RGB(255, 255, 224)},   {L"浅绿", RGB(152, 251, 152)},
    {L"浅清绿", RGB(175, 238, 238)}, {L"淡蓝", RGB(104, 131, 139)},   {L"淡紫", RGB(230, 230, 250)},
    {L"白色", RGB(255, 255, 255)},
};

constexpr int kFirstCell = 0;
constexpr int kLastCell = kPopupColorCount - 1;

}  // namespace

CHsb RGBtoHSB(const CRgb& c) {
  const int max = std::max({c.r, c.g, c.b});
  const int min = std::min({c.r, c.g, c.b});
  CHsb out;
  out.v = max;
  const double d = max - min;
  if (d == 0) return out;
  out.s = static_cast<int>(d / max * 255);
  double h;
  if (c.r == max) h = (c.g - c.b) / d;
  else if (c.g == max) h = (c.b - c.r) / d + 2;
  else h = (c.r - c.g) / d + 4;
  double angle = h * 60;
  if (angle < 0) angle += 360;
  int degrees = static_cast<int>(angle);
  if (degrees == 360) degrees = 0;
  out.h = degrees;
  return out;
}

CRgb HSBtoRGB(const CHsb& in) {
  const double h = in.h;
  const double v = in.v;
  const double c = in.s * v / 255.0;
  const double m = v - c;
  double r, g, b;
  if (h <= 60) { r = v; g = m + c * h / 60; b = m; }
  else if (h < 120) { r = m + c * (2 - h / 60); g = v; b = m; }
  else if (h < 180) { r = m; g = v; b = m + c * (h / 60 - 2); }
  else if (h < 240) { r = m; g = m + c * (4 - h / 60); b = v; }
  else if (h <= 300) { r = m + c * (h / 60 - 4); g = m; b = v; }
  else { r = v; g = m; b = m + c * (360 - h) / 60; }
  return {static_cast<int>(r), static_cast<int>(g), static_cast<int>(b)};
}

const CNamedColor& PopupColor(int cell) { return kColors[std::clamp(cell, 0, kPopupColorCount - 1)]; }

CColorPopupLayout::CColorPopupLayout(const Input& in)
    : m_margin(in.margin), m_box(in.box), m_hasDefault(in.hasDefault), m_hasCustom(in.hasCustom) {
  if (m_box - 2 * m_margin - 2 < 5) m_box = 2 * m_margin + 7;
  const int tw = in.textWidth + 2 * m_margin;
  const int th = in.textHeight + 4 * m_margin + 2;
  int width = kPopupColumns * m_box + 2 * m_margin;
  int height = Rows() * m_box + 2 * m_margin;
  if (m_hasDefault) {
    width = std::max(width, tw);
    m_default = {m_margin, m_margin, width - m_margin, 2 * m_margin + th};
    height += m_default.Height() + 2 * m_margin;
  }
  if (m_hasCustom) {
    width = std::max(width, tw);
    m_custom = {m_margin, height, width - m_margin, height + m_margin + th};
    height += m_custom.Height() + 2 * m_margin;
  }
  // The default box spans the final width (it was made before the custom
  // box could widen the window).
  if (m_hasDefault) m_default.right = width - m_margin;
  int left = in.button.left;
  int top = in.button.bottom;
  if (left + width > in.screen.right) left -= left + width - in.screen.right;
  if (left < in.screen.left) left = in.screen.left;
  if (top + height > in.screen.bottom) top -= height + in.button.Height();
  m_window = {left, top, left + width, top + height};
}

CPopupRect CColorPopupLayout::CellRect(int cell) const {
  const int row = cell / kPopupColumns;
  const int column = cell % kPopupColumns;
  CPopupRect r;
  r.left = column * m_box + m_margin;
  r.top = row * m_box + m_margin + (m_hasDefault ? m_default.Height() + m_margin : 0);
  r.right = r.left + m_box;
  r.bottom = r.top + m_box;
  return r;
}

int CColorPopupLayout::CellAt(int row, int column) const {
  if ((row == kCellCustom || column == kCellCustom) && m_hasCustom) return kCellCustom;
  if ((row == kCellDefault || column == kCellDefault) && m_hasDefault) return kCellDefault;
  if (row < 0 || column < 0 || column >= kPopupColumns || row >= Rows()) return kCellNone;
  const int cell = row * kPopupColumns + column;
  return cell < kPopupColorCount ? cell : kCellNone;
}

int CColorPopupLayout::HitTest(int x, int y) const {
  if (m_hasCustom && m_custom.Contains(x, y)) return kCellCustom;
  if (m_hasDefault && m_default.Contains(x, y)) return kCellDefault;
  x -= m_margin;
  y -= m_margin;
  if (m_hasDefault) y -= m_default.Height() + m_margin;
  if (x < 0 || y < 0) return kCellNone;
  const int row = y / m_box;
  const int column = x / m_box;
  if (column >= kPopupColumns) return kCellNone;
  const int cell = row * kPopupColumns + column;
  return cell < kPopupColorCount ? cell : kCellNone;
}

int ChosenPopupCell(COLORREF color, bool hasDefault, bool hasCustom) {
  if (color == kDefaultColor && hasDefault) return kCellDefault;
  for (int i = 0; i < kPopupColorCount; ++i)
    if (kColors[i].color == color) return i;
  return hasCustom ? kCellCustom : kCellNone;
}

int MovePopupCell(int current, PopupKey key, bool hasDefault, bool hasCustom) {
  // "a, else b, else c": the first target that exists.
  auto firstOf = [&](int a, int b, int c) {
    for (int t : {a, b, c}) {
      if (t == kCellDefault && !hasDefault) continue;
      if (t == kCellCustom && !hasCustom) continue;
      return t;
    }
    return kFirstCell;
  };
  const bool isColour = current >= 0 && current < kPopupColorCount;
  switch (key) {
    case PopupKey::Down:
      if (current == kCellDefault) return kFirstCell;
      if (current == kCellCustom) return firstOf(kCellDefault, kFirstCell, kFirstCell);
      if (isColour && current + kPopupColumns < kPopupColorCount) return current + kPopupColumns;
      return firstOf(kCellCustom, kCellDefault, kFirstCell);
    case PopupKey::Up:
      if (current == kCellDefault) return firstOf(kCellCustom, kLastCell, kLastCell);
      if (current == kCellCustom) return kLastCell;
      if (isColour && current >= kPopupColumns) return current - kPopupColumns;
      return firstOf(kCellDefault, kCellCustom, kLastCell);
    case PopupKey::Right:
      if (current == kCellDefault) return kFirstCell;
      if (current == kCellCustom) return firstOf(kCellDefault, kFirstCell, kFirstCell);
      if (isColour && current + 1 < kPopupColorCount) return current + 1;
      return firstOf(kCellCustom, kCellDefault, kFirstCell);
    case PopupKey::Left:
      if (current == kCellDefault) return firstOf(kCellCustom, kLastCell, kLastCell);
      if (current == kCellCustom) return kLastCell;
      if (isColour && current > 0) return current - 1;
      return firstOf(kCellDefault, kCellCustom, kLastCell);
  }
  return current;
}

COLORREF PopupCellColor(int cell, COLORREF initial) {
  if (cell == kCellDefault) return kDefaultColor;
  if (cell >= 0 && cell < kPopupColorCount) return kColors[cell].color;
  return initial;
}
