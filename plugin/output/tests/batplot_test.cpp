// The older plot's command KVT_DYTXWJ (CBatPlot) through the real host with
// the test build of the module: the list of pages it leaves in KVTPlot.tmp,
// read back by a small struct reader of our own (oldplot_archive.py), the
// plot settings it gives each layout (read through automation), and what it
// leaves in the profile.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "afx/folders.h"
#include "com/afxdisp.h"
#include "hostsession.h"
#include "registry/winreg.h"
#include "testsupport/testenv.h"

namespace {

const wchar_t kProfile[] = L"SOFTWARE\\QOR工作室\\QOR批量处理系统\\QORSoftProf\\KVT_DYTXWJ";
const wchar_t kControl[] = L"SOFTWARE\\QOR工作室\\QOR批量处理系统\\ControlParam";
const wchar_t kProduct[] = L"SOFTWARE\\QOR工作室\\QOR批量处理系统";

class BatPlotHostTest : public qortest::HostSessionTest {
 protected:
  void SetUp() override {
    HostSessionTest::SetUp();
    LoadModule(QOR_PLOT_TEST_MODULE);
    m_dir = qortest::MakeTempSubdir("oldplot");
    ASSERT_EQ(
        qortest::RunCommand("/usr/bin/python3 " + qortest::ShellQuoted(QOR_OLDPLOT_TESTS "/make_oldplot_fixtures.py") +
                            " " + qortest::ShellQuoted(m_dir)),
        0);
    m_archive = afx::GetTempFolder().utf8_string() + "KVTPlot.tmp";
    Text(L"FilePath", L"/plots");
  }
  void TearDown() override {
    if (m_doc.m_lpDispatch != nullptr) {
      Close(m_doc);
      m_doc.ReleaseDispatch();
    }
    HostSessionTest::TearDown();
  }

  static void Text(const wchar_t* name, const CString& value) {
    qreg::WriteString(HKEY_CURRENT_USER, kProfile, name, value);
  }
  static void Int(const wchar_t* name, DWORD value) { qreg::WriteDword(HKEY_CURRENT_USER, kProfile, name, value); }
  static DWORD ReadInt(const wchar_t* key, const wchar_t* name) {
    DWORD value = 12345;
    qreg::ReadDword(HKEY_CURRENT_USER, key, name, value);
    return value;
  }

  void OpenDrawing(const std::string& name) {
    m_doc.AttachDispatch(Open(m_dir + "/" + name));
    ASSERT_NE(m_doc.m_lpDispatch, nullptr) << name;
  }
  // Runs the command; the archive as the struct reader prints it.
  std::string Run() {
    std::remove(m_archive.c_str());
    qreg::WriteDword(HKEY_CURRENT_USER, kProduct, L"CommandWorking", 1);
    SendCommand(m_doc, L"kvt_dytxwj ");
    EXPECT_EQ(ReadInt(kProduct, L"CommandWorking"), 0u);
    std::string out;
    EXPECT_EQ(qortest::RunCommand("/usr/bin/python3 " + qortest::ShellQuoted(QOR_OLDPLOT_TESTS "/oldplot_archive.py") +
                                      " " + qortest::ShellQuoted(m_archive),
                                  &out),
              0)
        << out << History();
    return out;
  }
  // A layout of the drawing by its name.
  COleDispatchDriver Layout(const wchar_t* name) { return HostSessionTest::Layout(m_doc, COleVariant(name)); }
  static CString Device(COleDispatchDriver& layout) {
    CString device;
    layout.GetProperty(3, VT_BSTR, &device);
    return device;
  }

  COleDispatchDriver m_doc;
  std::string m_dir;
  std::string m_archive;
};

// Frames of block references: each window is the frame widened by a 380th
// of its width on every side, the names count on from PageIndex, and the
// destructor leaves the next number in the profile.
TEST_F(BatPlotHostTest, BlockFramesGiveWidenedWindowsAndNumberedNames) {
  OpenDrawing("frames.dxf");
  Int(L"PlotArea", 4);
  Int(L"FrameType", 0);
  Int(L"FrameSize", 0);
  Int(L"FrameProp", 1);
  Text(L"Block", L"tk");
  Int(L"PageIndex", 9);
  Int(L"PageType", 0);
  qreg::WriteDword(HKEY_CURRENT_USER, L"SOFTWARE\\QOR工作室\\QOR批量处理系统\\MultThread", L"PageCount", 5);
  EXPECT_EQ(Run(),
            "layout 0 2\n"
            "-1.0000 -1.0000 381.0000 101.0000 /plots/QOR_009.plt\n"
            "498.0000 -2.0000 1262.0000 202.0000 /plots/QOR_010.plt\n");
  EXPECT_EQ(ReadInt(kProfile, L"PageIndex"), 11u);
  EXPECT_EQ(ReadInt(L"SOFTWARE\\QOR工作室\\QOR批量处理系统\\MultThread", L"PageCount"), 0u);
  // A run that continues from 100, with a folder that ends in "/" and a
  // title with two stars.
  Int(L"PageIndex", 100);
  Text(L"FilePath", L"/p q/");
  Text(L"FileTitle", L"*A*");
  EXPECT_EQ(Run(),
            "layout 0 2\n"
            "-1.0000 -1.0000 381.0000 101.0000 /p q/100.pltA100.plt\n"
            "498.0000 -2.0000 1262.0000 202.0000 /p q/101.pltA101.plt\n");
}

// Polyline frames take the margins before they are widened.
TEST_F(BatPlotHostTest, PolylineFramesTakeTheMargins) {
  OpenDrawing("frames.dxf");
  Int(L"PlotArea", 4);
  Int(L"FrameType", 2);
  Int(L"FrameSize", 1);
  Text(L"TKWidth", L"420");
  Text(L"TKHeigh", L"297");
  Text(L"Left", L"10");
  Text(L"Right", L"5");
  Text(L"Top", L"2");
  Text(L"Bottom", L"4");
  Int(L"PageType", 0);
  // 435 wide with the margins: widened by 435/380 on each side.
  const double e = 435.0 / 380.0;
  char line[200];
  std::snprintf(line, sizeof line, "%.4f %.4f %.4f %.4f /plots/QOR_000.plt\n", -10 - e, 396 - e, 425 + e, 699 + e);
  EXPECT_EQ(Run(), std::string("layout 0 1\n") + line);
}

// Whole layouts: one page each with the placeholders; the number of each
// record is the layout's tab order whatever the order of the layout list;
// PaperPart filters the paper layouts; nothing selected leaves the count 0.
TEST_F(BatPlotHostTest, WholeLayoutsAreNumberedByTabOrderInEveryListOrder) {
  OpenDrawing("frames.dxf");
  Int(L"HasPaper", 1);
  Int(L"PageType", 0);
  const std::string placeholders = "0.1000 1.1000 2.2000 3.3000 ";
  struct Case {
    DWORD sort;
    std::vector<int> numbers;  // in list order
  } cases[] = {{1, {0, 1, 2}}, {2, {2, 0, 1}}};
  for (const Case& c : cases) {
    qreg::WriteDword(HKEY_CURRENT_USER, kControl, L"LayoutSort", c.sort);
    Int(L"PageIndex", 0);
    std::string expected;
    for (size_t i = 0; i < c.numbers.size(); ++i) {
      expected += "layout " + std::to_string(c.numbers[i]) + " 1\n" + placeholders + "/plots/QOR_00" + std::to_string(i) + ".plt\n";
    }
    EXPECT_EQ(Run(), expected) << "LayoutSort " << c.sort;
  }
  // Dictionary order: whatever it is, each record carries its tab order.
  qreg::WriteDword(HKEY_CURRENT_USER, kControl, L"LayoutSort", 0);
  const std::string dictionary = Run();
  for (const char* record : {"layout 0 1\n", "layout 1 1\n", "layout 2 1\n"}) EXPECT_NE(dictionary.find(record), std::string::npos) << dictionary;

  qreg::WriteDword(HKEY_CURRENT_USER, kControl, L"LayoutSort", 1);
  Int(L"HasMode", 0);
  Int(L"PaperPart", 1);
  Text(L"LayoutName", L"Zeta");
  Int(L"LayoutType", 0);
  Int(L"PageIndex", 0);
  EXPECT_EQ(Run(), "layout 1 1\n" + placeholders + "/plots/QOR_000.plt\n");
  Int(L"HasPaper", 0);
  EXPECT_EQ(Run(), "");
  EXPECT_EQ(qortest::ReadFile(m_archive), std::string(4, '\0'));
}

// IndexType 1: the drawing's path without ".dxf" or ".dwg" in any case,
// "-00" on.
TEST_F(BatPlotHostTest, NamesBesideTheDrawing) {
  std::filesystem::copy_file(m_dir + "/frames.dxf", m_dir + "/Plan A.DXF");
  OpenDrawing("Plan A.DXF");
  Int(L"IndexType", 1);
  Int(L"PageType", 0);
  Int(L"PageIndex", 9);
  Int(L"HasPaper", 1);
  const std::string base = m_dir + "/Plan A";
  EXPECT_EQ(Run(), "layout 0 1\n0.1000 1.1000 2.2000 3.3000 " + base + "-09.plt\n" +
                       "layout 1 1\n0.1000 1.1000 2.2000 3.3000 " + base + "-10.plt\n" +
                       "layout 2 1\n0.1000 1.1000 2.2000 3.3000 " + base + "-11.plt\n");
}

// The plot settings: local values (device, fit), a named page setup of
// another drawing and "缺省" (its model layout), and with PageType 0 only
// the device changes; "none" leaves the device alone.
TEST_F(BatPlotHostTest, PlotSettingsOfEveryPageType) {
  OpenDrawing("frames.dxf");
  COleDispatchDriver model = Layout(L"Model");
  model.SetProperty(3, VT_BSTR, L"PublishToWeb JPG.pc3");

  Int(L"PageType", 3);
  Text(L"Device", L"DWG To PDF.pc3");
  Text(L"PageSize", L"ISO full bleed A3 (420.00 x 297.00 MM)");
  Text(L"MM", L"0");
  Run();
  EXPECT_EQ(Device(model), CString(L"DWG To PDF.pc3")) << History();
  BOOL standard = FALSE;
  model.GetProperty(15, VT_BOOL, &standard);
  EXPECT_TRUE(standard);
  LONG scale = -1;
  model.GetProperty(16, VT_I4, &scale);
  EXPECT_EQ(scale, 0);

  Int(L"PageType", 2);
  Text(L"FileName", CString(m_dir + "/setup.dxf"));
  Text(L"PageName", L"PNG-SETUP");
  Text(L"Device", L"none");
  Run();
  EXPECT_EQ(Device(model), CString(L"PublishToWeb PNG.pc3"));
  Text(L"PageName", L"缺省");
  Run();
  EXPECT_EQ(Device(model), CString(L"DWG To PDF.pc3"));
  // A setup the drawing lacks, or a drawing that is missing: nothing
  // changes and the pages are listed all the same.
  model.SetProperty(3, VT_BSTR, L"PublishToWeb JPG.pc3");
  Text(L"PageName", L"NO-SUCH");
  Int(L"PageIndex", 0);
  EXPECT_EQ(Run(), "layout 0 1\n0.1000 1.1000 2.2000 3.3000 /plots/QOR_000.plt\n");
  Text(L"FileName", CString(m_dir + "/missing.dxf"));
  Text(L"PageName", L"缺省");
  Run();
  EXPECT_EQ(Device(model), CString(L"PublishToWeb JPG.pc3"));

  Int(L"PageType", 0);
  Text(L"Device", L"DWG To PDF.pc3");
  Run();
  EXPECT_EQ(Device(model), CString(L"DWG To PDF.pc3"));
}

}  // namespace
