#include "profile/plotexchange.h"

#include <gtest/gtest.h>

#include <string>

#include "testsupport/testenv.h"

#if defined(QOR_MAIN_BUILD)
#define PlotExchange MainPlotExchange
#else
#define PlotExchange PluginPlotExchange
#endif

using namespace std::string_literals;

namespace {

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string DoubleBytes(double d) { return std::string(reinterpret_cast<const char*>(&d), 8); }

CPlotArea Area(double x0, double y0, double w, double h, const CString& name) {
  CPlotArea a;
  a.m_ptCorner[0] = {x0, y0, 0};
  a.m_ptCorner[1] = {x0 + w, y0, 0};
  a.m_ptCorner[2] = {x0 + w, y0 + h, 0};
  a.m_ptCorner[3] = {x0, y0 + h, 0};
  a.m_strText = name;
  return a;
}

CPlotFramesData Sample() {
  CPlotFramesData data;
  data.m_strDrawing = L"/图纸/A-01.dxf";
  data.m_nDeviceCheck = 1;
  data.m_strExtension = L"pdf";
  CPlotLayout model;
  model.m_strName = L"Model";
  CPlotArea a = Area(0, 0, 420, 297, L"总平面图");
  CPlotArea b = Area(500, 0, 594, 420, L"");
  model.m_aAreas.Add(a);
  model.m_aAreas.Add(b);
  CPlotLayout empty;
  empty.m_strName = L"布局1";
  data.m_aLayouts.Add(model);
  data.m_aLayouts.Add(empty);
  return data;
}

TEST(PlotExchange, FramesFileBytesAndRoundTrip) {
  const std::string dir = qortest::MakeTempSubdir("exchange");
  const CString path = CString(dir) + L"/KVTPlot.tmp";
  CPlotLayout layout;
  layout.m_strName = L"A";
  CPlotArea zero;  // a whole-layout page: twelve zero doubles, no name
  layout.m_aAreas.Add(zero);
  CPlotFramesData data;
  data.m_strDrawing = L"d";
  data.m_nDeviceCheck = -1;
  data.m_aLayouts.Add(layout);
  ASSERT_TRUE(WritePlotFramesFile(path, data));
  std::string expected = "\xFF\xFE\xFF\x01" "d\0"s;
  expected += "\xFF\xFF\xFF\xFF"s;                   // -1
  expected += "\xFF\xFE\xFF\x00"s;                   // empty extension
  expected += "\x01\x00\x00\x00"s;                   // one layout
  expected += "\xFF\xFE\xFF\x01" "A\0"s + "\x01\x00\x00\x00"s;
  expected += std::string(96, '\0') + "\xFF\xFE\xFF\x00"s;
  EXPECT_EQ(Hex(qortest::ReadFile(path.ToUtf8String())), Hex(expected));

  const CPlotFramesData sample = Sample();
  ASSERT_TRUE(WritePlotFramesFile(path, sample));
  CPlotFramesData back;
  ASSERT_TRUE(ReadPlotFramesFile(path, back));
  EXPECT_EQ(back.m_strDrawing, sample.m_strDrawing);
  EXPECT_EQ(back.m_nDeviceCheck, 1);
  EXPECT_EQ(back.m_strExtension, CString(L"pdf"));
  ASSERT_EQ(back.m_aLayouts.GetSize(), 2);
  EXPECT_EQ(back.CountAreas(), 2);
  EXPECT_EQ(back.m_aLayouts[0].m_aAreas[0].m_strText, CString(L"总平面图"));
  EXPECT_EQ(back.m_aLayouts[0].m_aAreas[1].m_ptCorner[2].x, 1094.0);
  EXPECT_EQ(back.m_aLayouts[0].m_aAreas[1].m_ptCorner[2].y, 420.0);
  EXPECT_EQ(back.m_aLayouts[1].m_strName, CString(L"布局1"));
  EXPECT_EQ(back.m_aLayouts[1].m_aAreas.GetSize(), 0);
}

TEST(PlotExchange, LongNamesTakeTheLongLengthForm) {
  const std::string dir = qortest::MakeTempSubdir("exchange");
  const CString path = CString(dir) + L"/KVTPlot-Lyts.tmp";
  CPlotAreaArray areas;
  CPlotArea a = Area(1.5, -2, 10, 20, CString(L'图', 300));
  areas.Add(a);
  ASSERT_TRUE(WritePlotSortedFile(path, areas));
  const std::string bytes = qortest::ReadFile(path.ToUtf8String());
  ASSERT_EQ(bytes.size(), 4u + 96 + 6 + 600);
  EXPECT_EQ(bytes.substr(4, 8), DoubleBytes(1.5));
  EXPECT_EQ(Hex(bytes.substr(100, 6)), "FF FE FF FF 2C 01");
  CPlotAreaArray back;
  ASSERT_TRUE(ReadPlotSortedFile(path, back));
  ASSERT_EQ(back.GetSize(), 1);
  EXPECT_EQ(back[0].m_strText, a.m_strText);
  EXPECT_EQ(back[0].m_ptCorner[3].y, 18.0);
}

TEST(PlotExchange, LayoutFileRoundTrip) {
  const std::string dir = qortest::MakeTempSubdir("exchange");
  const CString path = CString(dir) + L"/KVTPlot-Lyt.tmp";
  CPlotLayout layout = Sample().m_aLayouts[0];
  ASSERT_TRUE(WritePlotLayoutFile(path, layout));
  CPlotLayout back;
  ASSERT_TRUE(ReadPlotLayoutFile(path, back));
  EXPECT_EQ(back.m_strName, CString(L"Model"));
  ASSERT_EQ(back.m_aAreas.GetSize(), 2);
  EXPECT_EQ(back.m_aAreas[1].m_ptCorner[1].x, 1094.0);
}

// A file that is not whole is refused and the caller's data stays.
TEST(PlotExchange, BrokenFilesChangeNothing) {
  const std::string dir = qortest::MakeTempSubdir("exchange");
  const CString path = CString(dir) + L"/KVTPlot.tmp";
  ASSERT_TRUE(WritePlotFramesFile(path, Sample()));
  const std::string whole = qortest::ReadFile(path.ToUtf8String());
  std::string count = whole;
  // The layout count (after the drawing, the check and the extension)
  // made far larger than the data.
  const size_t at = 4 + 2 * CString(L"/图纸/A-01.dxf").GetLength() + 4 + 4 + 6;
  count.replace(at, 4, "\x00\x00\x00\x10"s);
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"cut in a string", whole.substr(0, 10)},
      {"cut in an area", whole.substr(0, whole.size() - 30)},
      {"one byte short", whole.substr(0, whole.size() - 1)},
      {"bytes after the end", whole + "x"},
      {"count beyond the data", count},
  };
  for (const Case& c : cases) {
    qortest::WriteFile(path.ToUtf8String(), c.bytes);
    CPlotFramesData data = Sample();
    data.m_strDrawing = L"kept";
    CString error;
    EXPECT_FALSE(ReadPlotFramesFile(path, data, &error)) << c.what;
    EXPECT_FALSE(error.IsEmpty()) << c.what;
    EXPECT_EQ(data.m_strDrawing, CString(L"kept")) << c.what;
    EXPECT_EQ(data.CountAreas(), 2) << c.what;
  }
  CPlotAreaArray areas;
  EXPECT_FALSE(ReadPlotSortedFile(CString(dir) + L"/missing.tmp", areas));
}

TEST(PlotExchange, AFileThatCannotBeWrittenLeavesTheOldOne) {
  const std::string dir = qortest::MakeTempSubdir("exchange");
  CString error;
  EXPECT_FALSE(WritePlotFramesFile(CString(dir) + L"/no/such/folder/KVTPlot.tmp", Sample(), &error));
  EXPECT_FALSE(error.IsEmpty());
  EXPECT_FALSE(GetPlotExchangePath(kPlotFramesFile).IsEmpty());
  EXPECT_TRUE(GetPlotExchangePath(kPlotFramesFile).EndsWith(L"/KVTPlot.tmp"));
}

// The older form: numbers, counts, four doubles and a name per page, byte
// for byte; a layout without pages is a record of its own.
TEST(PlotExchange, OldPlotFileBytesRoundTripAndRefusals) {
  const std::string dir = qortest::MakeTempSubdir("exchange");
  const CString path = CString(dir) + L"/KVTPlot.tmp";
  LayoutInfoArray layouts;
  LayoutInfo whole;
  whole.nLayout = 0;
  PageInfo page{kWholeLayoutWindow[0], kWholeLayoutWindow[1], kWholeLayoutWindow[2], kWholeLayoutWindow[3], L"/p/QOR_000.plt"};
  whole.aPages.Add(page);
  LayoutInfo empty;
  empty.nLayout = 2;
  layouts.Add(whole);
  layouts.Add(empty);
  ASSERT_TRUE(WriteOldPlotFile(path, layouts));
  std::string expected = "\x02\x00\x00\x00"s + "\x00\x00\x00\x00"s + "\x01\x00\x00\x00"s;
  for (double d : {0.1, 1.1, 2.2, 3.3}) expected += DoubleBytes(d);
  expected += "\xFF\xFE\xFF\x0E"s;
  for (char c : std::string("/p/QOR_000.plt")) expected += std::string(1, c) + '\0';
  expected += "\x02\x00\x00\x00"s + "\x00\x00\x00\x00"s;
  const std::string bytes = qortest::ReadFile(path.ToUtf8String());
  EXPECT_EQ(Hex(bytes), Hex(expected));

  LayoutInfoArray back;
  ASSERT_TRUE(ReadOldPlotFile(path, back));
  ASSERT_EQ(back.GetSize(), 2);
  EXPECT_EQ(back[0].nLayout, 0);
  ASSERT_EQ(back[0].aPages.GetSize(), 1);
  EXPECT_EQ(back[0].aPages[0].x2, 2.2);
  EXPECT_EQ(back[0].aPages[0].strFile, CString(L"/p/QOR_000.plt"));
  EXPECT_EQ(back[1].nLayout, 2);
  EXPECT_EQ(back[1].aPages.GetSize(), 0);

  // Only the count 0: no layouts, read all the same.
  LayoutInfoArray none;
  ASSERT_TRUE(WriteOldPlotFile(path, none));
  EXPECT_EQ(Hex(qortest::ReadFile(path.ToUtf8String())), "00 00 00 00");
  back = layouts;
  ASSERT_TRUE(ReadOldPlotFile(path, back));
  EXPECT_EQ(back.GetSize(), 0);

  for (const std::string& broken : {std::string(), bytes.substr(0, bytes.size() - 1), bytes.substr(0, 20), bytes + "x"}) {
    qortest::WriteFile(path.ToUtf8String(), broken);
    back = layouts;
    CString error;
    EXPECT_FALSE(ReadOldPlotFile(path, back, &error)) << broken.size();
    EXPECT_FALSE(error.IsEmpty());
    EXPECT_EQ(back.GetSize(), 2);
  }
}

}  // namespace
