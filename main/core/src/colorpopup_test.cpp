#include "maincore/colorpopup.h"

#include <gtest/gtest.h>

namespace {

TEST(ColorModel, RgbToHsb) {
  struct Case {
    CRgb rgb;
    CHsb hsb;
  } cases[] = {
      {{255, 0, 0}, {0, 255, 255}},
      {{0, 0, 0}, {0, 0, 0}},
      {{128, 128, 128}, {0, 0, 128}},  // a grey: no hue, no saturation
      {{255, 255, 0}, {60, 255, 255}},  // sextant edges
      {{0, 255, 0}, {120, 255, 255}},
      {{0, 255, 255}, {180, 255, 255}},
      {{0, 0, 255}, {240, 255, 255}},
      {{255, 0, 255}, {300, 255, 255}},
      {{255, 0, 1}, {359, 255, 255}},   // just below 360: truncated, not wrapped
      {{255, 1, 0}, {0, 255, 255}},     // 0.23 degrees truncates to 0
      {{200, 100, 50}, {20, 191, 200}},
  };
  for (const Case& c : cases) EXPECT_EQ(RGBtoHSB(c.rgb), c.hsb) << c.rgb.r << "," << c.rgb.g << "," << c.rgb.b;
}

TEST(ColorModel, HsbToRgb) {
  struct Case {
    CHsb hsb;
    CRgb rgb;
  } cases[] = {
      {{0, 255, 255}, {255, 0, 0}},
      {{60, 255, 255}, {255, 255, 0}},     // H <= 60: the first sextant takes its edge
      {{120, 255, 255}, {0, 255, 0}},
      {{180, 255, 255}, {0, 255, 255}},
      {{240, 255, 255}, {0, 0, 255}},
      {{300, 255, 255}, {255, 0, 255}},
      {{359, 255, 255}, {255, 0, 4}},      // c·(360 − H)/60 = 4.25
      {{0, 0, 200}, {200, 200, 200}},
      {{90, 128, 200}, {149, 200, 99}},
  };
  for (const Case& c : cases) EXPECT_EQ(HSBtoRGB(c.hsb), c.rgb) << c.hsb.h << "," << c.hsb.s << "," << c.hsb.v;
}

TEST(ColorPopup, TableAndChosenCell) {
  EXPECT_STREQ(PopupColor(0).name, L"黑色");
  EXPECT_EQ(PopupColor(16).color, RGB(255, 0, 0));
  EXPECT_STREQ(PopupColor(39).name, L"白色");
  struct Case {
    COLORREF color;
    bool hasDefault, hasCustom;
    int cell;
  } cases[] = {
      {kDefaultColor, true, true, kCellDefault},
      {kDefaultColor, false, true, kCellCustom},  // no default box: not in the table either
      {RGB(255, 0, 0), true, true, 16},
      {RGB(1, 2, 3), true, true, kCellCustom},    // not in the table
      {RGB(1, 2, 3), true, false, kCellNone},
  };
  for (const Case& c : cases) EXPECT_EQ(ChosenPopupCell(c.color, c.hasDefault, c.hasCustom), c.cell);
  EXPECT_EQ(PopupCellColor(kCellDefault, RGB(1, 2, 3)), kDefaultColor);
  EXPECT_EQ(PopupCellColor(kCellCustom, RGB(1, 2, 3)), RGB(1, 2, 3));  // the custom box notifies the initial colour
  EXPECT_EQ(PopupCellColor(5, RGB(1, 2, 3)), RGB(0, 0, 139));
}

TEST(ColorPopup, Keys) {
  using K = PopupKey;
  struct Case {
    int from;
    K key;
    bool hasDefault, hasCustom;
    int to;
  } cases[] = {
      {kCellDefault, K::Down, true, true, 0},
      {kCellCustom, K::Down, true, true, kCellDefault},
      {kCellCustom, K::Down, false, true, 0},
      {5, K::Down, true, true, 15},
      {35, K::Down, true, true, kCellCustom},
      {35, K::Down, true, false, kCellDefault},
      {35, K::Down, false, false, 0},
      {kCellNone, K::Down, true, true, kCellCustom},
      {kCellDefault, K::Up, true, true, kCellCustom},
      {kCellDefault, K::Up, true, false, 39},
      {kCellCustom, K::Up, true, true, 39},
      {15, K::Up, true, true, 5},
      {5, K::Up, true, true, kCellDefault},
      {5, K::Up, false, true, kCellCustom},
      {5, K::Up, false, false, 39},
      {kCellDefault, K::Right, true, true, 0},
      {kCellCustom, K::Right, true, true, kCellDefault},
      {9, K::Right, true, true, 10},  // wraps to the next row
      {39, K::Right, true, true, kCellCustom},
      {39, K::Right, false, false, 0},
      {kCellDefault, K::Left, true, true, kCellCustom},
      {kCellCustom, K::Left, true, true, 39},
      {10, K::Left, true, true, 9},   // wraps to the end of the row before
      {0, K::Left, true, true, kCellDefault},
      {0, K::Left, false, true, kCellCustom},
      {0, K::Left, false, false, 39},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MovePopupCell(c.from, c.key, c.hasDefault, c.hasCustom), c.to)
        << c.from << " key " << static_cast<int>(c.key) << " d" << c.hasDefault << " c" << c.hasCustom;
}

CColorPopupLayout::Input Below(int left, int bottom, CPopupRect screen) {
  CColorPopupLayout::Input in;
  in.margin = 2;
  in.box = 18;
  in.textWidth = 40;
  in.textHeight = 14;
  in.button = {left, bottom - 20, left + 60, bottom};
  in.screen = screen;
  return in;
}

TEST(ColorPopup, Geometry) {
  const CPopupRect screen{0, 0, 1000, 800};
  const CColorPopupLayout l(Below(100, 200, screen));
  // Width 10·18 + 4 = 184; default box 2..(4 + 14 + 8 + 2) = 28 high 26; cells 4 rows.
  EXPECT_EQ(l.DefaultBox(), (CPopupRect{2, 2, 182, 28}));
  const int gridTop = 2 + 26 + 2;
  EXPECT_EQ(l.CellRect(0), (CPopupRect{2, gridTop, 20, gridTop + 18}));
  EXPECT_EQ(l.CellRect(13), (CPopupRect{2 + 3 * 18, gridTop + 18, 2 + 4 * 18, gridTop + 36}));
  // Height: 4·18 + 4 = 76, + 26 + 4 = 106; custom box at 106 .. 106 + 2 + 24 = 132, + 26 + 4 = 136.
  EXPECT_EQ(l.CustomBox(), (CPopupRect{2, 106, 182, 132}));
  EXPECT_EQ(l.Window(), (CPopupRect{100, 200, 284, 336}));
  // Hit tests in client coordinates.
  EXPECT_EQ(l.HitTest(10, 10), kCellDefault);
  EXPECT_EQ(l.HitTest(10, 110), kCellCustom);
  EXPECT_EQ(l.HitTest(2, gridTop), 0);
  EXPECT_EQ(l.HitTest(2 + 18 * 9 + 17, gridTop + 18 * 3 + 17), 39);
  EXPECT_EQ(l.HitTest(1, 1), kCellNone);  // the margin
  // Opening above the button when the screen ends below it.
  const CColorPopupLayout low(Below(100, 700, screen));
  EXPECT_EQ(low.Window().bottom, 700 - 20);
  EXPECT_EQ(low.Window().top, 700 - 20 - 136);
  // Moved left onto the screen; never past its left edge.
  EXPECT_EQ(CColorPopupLayout(Below(900, 200, screen)).Window().right, 1000);
  EXPECT_EQ(CColorPopupLayout(Below(-50, 200, screen)).Window().left, 0);
  // A tiny cell grows to hold its frame; without boxes the grid starts at the margin.
  CColorPopupLayout::Input tiny = Below(0, 100, screen);
  tiny.box = 8;
  tiny.hasDefault = tiny.hasCustom = false;
  const CColorPopupLayout t(tiny);
  EXPECT_EQ(t.Box(), 11);
  EXPECT_EQ(t.CellRect(0), (CPopupRect{2, 2, 13, 13}));
  EXPECT_EQ(t.CellAt(kCellCustom, 0), kCellNone);
  EXPECT_EQ(l.CellAt(kCellCustom, 0), kCellCustom);
  EXPECT_EQ(l.CellAt(3, 9), 39);
  EXPECT_EQ(l.CellAt(4, 0), kCellNone);
}

}  // namespace
