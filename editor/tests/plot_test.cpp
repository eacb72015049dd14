// Plotting in the draweditor program, driven through automation as the
// main program's older plot run drives it: the layout members (device,
// centring, standard and custom scale, window, tab order), the document's
// active layout and plot object, and "-plot" command lines to a file in a
// folder with blanks in its name; the previous plot settings each plot
// leaves in the registry. Pages are read back with poppler.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "com/afxdisp.h"
#include "hostsession.h"
#include "registry/winreg.h"
#include "testsupport/testenv.h"

namespace {

bool Exists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0;
}

std::string PdfInfo(const std::string& file) {
  std::string out;
  qortest::RunCommand("pdfinfo " + qortest::ShellQuoted(file) + " 2>&1", &out);
  return out;
}

class PlotHostTest : public qortest::HostSessionTest {
 protected:
  void SetUp() override {
    HostSessionTest::SetUp();
    m_folder = qortest::MakeTempSubdir("plots") + "/plot files 图纸";
    ASSERT_TRUE(std::filesystem::create_directories(m_folder));
    // The drawing in a folder with a blank in its name too.
    const std::string dir = qortest::MakeTempSubdir("drawings") + "/my drawings";
    ASSERT_TRUE(std::filesystem::create_directories(dir));
    std::filesystem::copy_file(std::string(QOR_PLOT_FIXTURES) + "/geometry.dxf", dir + "/geometry.dxf");
    m_doc.AttachDispatch(Open(dir + "/geometry.dxf"));
    ASSERT_NE(m_doc.m_lpDispatch, nullptr);
  }
  void TearDown() override {
    if (m_doc.m_lpDispatch != nullptr) Close(m_doc);
    HostSessionTest::TearDown();
  }

  // The layout at an index of the document's layouts collection.
  COleDispatchDriver LayoutAt(LONG index) { return Layout(m_doc, COleVariant(index)); }

  // A point as the run passes it: a VARIANT array of two doubles.
  static VARIANT Point(double x, double y) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ARRAY | VT_R8;
    v.parray = SafeArrayCreateVector(VT_R8, 0, 2);
    for (LONG i = 0; i < 2; ++i) {
      double d = i == 0 ? x : y;
      SafeArrayPutElement(v.parray, &i, &d);
    }
    return v;
  }
  static void SetWindow(COleDispatchDriver& layout, double x1, double y1, double x2, double y2) {
    VARIANT lower = Point(x1, y1), upper = Point(x2, y2);
    layout.InvokeHelper(32, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_VARIANT VTS_VARIANT, lower, upper);
    VariantClear(&lower);
    VariantClear(&upper);
  }

  COleDispatchDriver m_doc;
  std::string m_folder;
};

TEST_F(PlotHostTest, OlderPlotRunMembersAndMinusPlotWriteTheFileTheyName) {
  COleDispatchDriver model = LayoutAt(0);
  LONG tab = -1;
  model.GetProperty(49, VT_I4, &tab);
  EXPECT_EQ(tab, 0);
  COleDispatchDriver sheet = LayoutAt(1);
  sheet.GetProperty(49, VT_I4, &tab);
  EXPECT_EQ(tab, 1);

  // As the older run does: the layout current, the plot object's flag,
  // then the layout's settings and a "-plot" line.
  m_doc.SetProperty(62, VT_DISPATCH, model.m_lpDispatch);
  LPDISPATCH plotDisp = nullptr;
  m_doc.GetProperty(23, VT_DISPATCH, &plotDisp);
  COleDispatchDriver plotObject(plotDisp);
  plotObject.SetProperty(0x60020005, VT_BOOL, TRUE);
  BOOL quiet = FALSE;
  plotObject.GetProperty(0x60020005, VT_BOOL, &quiet);
  EXPECT_TRUE(quiet);

  model.SetProperty(3, VT_BSTR, L"DWG To PDF.pc3");
  SetWindow(model, 20, 30, 120, 80);
  model.SetProperty(11, VT_BOOL, TRUE);
  model.SetProperty(15, VT_BOOL, TRUE);
  model.SetProperty(16, VT_I4, 0L);
  BOOL centred = FALSE;
  model.GetProperty(11, VT_BOOL, &centred);
  EXPECT_TRUE(centred);
  const std::string file = m_folder + "/page 1.pdf";
  SendCommand(m_doc, (L"-plot\nN\n\n\n\nY\n" + CString::FromUTF8(file.c_str()) + L"\nN\nY\n").wc_str());
  ASSERT_TRUE(Exists(file)) << History();
  EXPECT_NE(History().find("Plot written to \"" + file + "\""), std::string::npos) << History();
  EXPECT_NE(PdfInfo(file).find("Pages:           1"), std::string::npos) << PdfInfo(file);

  // A custom scale; and a device that must plot to a file, answered "N",
  // plots nothing and says so.
  model.InvokeHelper(18, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_R8 VTS_R8, 1.0, 2.0);
  model.SetProperty(15, VT_BOOL, FALSE);
  SendCommand(m_doc, L"-plot\nN\n\n\n\nN\nN\nY\n");
  EXPECT_NE(History().find("must plot to a file: nothing was plotted"), std::string::npos) << History();
  EXPECT_NE(History().find("Command:"), std::string::npos);
  EXPECT_EQ(History().find("Unknown command \"N\""), std::string::npos) << "the dialogue took every answer";

  // Refused settings raise the automation error and change nothing.
  EXPECT_THROW(model.SetProperty(3, VT_BSTR, L"No Such Plotter.pc3"), COleDispatchException);
  EXPECT_THROW(model.InvokeHelper(18, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_R8 VTS_R8, 0.0, 1.0),
               COleDispatchException);
  CString device;
  model.GetProperty(3, VT_BSTR, &device);
  EXPECT_EQ(device, CString(L"DWG To PDF.pc3"));
}

TEST_F(PlotHostTest, EachPlotLeavesThePreviousPlotSettingsOfItsSpace) {
  COleDispatchDriver model = LayoutAt(0);
  model.SetProperty(3, VT_BSTR, L"DWG To PDF.pc3");
  SetWindow(model, 20, 30, 120, 80);
  model.InvokeHelper(18, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_R8 VTS_R8, 1.0, 2.5);
  model.SetProperty(15, VT_BOOL, FALSE);
  const std::string file = m_folder + "/previous.pdf";
  SendCommand(m_doc, (L"-plot\nN\n\n\n\nY\n" + CString::FromUTF8(file.c_str()) + L"\nN\nY\n").wc_str());
  ASSERT_TRUE(Exists(file)) << History();
  const CString key =
      L"Software\\Autodesk\\AutoCAD\\R21.0\\ACAD-1001:804\\Profiles\\<<Unnamed Profile>>\\Previous plot settings\\Model";
  CString text;
  ASSERT_EQ(qreg::ReadString(HKEY_CURRENT_USER, key, L"Cfg Name", text), ERROR_SUCCESS);
  EXPECT_EQ(text, CString(L"DWG To PDF.pc3"));
  ASSERT_EQ(qreg::ReadString(HKEY_CURRENT_USER, key, L"Print scale denominator", text), ERROR_SUCCESS);
  EXPECT_EQ(text, CString(L"2.5"));
  ASSERT_EQ(qreg::ReadString(HKEY_CURRENT_USER, key, L"Window XMax", text), ERROR_SUCCESS);
  EXPECT_EQ(text, CString(L"120"));
  DWORD use = 9;
  ASSERT_EQ(qreg::ReadDword(HKEY_CURRENT_USER, key, L"Use standard scale", use), ERROR_SUCCESS);
  EXPECT_EQ(use, 0u);
}

}  // namespace
