// The window system's clipboard: without a display every operation answers
// FALSE at once, nothing crashes or waits; with one (ctest runs the whole
// program twice under an X server of its own) a text makes the round trip.
#include "formula/wxclipboard.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include <chrono>
#include <cstdlib>

#include "formula/basestringanalyse.h"
#include "formula/clipboarddata.h"

namespace {

// The toolkit, once started with a display, keeps it for the life of the
// process: a start without one can only be tried before.
bool g_guiStarted = false;

TEST(WxClipboard, WithoutADisplayFailsCleanly) {
  if (g_guiStarted) GTEST_SKIP() << "the GUI was started in this process before";
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  const auto start = std::chrono::steady_clock::now();
  qorformula::InstallWxClipboard();

  // Before any application exists.
  CString text = "unchanged";
  EXPECT_FALSE(CQORClipboardData::GetClipText(text));
  EXPECT_EQ(text, CString("unchanged"));
  EXPECT_FALSE(CQORClipboardData::SetClipText("x"));

  // After the GUI failed to start for want of a display, as a program
  // started on a headless machine sees it.
  int argc = 1;
  char name[] = "formula_wxclipboard_test";
  char* argv[] = {name, nullptr};
  wxApp::SetInstance(new wxApp);
  bool started = false;
  {
    // The failed start's complaint is not kept for later: it would be
    // shown, in a message box that waits, by the next start that has a
    // display (the next test of this process).
    wxLogNull quiet;
    started = wxEntryStart(argc, argv);
  }
  if (started) {
    ADD_FAILURE() << "the GUI started without a display";
    wxEntryCleanup();
    return;
  }
  EXPECT_FALSE(CQORClipboardData::GetClipText(text));
  EXPECT_FALSE(CQORClipboardData::SetClipText("x"));
  EXPECT_FALSE(CQORClipboardData::HasClipText());
  EXPECT_FALSE(CQORClipboardData::HasMetafile());
  EXPECT_EQ(text, CString("unchanged"));

  CQORBaseStringAnalyse a;
  a.SetInputString("clip()&clipcount()");
  ASSERT_EQ(a.DoAnalyse(), 0);
  EXPECT_EQ(a.GetOutputString(), CString("\"1\""));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(WxClipboard, RoundTripWithADisplay) {
  if (const char* display = getenv("DISPLAY"); display == nullptr || *display == 0) GTEST_SKIP() << "no display";
  int argc = 1;
  char name[] = "formula_wxclipboard_test";
  char* argv[] = {name, nullptr};
  wxApp::SetInstance(new wxApp);
  ASSERT_TRUE(wxEntryStart(argc, argv));
  g_guiStarted = true;
  qorformula::InstallWxClipboard();
  const CString text = "QORBatch1:图框[*|*]A1\n第二行";
  EXPECT_TRUE(CQORClipboardData::SetClipText(text));
  EXPECT_TRUE(CQORClipboardData::HasClipText());
  EXPECT_FALSE(CQORClipboardData::HasMetafile());
  CString back;
  EXPECT_TRUE(CQORClipboardData::GetClipText(back));
  EXPECT_EQ(back, text);
  CQORBaseStringAnalyse a;
  a.SetInputString("clipindex(2)");
  ASSERT_EQ(a.DoAnalyse(), 0);
  EXPECT_EQ(a.GetOutputString(), CString("\"第二行\""));
  wxEntryCleanup();
}

}  // namespace
