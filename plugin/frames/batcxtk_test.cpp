// The pick commands KVT_CXTK and KVT_CXQY in an editor session, fed by the
// command line as the user's picks would come: a pick on a border (or a
// "W" window), Enter, the jig's three points and the answer of the message
// box. The clipboard is a recording one.
#include <gtest/gtest.h>

#include "batcxtk.h"
#include "formula/clipboarddata.h"
#include "frames_testutil.h"

namespace {

using namespace framestest;

class RecordingClipboard : public CQORClipboardData::Backend {
 public:
  bool GetText(CString& text) override {
    text = m_text;
    return true;
  }
  bool SetText(const CString& text) override {
    m_text = text;
    ++m_sets;
    return true;
  }
  bool HasText() override { return !m_text.IsEmpty(); }
  bool HasMetafile() override { return false; }
  CString m_text;
  int m_sets = 0;
};

class PickTest : public FramesSessionTest {
 protected:
  void SetUp() override {
    FramesSessionTest::SetUp();
    m_previous = CQORClipboardData::SetBackend(&m_clipboard);
  }
  void TearDown() override {
    CQORClipboardData::SetBackend(m_previous);
    FramesSessionTest::TearDown();
  }
  BOOL Pick(int mode, const wxString& input) {
    m_session->Log().ClearHistory();
    BOOL result = FALSE;
    RunInCommand(
        [&] {
          CBatCxtk command;
          result = command.Execute(mode);
        },
        input);
    return result;
  }
  RecordingClipboard m_clipboard;
  CQORClipboardData::Backend* m_previous = nullptr;
};

const wchar_t kBlockLines[] = L"图框类型：图块图框\n图框大小：420×297\n图框颜色：随层\n图框层名：0\n图块名称：A3\n";

TEST_F(PickTest, FramesOfEveryKindAreDescribedAndOfferedOnTheClipboard) {
  const struct {
    const char* what;
    const wchar_t* input;
    const wchar_t* description;
    const wchar_t* clip;
  } cases[] = {
      {"block", L"210,0  Yes", kBlockLines, L"QORBatch1:0[*|*]420[*|*]297[*|*]256[*|*]0[*|*]A3[*|*]"},
      {"external reference", L"5210,0  Yes",
       L"图框类型：外部引用\n图框大小：420×297\n图框颜色：随层\n图框层名：0\n图块名称：XA3\n文件名称：xa3.dxf\n",
       L"QORBatch1:1[*|*]420[*|*]297[*|*]256[*|*]0[*|*]XA3[*|*]xa3.dxf[*|*]"},
      {"scaled block", L"1420,0  Yes", L"图框大小：840×594\n", L"QORBatch1:0[*|*]840[*|*]594[*|*]256[*|*]0[*|*]A3[*|*]"},
      {"polyline", L"210,1000  Yes", L"图框类型：多线图框\n图框大小：420×297\n图框颜色：随层\n图框层名：0\n",
       L"QORBatch1:2[*|*]420[*|*]297[*|*]256[*|*]0[*|*]"},
      {"polyline of five vertices, open", L"1210,1000  Yes", L"图框类型：多线图框\n",
       L"QORBatch1:2[*|*]420[*|*]297[*|*]256[*|*]0[*|*]"},
      {"four lines in a window", L"W -10,1990 430,2310  Yes",
       L"图框类型：单线图框\n图框大小：420×297\n图框颜色：随层\n图框层名：0\n",
       L"QORBatch1:3[*|*]420[*|*]297[*|*]256[*|*]0[*|*]"},
      {"four lines of different layers and colours", L"W 3990,1990 4430,2310  Yes",
       L"图框颜色：<不统一>\n图框层名：<不统一>\n", L"QORBatch1:3[*|*]420[*|*]297[*|*]1[*|*]BORDER[*|*]"},
  };
  for (const auto& c : cases) {
    m_clipboard.m_text.Clear();
    EXPECT_TRUE(Pick(0, c.input)) << c.what;
    const wxString h = History();
    EXPECT_TRUE(h.Contains(c.description)) << c.what << "\n" << h;
    EXPECT_TRUE(h.Contains(L"[图框信息] ")) << c.what;
    EXPECT_TRUE(h.Contains(L"注意：必须关闭本对话框才能开始批量打印！")) << c.what;
    EXPECT_TRUE(h.Contains(L"[图框信息] answered Yes")) << c.what;
    EXPECT_EQ(m_clipboard.m_text, CString(c.clip)) << c.what;
  }
}

TEST_F(PickTest, RefusedSelectionsAreNamedAndAskedAgain) {
  const struct {
    const char* what;
    const wchar_t* input;
    const wchar_t* message;
  } cases[] = {
      {"two entities", L"210,0 210,1000  ", L"实体个数不正确"},
      {"nothing", L"  ", L"实体个数不正确"},
      {"a circle", L"7210,1148  ", L"请选择外部参照、块、多线或直线定义的图框"},
      {"a polyline turned by 10 degrees", L"4230,1230  ", L"多线点不符合图框规则，请重新选择"},
      {"a polyline of three vertices", L"6210,1148  ", L"多线点个数不正确（3），请重新选择图框"},
      {"a polyline with a middle vertex", L"2210,1148  ", L"多线点个数不正确（5），请重新选择图框"},
      {"four lines whose ends overlap", L"W 2980,1980 3440,2310  ", L"直线或多线点无法组成图框，请重新选择！"},
  };
  for (const auto& c : cases) {
    m_clipboard.m_sets = 0;
    // After the refusal the selection is asked again; the input has run
    // out, so the command ends as cancelled.
    EXPECT_FALSE(Pick(0, c.input)) << c.what;
    const wxString h = History();
    EXPECT_TRUE(h.Contains(c.message)) << c.what << "\n" << h;
    EXPECT_GE(h.Freq(L'\n'), 1u);
    EXPECT_EQ(m_clipboard.m_sets, 0) << c.what;
  }
  // A refusal and then a good frame in one command.
  EXPECT_TRUE(Pick(0, L"7210,1148  210,0  Yes"));
  EXPECT_TRUE(History().Contains(L"请选择外部参照、块、多线或直线定义的图框")) << History();
  EXPECT_EQ(m_clipboard.m_text, CString(L"QORBatch1:0[*|*]420[*|*]297[*|*]256[*|*]0[*|*]A3[*|*]"));
}

TEST_F(PickTest, AnsweringNoLeavesTheClipboardAlone) {
  m_clipboard.m_text = L"before";
  EXPECT_TRUE(Pick(0, L"210,0  No"));
  EXPECT_TRUE(History().Contains(kBlockLines)) << History();
  EXPECT_TRUE(History().Contains(L"[图框信息] answered No")) << History();
  EXPECT_EQ(m_clipboard.m_text, CString(L"before"));
  EXPECT_EQ(m_clipboard.m_sets, 0);
}

TEST_F(PickTest, AClipboardThatCannotBeSetIsReported) {
  CQORClipboardData::SetBackend(nullptr);
  EXPECT_TRUE(Pick(0, L"210,0  Yes"));
  EXPECT_TRUE(History().Contains(L"无法打开剪贴板，图框信息没有复制。")) << History();
}

TEST_F(PickTest, RegionIsMeasuredFromTheBaseCorner) {
  EXPECT_TRUE(Pick(1, L"0,150  0,0 10,250 120,280 Yes"));
  const wxString h = History();
  EXPECT_TRUE(h.Contains(kBlockLines)) << h;
  EXPECT_TRUE(h.Contains(L"图框基点：左下角（0.000000,0.000000）\n区域坐标：（10,250） - （120,280）\n")) << h;
  EXPECT_TRUE(h.Contains(L"注意：必须关闭本对话框才能执行批量操作！")) << h;
  EXPECT_TRUE(h.Contains(L"[图框和信息区域] answered Yes")) << h;
  EXPECT_EQ(m_clipboard.m_text,
            CString(L"QORBatch2:0[*|*]420[*|*]297[*|*]256[*|*]0[*|*]A3[*|*]0[*|*]10[*|*]250[*|*]120[*|*]280[*|*]"));
  // The corner nearest to the first point is the base: upper right here.
  EXPECT_TRUE(Pick(1, L"210,1000  400,1290 300,1250 410,1280 Yes"));
  EXPECT_TRUE(History().Contains(L"图框基点：右上角（420.000000,1297.000000）")) << History();
  EXPECT_EQ(m_clipboard.m_text, CString(L"QORBatch2:2[*|*]420[*|*]297[*|*]256[*|*]0[*|*]3[*|*]-120[*|*]-47[*|*]-10[*|*]-17[*|*]"));
  // The region may start where the base corner was picked.
  EXPECT_TRUE(Pick(1, L"0,150  10,250 10,250 120,280 Yes"));
  EXPECT_EQ(m_clipboard.m_text,
            CString(L"QORBatch2:0[*|*]420[*|*]297[*|*]256[*|*]0[*|*]A3[*|*]2[*|*]10[*|*]-47[*|*]120[*|*]-17[*|*]"));
  // A cancelled drag ends the command without an answer.
  m_clipboard.m_sets = 0;
  EXPECT_FALSE(Pick(1, L"210,0  0,0 ^C"));
  EXPECT_EQ(m_clipboard.m_sets, 0);
}

TEST_F(PickTest, InATurnedUserSystemSizesAndRegionAreThatSystems) {
  Open("ucs.dxf");
  // Points typed are user coordinates: a window around the four lines of
  // the 420 x 297 rectangle at (2000, 0) of the user system.
  EXPECT_TRUE(Pick(0, L"W 1990,-10 2430,310  Yes"));
  EXPECT_EQ(m_clipboard.m_text, CString(L"QORBatch1:3[*|*]420[*|*]297[*|*]256[*|*]0[*|*]"));
  EXPECT_TRUE(Pick(1, L"W 1990,-10 2430,310  2419,296 2300,250 2400,280 Yes"));
  EXPECT_TRUE(History().Contains(L"图框基点：右上角（2420.000000,297.000000）")) << History();
  EXPECT_EQ(m_clipboard.m_text,
            CString(L"QORBatch2:3[*|*]420[*|*]297[*|*]256[*|*]0[*|*]3[*|*]-120[*|*]-47[*|*]-20[*|*]-17[*|*]"));
  // The polyline at (1000, 0) of the user system, picked on its bottom.
  EXPECT_TRUE(Pick(0, L"1210,0  Yes"));
  EXPECT_EQ(m_clipboard.m_text, CString(L"QORBatch1:2[*|*]420[*|*]297[*|*]256[*|*]0[*|*]"));
}

}  // namespace
