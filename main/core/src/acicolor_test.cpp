#include "maincore/acicolor.h"

#include <gtest/gtest.h>

#include "arx/acipalette.h"
#include "maincore/lineweight.h"

namespace {

TEST(AciColor, PaletteColumnsFollowTheirBrightness) {
  // Indices 10..249: each column of ten a hue at five brightnesses, full and
  // half saturated; a transcription slip shows as a component out of step.
  const int brightness[10] = {255, 255, 165, 165, 127, 127, 76, 76, 38, 38};
  for (int i = 10; i < 250; ++i) {
    const std::uint32_t c = kAciPalette[i];
    const int r = static_cast<int>(c >> 16), g = static_cast<int>((c >> 8) & 0xFF), b = static_cast<int>(c & 0xFF);
    const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
    EXPECT_EQ(hi, brightness[i % 10]) << i;
    EXPECT_EQ(lo, i % 2 ? brightness[i % 10] / 2 : 0) << i;
  }
  // The greys 250..255 get lighter step by step.
  for (int i = 250; i < 255; ++i) EXPECT_LT(kAciPalette[i] & 0xFF, kAciPalette[i + 1] & 0xFF) << i;
}

TEST(AciColor, SwatchColours) {
  struct Case {
    int index;
    COLORREF color;
  } cases[] = {
      {0, RGB(255, 255, 255)},   {7, RGB(255, 255, 255)},  {256, RGB(255, 255, 255)},
      {1, RGB(255, 0, 0)},       {5, RGB(0, 0, 255)},      {8, RGB(128, 128, 128)},
      {130, RGB(0, 255, 255)},   {139, RGB(19, 38, 38)},   {250, RGB(51, 51, 51)},
      {255, RGB(255, 255, 255)}, {-1, RGB(0, 0, 0)},       {300, RGB(0, 0, 0)},
  };
  for (const Case& c : cases) EXPECT_EQ(AciSwatchColor(c.index), c.color) << c.index;
}

TEST(AciColor, StripClicks) {
  struct Case {
    bool odd;
    int x, y;
    int index;
  } cases[] = {
      {false, 0, 0, 18},            // top-left cell of the even strip
      {false, 0, 44, 10},           // its bottom-left cell
      {true, 0, 0, 11},             // top-left of the odd strip
      {true, 23 * 14, 4 * 11, 249}, // bottom-right of the odd strip
      {false, 23 * 14 + 12, 4 * 11 + 9, 240},
      {false, 13, 5, -1},           // a grid column
      {false, 5, 10, -1},           // a grid row
      {false, -1, 5, -1},
      {false, 335, 5, -1},
      {true, 5, 54, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(AciStripIndexAt(c.odd, c.x, c.y), c.index) << c.odd << " " << c.x << "," << c.y;
  EXPECT_EQ(AciStripCellIndex(false, 24, 1), 248);
  EXPECT_EQ(AciStripCellIndex(true, 24, 5), 249);
  EXPECT_EQ(AciStripCellIndex(true, 25, 1), -1);
}

std::vector<CString> Texts(const CHeadColorList& list) {
  std::vector<CString> t;
  for (const auto& item : list.Items()) t.push_back(item.text);
  return t;
}

TEST(HeadColorList, BaseListsAndSelection) {
  CHeadColorList list;
  EXPECT_TRUE(list.Init(3, 0));
  ASSERT_EQ(list.Items().size(), 10u);
  EXPECT_EQ(list.Items()[0], (CHeadColorList::Item{L"随层", 0, 256}));
  EXPECT_EQ(list.Items()[9], (CHeadColorList::Item{L"自定义", 9, -1}));
  EXPECT_EQ(list.GetSelection(), 4);  // "绿色"
  struct Case {
    int mode;
    int index;
    int selection;
    const wchar_t* text;
  } cases[] = {
      {0, 256, 0, L"随层"}, {0, 0, 1, L"随块"},  {0, 1, 2, L"红色"},
      {0, 7, 8, L"黑白"},   {1, 5, 4, L"蓝色"},  {1, 1, 0, L"红色"},
      // Mode 1 has no by-layer and by-block rows: an extra item shows them.
      {1, 0, 7, L"随块"},   {1, 256, 7, L"随层"}, {0, 200, 9, L"颜色200"},
      {1, 8, 7, L"颜色8"},
  };
  for (const Case& c : cases) {
    CHeadColorList l;
    l.Init(c.index, c.mode);
    ASSERT_GE(l.GetSelection(), 0);
    EXPECT_EQ(l.GetSelection(), c.selection) << c.mode << " " << c.index;
    EXPECT_EQ(l.Items()[l.GetSelection()].text, CString(c.text)) << c.mode << " " << c.index;
    EXPECT_EQ(l.Items().back().text, CString(L"自定义"));
    EXPECT_EQ(l.GetColorIndex(), c.index);
  }
}

TEST(HeadColorList, ExtraItemComesAndGoes) {
  CHeadColorList list;
  list.Init(200, 0);
  EXPECT_TRUE(list.HasExtra());
  EXPECT_EQ(list.ExtraIndex(), 200);
  EXPECT_EQ(list.Items()[9], (CHeadColorList::Item{L"颜色200", CHeadColorList::kExtraImage, 200}));
  EXPECT_TRUE(list.SetColorIndex(3));
  EXPECT_FALSE(list.HasExtra());
  EXPECT_EQ(list.Items().size(), 10u);
  EXPECT_EQ(list.Items()[list.GetSelection()].text, CString(L"绿色"));
  // Out of range: nothing changes.
  EXPECT_FALSE(list.SetColorIndex(257));
  EXPECT_FALSE(list.SetColorIndex(-1));
  EXPECT_EQ(list.GetColorIndex(), 3);
  // Init replaces an impossible index by by-block.
  CHeadColorList bad;
  EXPECT_FALSE(bad.Init(400, 0));
  EXPECT_EQ(bad.GetColorIndex(), 0);
  // Picking items: a base item sets its index, "自定义" asks for the dialog.
  list.SetColorIndex(150);
  EXPECT_FALSE(list.Select(2));
  EXPECT_EQ(list.GetColorIndex(), 1);
  EXPECT_TRUE(list.HasExtra());  // the extra item stays until the next SetColorIndex
  EXPECT_FALSE(list.Select(9));
  EXPECT_EQ(list.GetColorIndex(), 150);  // the extra item holds its index
  EXPECT_TRUE(list.Select(10));
  EXPECT_EQ(list.GetColorIndex(), 150);
  EXPECT_EQ(Texts(list).size(), 11u);
}

TEST(LineWeightList, ValuesAndTheMissingByLayer) {
  CLineWeightList list;
  list.InitLineWeights();
  ASSERT_EQ(list.GetCount(), 25);
  EXPECT_EQ(list.GetText(0), CString(L"默认"));
  EXPECT_EQ(list.GetText(1), CString(L"0.00 毫米"));
  EXPECT_EQ(list.GetText(8), CString(L"0.25 毫米"));
  EXPECT_EQ(list.GetText(24), CString(L"2.11 毫米"));
  EXPECT_EQ(list.GetLineWeight(), kLineWeightDefault);  // nothing set yet
  struct Step {
    int set;
    int selection;
    int value;
  } steps[] = {
      {25, 8, 25},
      {-3, 0, -3},
      {7, 0, -3},     // no table row: nothing changes
      {211, 24, 211},
      {-1, -1, -1},   // by layer: no entry, but the value survives
      {7, -1, -1},
      {-2, -1, -2},
      {0, 1, 0},
  };
  for (const Step& s : steps) {
    list.SetLineWeight(s.set);
    EXPECT_EQ(list.GetSelection(), s.selection) << s.set;
    EXPECT_EQ(list.GetLineWeight(), s.value) << s.set;
  }
  list.Select(3);
  EXPECT_EQ(list.GetLineWeight(), 9);
  list.m_bByLayerListed = TRUE;  // the list then starts with "随层" and "随块"
  list.SetLineWeight(-2);
  EXPECT_EQ(list.GetSelection(), 1);
  EXPECT_EQ(list.GetText(0), CString(L"随层"));
}

}  // namespace
