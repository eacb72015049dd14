// The frame commands in the real draweditor program with KVTools2017X.arx
// loaded, driven through automation as the main program drives them: the
// profile values are written first, the command line is sent, the results
// are read from the profile (or the command-line history) afterwards.
#include <gtest/gtest.h>

#include <string>

#include "com/afxdisp.h"
#include "frames_truth.h"
#include "hostsession.h"
#include "maincore/autocadcombase.h"
#include "testsupport/testenv.h"

namespace {

using namespace framestest;

class FramesHostTest : public qortest::HostSessionTest {
 protected:
  void SetUp() override {
    qortest::HostSessionTest::SetUp();
    LoadModule(QOR_KVTOOLS_MODULE);
  }
};

TEST_F(FramesHostTest, CountingPassesAndTheSheetTotal) {
  const Truth truth = LoadTruth("search");
  COleDispatchDriver doc(Open(FixturePath("search.dxf")));
  ASSERT_NE(doc.m_lpDispatch, nullptr);
  const struct {
    const wchar_t* command;
    const wchar_t* section;
    const char* search;
    int frameType;  // written to the profile
    bool errors;    // the object writes ErrorCode and ErrorInfo
  } passes[] = {
      {L"KVT_CLTFXC", L"KVT_CLTFXX", "type0", 0, false},
      {L"KVT_SXTFXC", L"KVT_SXTFXX", "type0", 2, true},  // always block frames
      {L"KVT_CJTFXC", L"KVT_CJTFXX", "type2", 2, true},
      {L"KVT_DGTFXC", L"KVT_DGTFXX", "", 7, true},  // no finder: nothing counted
  };
  for (const auto& p : passes) {
    ApplySearch("type0", p.section);
    SetProfile(p.section, L"FrameType", p.frameType);
    SetProfile(p.section, L"FrameIndex", 5);
    SetProfile(p.section, L"LayoutIndex", 7);
    SetProfile(p.section, L"DoCount", 99);
    SendCommand(doc, (CString(p.command) + L" ").wc_str());
    const bool none = std::string(p.search).empty();
    // The counting pass neither removes duplicates nor orders: a frame
    // placed twice counts twice. Every searched layout counts.
    EXPECT_EQ(qortest::ReadProfileInt(p.section, L"FileFrameCount"), none ? 0 : truth.Count(p.search, true)) << p.section;
    EXPECT_EQ(qortest::ReadProfileInt(p.section, L"FileLayoutCount"), none ? 0 : static_cast<int>(truth.layouts.size())) << p.section;
    // The information command's results as its constructor left them.
    EXPECT_EQ(qortest::ReadProfileInt(p.section, L"FrameIndex"), 5) << p.section;
    EXPECT_EQ(qortest::ReadProfileInt(p.section, L"LayoutIndex"), 7) << p.section;
    EXPECT_EQ(qortest::ReadProfileInt(p.section, L"DoCount"), 0) << p.section;
    EXPECT_EQ(qortest::ReadProfileInt(p.section, L"ErrorCode"), p.errors ? 0 : -12345) << p.section;
    EXPECT_EQ(qortest::ReadProfileText(p.section, L"ErrorInfo"), p.errors ? CString() : CString(L"<missing>")) << p.section;
  }

  // The sheet total removes duplicates.
  ApplySearch("type0", L"KVT_TJTFGS");
  SendCommand(doc, L"KVT_TJTFGS ");
  EXPECT_EQ(qortest::ReadProfileInt(L"KVT_TJTFGS", L"PageIndex"), truth.Count("type0", false));
  SetProfile(L"KVT_TJTFGS", L"FrameType", 7);
  SendCommand(doc, L"KVT_TJTFGS ");
  EXPECT_EQ(qortest::ReadProfileInt(L"KVT_TJTFGS", L"PageIndex"), 0);
  const std::string history = History();
  EXPECT_EQ(history.find("尚未提供"), std::string::npos) << history;
  // The missing external reference was named when the drawing opened.
  EXPECT_NE(history.find("Xref \"GONE\": \"missing/gone.dxf\" not found"), std::string::npos) << history;
  Close(doc);
}

TEST_F(FramesHostTest, TheMainProgramCountsAGroupOfDrawingsOneMissing) {
  CDwgFileArray files;
  const CString folder = CString::FromUTF8(FixtureFolder().c_str());
  files.Add(CDwgFileInfo(folder, L"search.dxf"));
  files.Add(CDwgFileInfo(folder, L"missing.dxf", 1));
  files.Add(CDwgFileInfo(folder, L"grid.dxf", 1));
  ApplySearch("type0", L"KVT_CLTFXX");
  CAutoCADComBase command;
  command.SetProfileName(L"KVT_CLTFXX");
  command.SetFileList(&files);
  ASSERT_TRUE(command.AttachApplication(&m_app));
  ASSERT_EQ(command.FindFileGroup(0), 2);
  int layouts = 0;
  const int frames = command.CountGroupFrames(0, 2, L"KVT_CLTFXC", layouts);
  const Truth search = LoadTruth("search");
  const Truth grid = LoadTruth("grid");
  EXPECT_EQ(frames, search.Count("type0", true) + grid.Count("type0", true));
  EXPECT_EQ(layouts, static_cast<int>(search.layouts.size() + grid.layouts.size()));
}

TEST_F(FramesHostTest, PickCommandsFedByTheCommandLine) {
  COleDispatchDriver doc(Open(FixturePath("search.dxf")));
  ASSERT_NE(doc.m_lpDispatch, nullptr);
  SendCommand(doc, L"KVT_CXQY 0,150  0,0 10,250 120,280 No");
  std::string history = History();
  // (Each line of the history file starts with the host's process id.)
  for (const char* line : {"] 图框类型：图块图框\n", "] 图框大小：420×297\n", "] 图框颜色：随层\n", "] 图框层名：0\n",
                           "] 图块名称：A3\n", "] 图框基点：左下角（0.000000,0.000000）\n",
                           "] 区域坐标：（10,250） - （120,280）\n", "] [图框和信息区域] answered No\n"}) {
    EXPECT_NE(history.find(line), std::string::npos) << line << "\n" << history;
  }
  EXPECT_EQ(history.find("Unknown command"), std::string::npos) << history;  // "No" was the box's
  // Yes, without a display: the clipboard cannot be set, and says so.
  SendCommand(doc, L"KVT_CXTK 210,1000  Yes");
  history = History();
  EXPECT_NE(history.find("图框类型：多线图框"), std::string::npos) << history;
  EXPECT_NE(history.find("[图框信息] answered Yes"), std::string::npos) << history;
  EXPECT_NE(history.find("无法打开剪贴板，图框信息没有复制。"), std::string::npos) << history;
  Close(doc);
}

}  // namespace
