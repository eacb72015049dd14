// The plug-in's plot core through the real host: the test build of the
// module (KVToolsPlotTest.arx) is loaded into draweditor, the new plot's
// profile values are written as the main program writes them, and the
// test command KVT_PLDYEXA plots one page with CPlotPageParam. Pages are
// read back with poppler (pdfinfo, pdftotext, pdftoppm); low-resolution
// pictures of the fixture drawings are compared with reviewed ones.
#include <cairo.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "afx/filename.h"
#include "com/afxdisp.h"
#include "hostsession.h"
#include "registry/winreg.h"
#include "testsupport/testenv.h"

namespace {

const std::string kFixtures = QOR_PLOT_FIXTURES;
const std::string kExpected = QOR_PLOT_EXPECTED;
const wchar_t kProfile[] = L"SOFTWARE\\QOR工作室\\QOR批量处理系统\\QORSoftProf\\KVT_PLDYEX";
const wchar_t kHelpers[] = L"SOFTWARE\\QOR工作室\\QOR批量处理系统\\QORSoftProf\\KVT_PLOTHELPERS";
const wchar_t kControl[] = L"SOFTWARE\\QOR工作室\\QOR批量处理系统\\ControlParam";
constexpr wchar_t kA3Across[] = L"ISO_full_bleed_A3_(420.00_x_297.00_MM)";
constexpr wchar_t kA3Upright[] = L"ISO_full_bleed_A3_(297.00_x_420.00_MM)";

std::string Shell(const std::string& command) {
  std::string out;
  qortest::RunCommand(command + " 2>&1", &out);
  return out;
}

using qortest::ShellQuoted;

std::string Utf8(const CString& s) { return std::string(s.utf8_str().data()); }

// What a page step left in the profile.
struct PageResult {
  bool done = false;
  std::string info, file, name;
};

class PlotCoreTest : public qortest::HostSessionTest {
 protected:
  void SetUp() override {
    HostSessionTest::SetUp();
    LoadModule(QOR_PLOT_TEST_MODULE);
    m_out = qortest::MakeTempSubdir("pages") + "/plot pages";
    ASSERT_EQ(qortest::RunCommand("mkdir -p " + ShellQuoted(m_out)), 0);
    ResetProfile();
  }
  // The page settings every case starts from: the PDF device on A3, fit,
  // centred, the direction by the frame; to a file, overwriting.
  static void ResetProfile() {
    RegDeleteKeyW(HKEY_CURRENT_USER, kProfile);
    Text(L"Device", L"DWG To PDF.pc3");
    Text(L"Table", L"acad.ctb");
    Text(L"TrueSize", kA3Across);
    Int(L"Direct", 2);
    Text(L"PlotMm", L"*");
    Text(L"PlotPu", L"*");
    Int(L"Center", 1);
    Int(L"ToFile", 1);
    Int(L"SameType", 1);
    Int(L"PlotArea", 4);
    Int(L"NameType", 0);
  }
  void TearDown() override {
    CloseDrawing();
    HostSessionTest::TearDown();
  }

  static void Text(const wchar_t* name, const CString& value) {
    qreg::WriteString(HKEY_CURRENT_USER, kProfile, name, value);
  }
  static void Int(const wchar_t* name, DWORD value) { qreg::WriteDword(HKEY_CURRENT_USER, kProfile, name, value); }
  static CString ReadText(const wchar_t* key, const wchar_t* name) {
    CString value;
    qreg::ReadString(HKEY_CURRENT_USER, key, name, value);
    return value;
  }

  void CloseDrawing() {
    if (m_doc.m_lpDispatch == nullptr) return;
    Close(m_doc);
    m_doc.ReleaseDispatch();
  }
  void OpenDrawing(const std::string& name) {
    CloseDrawing();
    m_doc.AttachDispatch(Open(kFixtures + "/" + name + ".dxf"));
    ASSERT_NE(m_doc.m_lpDispatch, nullptr) << name;
  }

  // Makes the layout current, as the layout step does.
  void MakeLayoutCurrent(const wchar_t* name) {
    COleDispatchDriver layout = Layout(m_doc, COleVariant(name));
    ASSERT_NE(layout.m_lpDispatch, nullptr) << Utf8(name);
    m_doc.SetProperty(62, VT_DISPATCH, layout.m_lpDispatch);
  }

  // One page of the window (x0,y0)-(x1,y1) into file (may hold "{P}").
  PageResult Page(double x0, double y0, double x1, double y1, const std::string& file) {
    const double corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int i = 0; i < 4; ++i)
      Text(wxString::Format(L"PlotTmp%d", i + 1).wc_str(),
           CString(wxString::Format(L"(%g,%g,0)", corners[i][0], corners[i][1])));
    Text(L"PlotTmpFile", CString(afx::FileNameToText(file)));
    Text(L"PlotTmpPN", L"");
    Int(L"PlotPageDone", 9);
    SendCommand(m_doc, L"kvt_pldyexa ");
    PageResult r;
    DWORD done = 9;
    qreg::ReadDword(HKEY_CURRENT_USER, kProfile, L"PlotPageDone", done);
    r.done = done == 1;
    r.info = Utf8(ReadText(kProfile, L"PlotPageInfo"));
    r.file = Utf8(ReadText(kProfile, L"PlotFileName"));
    r.name = Utf8(ReadText(kProfile, L"PlotPictName"));
    return r;
  }

  COleDispatchDriver m_doc;
  std::string m_out;
};

// ---------------------------------------------------------------- pictures

// The share of pixels that differ (any channel by more than 48) between
// two pictures of one size; 1 when the sizes differ.
double Difference(const std::string& a, const std::string& b) {
  cairo_surface_t* sa = cairo_image_surface_create_from_png(a.c_str());
  cairo_surface_t* sb = cairo_image_surface_create_from_png(b.c_str());
  double share = 1;
  const int w = cairo_image_surface_get_width(sa), h = cairo_image_surface_get_height(sa);
  if (cairo_surface_status(sa) == CAIRO_STATUS_SUCCESS && cairo_surface_status(sb) == CAIRO_STATUS_SUCCESS &&
      w == cairo_image_surface_get_width(sb) && h == cairo_image_surface_get_height(sb) && w > 0 && h > 0) {
    long off = 0;
    for (int y = 0; y < h; ++y) {
      const auto* ra = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(sa) + y * cairo_image_surface_get_stride(sa));
      const auto* rb = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(sb) + y * cairo_image_surface_get_stride(sb));
      for (int x = 0; x < w; ++x) {
        for (int s = 0; s < 24; s += 8) {
          if (std::abs(static_cast<int>((ra[x] >> s) & 0xFF) - static_cast<int>((rb[x] >> s) & 0xFF)) > 48) {
            ++off;
            break;
          }
        }
      }
    }
    share = static_cast<double>(off) / (static_cast<double>(w) * h);
  }
  cairo_surface_destroy(sa);
  cairo_surface_destroy(sb);
  return share;
}

// Whether some pixel of the picture is coloured (its channels apart).
bool HasColour(const std::string& png) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
  bool coloured = false;
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  for (int y = 0; y < h && !coloured; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s));
    for (int x = 0; x < w && !coloured; ++x) {
      const int r = (row[x] >> 16) & 0xFF, g = (row[x] >> 8) & 0xFF, b = row[x] & 0xFF;
      coloured = std::max({r, g, b}) - std::min({r, g, b}) > 24;
    }
  }
  cairo_surface_destroy(s);
  return coloured;
}

std::string Rasterize(const std::string& pdf, int dpi) {
  const std::string png = pdf + "-" + std::to_string(dpi);
  const std::string command =
      "pdftoppm -r " + std::to_string(dpi) + " -png -singlefile " + ShellQuoted(pdf) + " " + ShellQuoted(png);
  EXPECT_EQ(qortest::RunCommand(command), 0) << command;
  return png + ".png";
}

TEST_F(PlotCoreTest, FixtureDrawingsPlotAsTheReviewedPictures) {
  struct Case {
    const char* drawing;
    double x0, y0, x1, y1;  // the window
  } cases[] = {
      {"colours", 0, 0, 420, 297}, {"widths", 0, 0, 420, 297},    {"curves", 0, 0, 420, 297},
      {"hatch", 0, 0, 420, 297},   {"texts", 0, 0, 420, 297},     {"dimension", 0, 0, 420, 297},
      {"blocks", 0, 0, 420, 297},  {"linetypes", 0, 0, 420, 297},
  };
  const bool update = getenv("QOR_UPDATE_EXPECTED") != nullptr;
  for (const Case& c : cases) {
    OpenDrawing(c.drawing);
    const std::string pdf = m_out + "/" + c.drawing + ".pdf";
    const PageResult r = Page(c.x0, c.y0, c.x1, c.y1, pdf);
    ASSERT_TRUE(r.done) << c.drawing << "\n" << History();
    const std::string info = Shell("pdfinfo " + ShellQuoted(pdf));
    EXPECT_NE(info.find("1190.55 x 841.89 pts (A3)"), std::string::npos) << c.drawing << info;
    const std::string png = Rasterize(pdf, 20);
    const std::string expected = kExpected + "/" + c.drawing + ".png";
    if (update) qortest::RunCommand("cp " + ShellQuoted(png) + " " + ShellQuoted(expected));
    EXPECT_LE(Difference(png, expected), 0.005) << c.drawing << ": " << png << " against " << expected;
  }
  // A paper layout plots its sheet with its viewports, made current as
  // the layout step does.
  OpenDrawing("paper");
  MakeLayoutCurrent(L"Sheet");
  Int(L"PlotArea", 1);
  const std::string pdf = m_out + "/paper.pdf";
  const PageResult r = Page(0, 0, 0, 0, pdf);
  ASSERT_TRUE(r.done) << History();
  EXPECT_NE(r.info.find("布局;"), std::string::npos) << r.info;
  const std::string png = Rasterize(pdf, 20);
  if (update) qortest::RunCommand("cp " + ShellQuoted(png) + " " + ShellQuoted(kExpected + "/paper.png"));
  EXPECT_LE(Difference(png, kExpected + "/paper.png"), 0.005) << png;
}

// Pages left to the host's workers: the plot object's wait answers each
// one, written, in the order plotted; and the host told to quit with pages
// still in flight writes every one of them whole before it ends.
TEST_F(PlotCoreTest, PagesInTheBackgroundAreAnsweredForAndWrittenBeforeTheHostQuits) {
  OpenDrawing("geometry");
  Int(L"PlotPageWait", 0);
  std::vector<std::string> answered;
  for (int i = 0; i < 3; ++i) {
    answered.push_back(m_out + "/answered " + std::to_string(i) + ".pdf");
    ASSERT_TRUE(Page(0, 0, 420, 297, answered.back()).done) << History();
  }
  LPDISPATCH plotDisp = nullptr;
  m_doc.GetProperty(23, VT_DISPATCH, &plotDisp);
  COleDispatchDriver plotObject(plotDisp);
  COleVariant result;
  plotObject.InvokeHelper(0x60030001, DISPATCH_METHOD, VT_VARIANT, static_cast<VARIANT*>(&result), VTS_NONE);
  ASSERT_EQ(result.vt, VT_ARRAY | VT_BSTR);
  std::vector<std::string> texts;
  for (LONG i = 0; i < static_cast<LONG>(result.parray->rgsabound[0].cElements); ++i) {
    BSTR text = nullptr;
    SafeArrayGetElement(result.parray, &i, &text);
    texts.push_back(Utf8(CString(text)));
    SysFreeString(text);
  }
  ASSERT_EQ(texts.size(), 2 * answered.size());
  for (size_t i = 0; i < answered.size(); ++i) {
    EXPECT_EQ(texts[2 * i], answered[i]);
    EXPECT_EQ(texts[2 * i + 1], "") << "written";
    EXPECT_NE(Shell("pdfinfo " + ShellQuoted(answered[i])).find("Pages:"), std::string::npos) << answered[i];
  }
  std::vector<std::string> inFlight;
  for (int i = 0; i < 8; ++i) {
    inFlight.push_back(m_out + "/in flight " + std::to_string(i) + ".pdf");
    ASSERT_TRUE(Page(0, 0, 420, 297, inFlight.back()).done) << History();
  }
  plotObject.ReleaseDispatch();
  m_doc.ReleaseDispatch();
  m_docs.ReleaseDispatch();
  m_app.InvokeHelper(25, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_NONE);
  m_app.ReleaseDispatch();
  for (int i = 0; i < 600 && !qortest::ProcessGone(m_pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(qortest::ProcessGone(m_pid));
  for (const std::string& f : inFlight)
    EXPECT_NE(Shell("pdfinfo " + ShellQuoted(f)).find("Pages:           1"), std::string::npos) << f;
}

// The client going away mid-run (the main program killed with pages still
// being written) must not leave a page half written or a temporary behind.
// The test runs itself a second time as that client (told by
// QOR_PLOT_CLIENT_REPORT where to say it has sent its pages) and kills it.
TEST_F(PlotCoreTest, AClientGoneMidRunLeavesEveryPageWholeAndNoTemporary) {
  constexpr int kPages = 8;
  if (const char* report = getenv("QOR_PLOT_CLIENT_REPORT")) {
    OpenDrawing("texts");
    Int(L"PlotPageWait", 0);
    for (int i = 0; i < kPages; ++i)
      ASSERT_TRUE(Page(0, 0, 420, 297, m_out + "/page " + std::to_string(i) + ".pdf").done) << History();
    qortest::WriteFile(std::string(report) + ".part",
                       std::to_string(m_pid) + "\n" + m_out + "\n" + qortest::ScratchDir() + "\n");
    std::rename((std::string(report) + ".part").c_str(), report);
    for (;;) pause();  // killed here, holding its connection
  }
  const std::string report = qortest::MakeTempSubdir("client") + "/report";
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  const std::string filter = std::string("--gtest_filter=") +
                             ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "." +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name();
  const pid_t client = fork();
  ASSERT_GE(client, 0);
  if (client == 0) {
    setenv("QOR_PLOT_CLIENT_REPORT", report.c_str(), 1);
    execl(self.c_str(), self.c_str(), filter.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The client says when its pages are sent; a client that ends first failed.
  int status = 0;
  bool ended = false;
  for (int i = 0; i < 2400 && !std::filesystem::exists(report); ++i) {
    if (waitpid(client, &status, WNOHANG) == client) {
      ended = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!ended) {
    kill(client, SIGKILL);
    waitpid(client, &status, 0);
  }
  ASSERT_TRUE(std::filesystem::exists(report)) << "the client ended or hung before sending its pages";
  std::istringstream lines(qortest::ReadFile(report));
  std::string pidText, out, scratch;
  for (std::string* line : {&pidText, &out, &scratch}) std::getline(lines, *line);
  const int host = std::atoi(pidText.c_str());
  ASSERT_GT(host, 0);
  // The host keeps the drawing its client left open (it stays, as a host
  // with drawings does), and its workers finish the pages.
  std::vector<std::string> expected;
  for (int i = 0; i < kPages; ++i) expected.push_back("page " + std::to_string(i) + ".pdf");
  std::sort(expected.begin(), expected.end());
  for (int i = 0; i < 2400 && qortest::FolderNames(out) != expected; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(qortest::FolderNames(out), expected) << "every page, and no temporary beside them";
  for (const std::string& name : expected) {
    const std::string pdf = out + "/" + name;
    EXPECT_NE(Shell("pdfinfo " + ShellQuoted(pdf)).find("Pages:           1"), std::string::npos) << pdf;
    EXPECT_NE(qortest::PdfText(pdf).find("图纸名称ABC"), std::string::npos) << pdf;
  }
  EXPECT_FALSE(qortest::ProcessGone(host));
  kill(host, SIGKILL);
  for (int i = 0; i < 600 && !qortest::ProcessGone(host); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // The killed client could not clear its own folders; kept when failing.
  if (!HasFailure()) std::filesystem::remove_all(scratch);
}

TEST_F(PlotCoreTest, TextsAreTextInThePdfAndMonochromeHasNoColour) {
  OpenDrawing("texts");
  const std::string pdf = m_out + "/texts.pdf";
  ASSERT_TRUE(Page(0, 0, 420, 297, pdf).done) << History();
  const std::string text = qortest::PdfText(pdf);
  for (const char* expected : {"图纸名称ABC", "宋体文字", "多行文字", "第二行", "图号-001"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;

  OpenDrawing("colours");
  Text(L"Table", L"monochrome.ctb");
  const std::string mono = m_out + "/mono.pdf";
  ASSERT_TRUE(Page(0, 0, 420, 297, mono).done) << History();
  EXPECT_FALSE(HasColour(Rasterize(mono, 30)));
  Text(L"Table", L"acad.ctb");
  const std::string coloured = m_out + "/coloured.pdf";
  ASSERT_TRUE(Page(0, 0, 420, 297, coloured).done) << History();
  EXPECT_TRUE(HasColour(Rasterize(coloured, 30)));
}

// ---------------------------------------------------------------- page settings

TEST_F(PlotCoreTest, PageSettingsAndRulesAsTheDescriptionTellsThem) {
  OpenDrawing("frames");
  struct Case {
    const char* what;
    std::map<std::wstring, CString> texts;
    std::map<std::wstring, DWORD> ints;
    double x0, y0, x1, y1;
    const char* infoHas;     // a part the description must hold
    const char* infoLacks;   // a part it must not hold ("" none)
  } cases[] = {
      {"custom 1:100", {{L"PlotMm", L"1"}, {L"PlotPu", L"100"}}, {}, 0, 0, 420, 297, "1:100;", ""},
      {"fit when either is *", {{L"PlotMm", L"*"}, {L"PlotPu", L"[*]"}}, {}, 0, 0, 420, 297, "自适应;", ""},
      {"short side 554 by 277: 1:2", {{L"PlotMm", L"[*]"}, {L"PlotPu", L"[*]"}, {L"LitterSize", L"277"}}, {},
       1000, 0, 2108, 554, "1:2;", ""},
      {"short side with height 0 plots to fit", {{L"PlotMm", L"[*]"}, {L"PlotPu", L"[*]"}, {L"LitterSize", L"0"}}, {},
       0, 0, 420, 297, "自适应;", ""},
      {"offsets, landscape: origin (Y, X)", {{L"OffsetX", L"10"}, {L"OffsetY", L"5"}}, {{L"Center", 0}, {L"Direct", 1}},
       0, 0, 420, 297, "(5,10);", "居中"},
      {"centred", {}, {{L"Center", 1}}, 0, 0, 420, 297, "居中;", ""},
      // Corners with the drawing's LUPREC (4) decimals, sizes trimmed.
      {"window and paper", {}, {}, 0, 0, 420, 297,
       "420×297（0.0000,0.0000 - 420.0000,297.0000）;ISO full bleed A3 (420.00 x 297.00 MM);", ""},
      {"window grown by 0.05 of the short side",
       {{L"LOffset", L"0.05"}, {L"ROffset", L"0.05"}, {L"TOffset", L"0.05"}, {L"BOffset", L"0.05"}},
       {{L"ExtendArea", 1}, {L"OffsetRelative", 1}}, 0, 0, 420, 297, "449.7×326.7（-14.8500,-14.8500 - 434.8500,311.8500）;", ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    ResetProfile();
    for (const auto& [name, value] : c.texts) Text(name.c_str(), value);
    for (const auto& [name, value] : c.ints) Int(name.c_str(), value);
    const PageResult r = Page(c.x0, c.y0, c.x1, c.y1, m_out + "/s" + std::to_string(n++) + ".pdf");
    EXPECT_TRUE(r.done) << c.what << "\n" << History();
    EXPECT_NE(r.info.find(c.infoHas), std::string::npos) << c.what << ": " << r.info;
    if (*c.infoLacks) {
      EXPECT_EQ(r.info.find(c.infoLacks), std::string::npos) << c.what << ": " << r.info;
    }
    EXPECT_EQ(r.info.find("not drawn"), std::string::npos) << c.what << ": " << r.info;
  }
}

// A page with kinds the renderer cannot draw is plotted, and says what it
// left out, with counts, in its description (the main program's plot log)
// and on the command line.
TEST_F(PlotCoreTest, WhatAPageCannotDrawStandsInItsDescription) {
  OpenDrawing("undrawn");
  ResetProfile();
  const PageResult r = Page(0, 0, 420, 297, m_out + "/undrawn.pdf");
  ASSERT_TRUE(r.done) << History();
  EXPECT_NE(r.info.find(";2 3D solids not drawn;1 region not drawn;"), std::string::npos) << r.info;
  EXPECT_NE(History().find("Plot: 2 3D solids not drawn"), std::string::npos) << History();
}
}  // namespace

namespace {

// Whether the page is dark around the point (millimetres from the lower
// left of the page) in its picture at dpi.
bool DarkAt(const std::string& png, int dpi, double xmm, double ymm) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
  const double k = dpi / 25.4;
  const int h = cairo_image_surface_get_height(s);
  const int x = static_cast<int>(xmm * k), y = static_cast<int>(h - ymm * k);
  const auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s));
  const bool dark = ((row[x] >> 8) & 0xFF) < 100;
  cairo_surface_destroy(s);
  return dark;
}

// Whether the PDF's first page is shown across (wider than high).
bool PageAcross(const std::string& pdf) {
  const std::string info = Shell("pdfinfo " + ShellQuoted(pdf));
  double w = 0, h = 0;
  const size_t at = info.find("Page size:");
  EXPECT_NE(at, std::string::npos) << info;
  if (at != std::string::npos) {
    EXPECT_EQ(std::sscanf(info.c_str() + at, "Page size: %lf x %lf", &w, &h), 2) << info;
  }
  return w > h;
}

// A frame reads upright on a page of its own orientation, whichever of the
// two A3 papers is chosen: the paper turns with the plot (a viewer shows
// the page as written), and only Mirro turns the frame upside down.
TEST_F(PlotCoreTest, PagesReadUprightAndUpsideDownOnlyWhenAsked) {
  OpenDrawing("frames");
  struct Case {
    const char* what;
    DWORD direct, mirror;
    const wchar_t* paper;
    double x0, y0, x1, y1;  // the frame
    bool across;            // the page is landscape
    double markX, markY;    // where its corner mark must be, mm on the page
  } cases[] = {
      {"automatic, landscape frame, landscape paper", 2, 0, kA3Across, 0, 0, 420, 297, true, 10, 10},
      {"automatic, upside down", 2, 1, kA3Across, 0, 0, 420, 297, true, 410, 287},
      {"landscape direction", 1, 0, kA3Across, 0, 0, 420, 297, true, 10, 10},
      {"portrait frame, portrait direction, upright paper", 0, 0, kA3Upright, 500, 0, 797, 420, false, 10, 10},
      {"portrait frame, portrait direction, upside down", 0, 1, kA3Upright, 500, 0, 797, 420, false, 287, 410},
      {"automatic, portrait frame on landscape paper", 2, 0, kA3Across, 500, 0, 797, 420, false, 10, 10},
      {"automatic, landscape frame on upright paper", 2, 0, kA3Upright, 0, 0, 420, 297, true, 10, 10},
      {"automatic, landscape frame on upright paper, upside down", 2, 1, kA3Upright, 0, 0, 420, 297, true, 410, 287},
      {"landscape direction on upright paper", 1, 0, kA3Upright, 0, 0, 420, 297, true, 10, 10},
  };
  int n = 0;
  for (const Case& c : cases) {
    ResetProfile();
    Int(L"Direct", c.direct);
    Int(L"Mirro", c.mirror);
    Text(L"TrueSize", c.paper);
    const std::string pdf = m_out + "/turn" + std::to_string(n++) + ".pdf";
    ASSERT_TRUE(Page(c.x0, c.y0, c.x1, c.y1, pdf).done) << c.what << "\n" << History();
    EXPECT_EQ(PageAcross(pdf), c.across) << c.what;
    EXPECT_TRUE(DarkAt(Rasterize(pdf, 25), 25, c.markX, c.markY)) << c.what;
  }
}

// A whole layout (PlotArea 1) is measured by the sheet of the layout
// plotted, whichever layout the drawing was saved with: rules and the
// short-side scale see the sheet that the page shows.
TEST_F(PlotCoreTest, AWholeLayoutIsMeasuredByItsOwnSheet) {
  OpenDrawing("sheets");
  Int(L"PlotArea", 1);
  Int(L"Mult", 1);
  Int(L"MatchCount", 2);
  struct Rule {
    const wchar_t* name;
    const wchar_t *size1Min, *size1Max, *size2Min, *size2Max;
    const wchar_t* units;  // drawing units per millimetre
  } rules[] = {{L"A1图幅", L"830", L"850", L"585", L"600", L"3"}, {L"A3图幅", L"415", L"425", L"290", L"300", L"2"}};
  for (int i = 0; i < 2; ++i) {
    auto value = [i](const wchar_t* name) { return wxString::Format(L"Match%d-%s", i, name); };
    Text(value(L"Name").wc_str(), rules[i].name);
    Text(value(L"Size1Min").wc_str(), rules[i].size1Min);
    Text(value(L"Size1Max").wc_str(), rules[i].size1Max);
    Text(value(L"Size2Min").wc_str(), rules[i].size2Min);
    Text(value(L"Size2Max").wc_str(), rules[i].size2Max);
    Int(value(L"PtPlotScale").wc_str(), 1);
    Text(value(L"MM").wc_str(), L"1");
    Text(value(L"PU").wc_str(), rules[i].units);
  }
  struct Case {
    const wchar_t* layout;
    const char* info;  // what the description must hold
  } cases[] = {{L"A1 sheet", "布局;ISO full bleed A3 (420.00 x 297.00 MM);1:3;居中;{A1图幅}"},
               {L"A3 sheet", "布局;ISO full bleed A3 (420.00 x 297.00 MM);1:2;居中;{A3图幅}"}};
  int n = 0;
  for (const Case& c : cases) {
    MakeLayoutCurrent(c.layout);
    const PageResult r = Page(0, 0, 0, 0, m_out + "/sheet" + std::to_string(n++) + ".pdf");
    EXPECT_TRUE(r.done) << Utf8(c.layout) << "\n" << History();
    EXPECT_EQ(r.info, c.info) << Utf8(c.layout);
  }
  // The short side measured on the A1 sheet: 594 against 297 is 1:2.
  Int(L"Mult", 0);
  Text(L"PlotMm", L"[*]");
  Text(L"PlotPu", L"[*]");
  Text(L"LitterSize", L"297");
  MakeLayoutCurrent(L"A1 sheet");
  const PageResult r = Page(0, 0, 0, 0, m_out + "/short side.pdf");
  EXPECT_TRUE(r.done) << History();
  EXPECT_NE(r.info.find(";1:2;"), std::string::npos) << r.info;
  // Model space has no sheet: the host refuses a layout plot of it, and
  // the page is not plotted.
  MakeLayoutCurrent(L"Model");
  EXPECT_FALSE(Page(0, 0, 0, 0, m_out + "/model.pdf").done) << History();
  EXPECT_FALSE(std::filesystem::exists(m_out + "/model.pdf"));
}

TEST_F(PlotCoreTest, RulesDevicesAndTheirErrorTexts) {
  OpenDrawing("frames");
  auto rule = [](int i, const wchar_t* name, int check) {
    Text(wxString::Format(L"Match%d-Name", i).wc_str(), name);
    Int(wxString::Format(L"Match%d-Check", i).wc_str(), check);
    Int(wxString::Format(L"Match%d-PtPlotScale", i).wc_str(), 1);
    Text(wxString::Format(L"Match%d-MM", i).wc_str(), L"1");
    Text(wxString::Format(L"Match%d-PU", i).wc_str(), wxString::Format(L"%d", i + 2));
  };
  // A 297 x 420 frame fits 415-425 by 292-302 when long and short sides
  // are measured; the first fitting rule wins, checked or not.
  Int(L"Mult", 1);
  Int(L"MatchCount", 2);
  rule(0, L"首选", 0);
  rule(1, L"次选", 1);
  PageResult r = Page(500, 0, 797, 420, m_out + "/rule.pdf");
  EXPECT_TRUE(r.done) << History();
  EXPECT_NE(r.info.find("1:2;"), std::string::npos) << r.info;
  EXPECT_NE(r.info.find("{首选}"), std::string::npos) << r.info;
  // Measured across and up, it does not fit.
  Int(L"MatchType", 0);
  r = Page(500, 0, 797, 420, m_out + "/rule0.pdf");
  EXPECT_EQ(r.info.find("{"), std::string::npos) << r.info;

  struct Refusal {
    const wchar_t* value;
    const wchar_t* setting;
    const char* says;
  } refusals[] = {
      {L"Device", L"No Such Plotter.pc3", "设置打印机“No Such Plotter.pc3”失败，错误码：3"},
      {L"TrueSize", L"Letter", "设置纸张规格“Letter”失败，错误码：3"},
      {L"Table", L"nothere.ctb", "设置打印样式“nothere.ctb”失败，错误码：3"},
  };
  for (const Refusal& f : refusals) {
    ResetProfile();
    Text(f.value, f.setting);
    const std::string file = m_out + "/refused.pdf";
    r = Page(0, 0, 420, 297, file);
    EXPECT_FALSE(r.done) << f.says;
    EXPECT_NE(History().find(f.says), std::string::npos) << f.says << "\n" << History();
    EXPECT_TRUE(r.info.empty()) << r.info;
  }
  // A device that must plot to a file, asked to plot to itself: the
  // engine's step fails and says why; the page is not plotted.
  ResetProfile();
  Int(L"ToFile", 0);
  r = Page(0, 0, 420, 297, "");
  EXPECT_FALSE(r.done);
  EXPECT_NE(History().find("must plot to a file"), std::string::npos) << History();
  EXPECT_TRUE(r.name.empty());

  // The device check of the analysis step.
  struct Check {
    const wchar_t* device;
    DWORD result;
    const char* extension;
  } checks[] = {{L"", static_cast<DWORD>(-10), ""},
                {L"No Such Plotter.pc3", static_cast<DWORD>(-2), ""},
                {L"None", static_cast<DWORD>(-1), ""},
                {L"DWG To PDF.pc3", 1, "pdf"},
                {L"PublishToWeb JPG.pc3", 1, "jpg"}};
  for (const Check& c : checks) {
    qreg::WriteString(HKEY_CURRENT_USER, kHelpers, L"Device", c.device);
    qreg::WriteString(HKEY_CURRENT_USER, kHelpers, L"DeviceExtension", L"");
    SendCommand(m_doc, L"kvt_pldyex ");
    DWORD result = 7;
    qreg::ReadDword(HKEY_CURRENT_USER, kHelpers, L"DeviceCheck", result);
    EXPECT_EQ(result, c.result) << Utf8(c.device);
    EXPECT_EQ(Utf8(ReadText(kHelpers, L"DeviceExtension")), c.extension) << Utf8(c.device);
  }
}

TEST_F(PlotCoreTest, DrawingNamesGoIntoFileNamesSafelyAndNothingIsOverwritten) {
  OpenDrawing("frames");
  Int(L"NameType", 1);
  Int(L"OrginType", 3);
  Text(L"NameSX", L"-100");
  Text(L"NameSY", L"5");
  Text(L"NameEX", L"-5");
  Text(L"NameEY", L"40");
  PageResult r = Page(0, 0, 420, 297, m_out + "/{P} - {P}.pdf");
  EXPECT_TRUE(r.done) << History();
  EXPECT_EQ(r.name, "TITLE-A");
  EXPECT_EQ(r.file, m_out + "/TITLE-A - TITLE-A.pdf");
  // A title with characters a file name cannot hold.
  r = Page(1000, 0, 2108, 554, m_out + "/{P}.pdf");
  EXPECT_EQ(r.name, "主图/C:1");
  EXPECT_EQ(r.file, m_out + "/主图_C_1.pdf");
  EXPECT_TRUE(r.done);
  // A box that holds no text.
  Text(L"NameSX", L"-40");
  Text(L"NameSY", L"5");
  Text(L"NameEX", L"-2");
  Text(L"NameEY", L"12");
  r = Page(1000, 0, 2108, 554, m_out + "/{P}.pdf");
  EXPECT_EQ(r.name, "[Err11]");
  // The same box grown with the frame (1108 wide against 420) finds it.
  qreg::WriteDword(HKEY_CURRENT_USER, kControl, L"FrameAutoFit", 1);
  qreg::WriteDword(HKEY_CURRENT_USER, kControl, L"FrameFitByHeight", 0);
  qreg::WriteString(HKEY_CURRENT_USER, kControl, L"StandardWidth", L"420");
  r = Page(1000, 0, 2108, 554, m_out + "/{P}-fit.pdf");
  EXPECT_EQ(r.name, "主图/C:1");
  qreg::WriteDword(HKEY_CURRENT_USER, kControl, L"FrameAutoFit", 0);

  // Existing files: stop, or a time stamp before the extension, and a
  // number after a stamp that is taken as well.
  Int(L"NameType", 0);
  const std::string taken = qortest::WriteFile(m_out + "/taken.pdf", "old");
  Int(L"SameType", 0);
  r = Page(0, 0, 420, 297, taken);
  EXPECT_FALSE(r.done);
  EXPECT_NE(History().find("输出文件同名，打印终止"), std::string::npos);
  EXPECT_EQ(qortest::ReadFile(taken), "old");
  // Also in a folder whose name came from Windows as GBK bytes.
  const std::string gbkFolder = m_out + "/\xD6\xD0";
  ASSERT_EQ(mkdir(gbkFolder.c_str(), 0700), 0);
  const std::string gbkTaken = qortest::WriteFile(gbkFolder + "/taken.pdf", "old");
  const std::string stopped = "输出文件同名，打印终止";
  const size_t seen = History().rfind(stopped);
  r = Page(0, 0, 420, 297, gbkTaken);
  EXPECT_FALSE(r.done);
  EXPECT_GT(History().rfind(stopped), seen) << "not stopped for the taken name";
  EXPECT_EQ(qortest::ReadFile(gbkTaken), "old");
  // A new name there is plotted there.
  Int(L"SameType", 1);
  r = Page(0, 0, 420, 297, gbkFolder + "/new.pdf");
  EXPECT_TRUE(r.done) << History();
  EXPECT_EQ(qortest::PdfPages(gbkFolder + "/new.pdf"), 1);
  Int(L"SameType", 2);
  // Every stamp of the next minute is taken already.
  const std::time_t now = std::time(nullptr);
  for (int s = 0; s < 60; ++s) {
    const std::time_t t = now + s;
    std::tm tm{};
    localtime_r(&t, &tm);
    qortest::WriteFile(m_out + "/taken(" + std::to_string(tm.tm_mon + 1) + "-" + std::to_string(tm.tm_mday) + "-" +
                           std::to_string(tm.tm_hour) + "-" + std::to_string(tm.tm_min) + "-" +
                           std::to_string(tm.tm_sec) + ").pdf",
                       "stamped");
  }
  r = Page(0, 0, 420, 297, taken);
  EXPECT_TRUE(r.done) << History();
  const std::regex stamped(R"(.*/taken\(\d+-\d+-\d+-\d+-\d+\)-2\.pdf)");
  EXPECT_TRUE(std::regex_match(r.file, stamped)) << r.file;
  EXPECT_EQ(qortest::ReadFile(taken), "old");
}

TEST_F(PlotCoreTest, PreviousPlotSettingsComeBackWithoutTheValuesTheKeyLacks) {
  OpenDrawing("frames");
  ASSERT_TRUE(Page(0, 0, 420, 297, m_out + "/previous.pdf").done) << History();
  // The model layout on another device; the key without its device.
  COleDispatchDriver model = Layout(m_doc, COleVariant(0L));
  model.SetProperty(3, VT_BSTR, L"PublishToWeb PNG.pc3");
  const CString key = L"Software\\Autodesk\\AutoCAD\\R21.0\\ACAD-1001:804\\Profiles\\<<Unnamed Profile>>"
                      L"\\Previous plot settings\\Model";
  HKEY k = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, key.wc_str(), 0, KEY_ALL_ACCESS, &k), ERROR_SUCCESS);
  RegDeleteValueW(k, L"Cfg Name");
  RegDeleteValueW(k, L"Papersize desc");
  RegCloseKey(k);
  SendCommand(m_doc, L"kvt_pldyex ");
  DWORD applied = 0;
  qreg::ReadDword(HKEY_CURRENT_USER, kHelpers, L"LastPlotApplied", applied);
  EXPECT_EQ(applied, 1u);
  EXPECT_EQ(ReadText(kHelpers, L"LastPlotKey"), key);
  CString device;
  model.GetProperty(3, VT_BSTR, &device);
  EXPECT_EQ(device, CString(L"PublishToWeb PNG.pc3")) << "a value the key lacks is left out";
  BOOL standard = TRUE;
  model.GetProperty(15, VT_BOOL, &standard);
  EXPECT_TRUE(standard) << "the fit the page plotted with";
}

}  // namespace
