#include "debuglog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "afx/encoding.h"
#include "arx/db/db.h"
#include "settings/commandcontrol.h"
#include "testsupport/testenv.h"

namespace {

std::vector<CString> g_shown;
bool RecordViewer(const CString& path) {
  g_shown.push_back(path);
  return true;
}

std::string LogBytes() { return qortest::ReadFile(GetDebugLogPath().ToUtf8String()); }

std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  EXPECT_EQ(start, bytes.size()) << "every line ends with CR LF";
  return lines;
}

CString FromGbk(const std::string& bytes) {
  CString text;
  EXPECT_TRUE(afx::GbkDecode(bytes, text));
  return text;
}

class DebugLogTest : public testing::Test {
 protected:
  void SetUp() override {
    CloseDebugLog(0);
    ::unlink(GetDebugLogPath().utf8_str().data());
    g_shown.clear();
    kvt::SetDebugLogViewer(&RecordViewer);
  }
  void TearDown() override {
    CloseDebugLog(0);
    kvt::SetDebugLogViewer(nullptr);
    CCommandControl().SetCmdDebug(0);
  }
};

TEST_F(DebugLogTest, SwitchedOffWritesNothingAndShowsNothing) {
  CCommandControl().SetCmdDebug(0);
  EXPECT_EQ(OpenDebugLog(1, L"批量打印 - 图框分析"), 1);
  EXPECT_FALSE(IsDebugLogOpen());
  EXPECT_EQ(WriteDebugLog(L"abc", 0), 1);
  EXPECT_EQ(CloseDebugLog(1), 1);
  EXPECT_EQ(ShowDebugLog(), 1);
  EXPECT_EQ(::access(GetDebugLogPath().utf8_str().data(), F_OK), -1);
  EXPECT_TRUE(g_shown.empty());
}

TEST_F(DebugLogTest, HeaderAndLinesInGbkWithCrLfFlushedAsWritten) {
  CCommandControl().SetCmdDebug(1);
  ASSERT_EQ(OpenDebugLog(1, L"批量打印 - 图框分析"), 1);
  ASSERT_TRUE(IsDebugLogOpen());
  WriteDebugLog(L"abc", 2);
  WriteDebugLog(L"图框 1", 0);
  // Still open: what was written is on disk already.
  const std::vector<std::string> lines = Lines(LogBytes());
  ASSERT_EQ(lines.size(), 10u);
  const std::wregex time(LR"((0|[1-9][0-9]?):(0|[1-9][0-9]?):(0|[1-9][0-9]?)  )");
  const std::wregex stamp(LR"(\*\*调试时间：\d{4}年([1-9]|1[0-2])月([1-9]|[12][0-9]|3[01])日 \d{1,2}:\d{1,2}:\d{1,2})");
  const std::wstring header[] = {L"", L"**文件名称：", L"**图形平台：，", L"**批量处理：5.50（0225）",
                                 L"**命令名称：批量打印 - 图框分析", L"", L"**以下是清单：", L""};
  for (int i = 0; i < 8; ++i) {
    const std::wstring line = FromGbk(lines[i]).ToStdWstring();
    std::wsmatch m;
    ASSERT_TRUE(std::regex_search(line, m, time)) << i;
    EXPECT_EQ(m.position(0), 0) << "no indent on header line " << i;
    const std::wstring text = m.suffix();
    if (i == 0) {
      EXPECT_TRUE(std::regex_match(text, stamp)) << text.size();
    } else {
      EXPECT_EQ(text, header[i]) << i;
    }
  }
  const std::wstring indented = FromGbk(lines[8]).ToStdWstring();
  EXPECT_TRUE(std::regex_match(indented, std::wregex(LR"(\t\t\d{1,2}:\d{1,2}:\d{1,2}  abc)")));
  EXPECT_NE(lines[9].find("\xCD\xBC\xBF\xF2 1"), std::string::npos) << "图框 in GBK";

  CloseDebugLog(1);
  EXPECT_FALSE(IsDebugLogOpen());
  ASSERT_EQ(g_shown.size(), 1u);
  EXPECT_EQ(g_shown[0], GetDebugLogPath());
  CloseDebugLog(1);  // closed: shows nothing more
  EXPECT_EQ(g_shown.size(), 1u);
  WriteDebugLog(L"after close", 0);
  EXPECT_EQ(Lines(LogBytes()).size(), 10u);
}

// The platform line names the host application as its services give it.
class NamedHost final : public AcDbHostApplicationServices {
 public:
  const ACHAR* product() const override { return L"制图平台"; }
  const ACHAR* companyName() const override { return L"Maker"; }
};

TEST_F(DebugLogTest, PlatformLineComesFromTheHostServices) {
  NamedHost host;
  acdbSetHostApplicationServices(&host);
  CCommandControl().SetCmdDebug(1);
  const int opened = OpenDebugLog(1, L"x");
  CloseDebugLog(0);
  acdbSetHostApplicationServices(nullptr);
  ASSERT_EQ(opened, 1);
  const std::vector<std::string> lines = Lines(LogBytes());
  ASSERT_GE(lines.size(), 3u);
  EXPECT_TRUE(FromGbk(lines[2]).EndsWith(L"  **图形平台：制图平台，Maker")) << FromGbk(lines[2]);
}

TEST_F(DebugLogTest, NewFileReplacesAndAppendKeeps) {
  CCommandControl().SetCmdDebug(1);
  ASSERT_EQ(OpenDebugLog(1, L"first"), 1);
  WriteDebugLog(L"one", 0);
  // Opening again while open must not lose the open log.
  ASSERT_EQ(OpenDebugLog(1, L"second"), 1);
  WriteDebugLog(L"two", 0);
  CloseDebugLog(0);
  std::string bytes = LogBytes();
  EXPECT_EQ(Lines(bytes).size(), 9u);
  EXPECT_EQ(bytes.find("first"), std::string::npos);
  ASSERT_EQ(OpenDebugLog(0, L"third"), 1);
  CloseDebugLog(0);
  bytes = LogBytes();
  EXPECT_EQ(Lines(bytes).size(), 17u);
  EXPECT_NE(bytes.find("second"), std::string::npos);
  EXPECT_NE(bytes.find("third"), std::string::npos);
  EXPECT_TRUE(g_shown.empty());
}

TEST_F(DebugLogTest, UnwritableFolderAnswersZeroAndWritesNothing) {
  CCommandControl().SetCmdDebug(1);
  const std::string path = GetDebugLogPath().ToUtf8String();
  ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);  // a folder where the file should be
  EXPECT_EQ(OpenDebugLog(1, L"x"), 0);
  EXPECT_FALSE(IsDebugLogOpen());
  EXPECT_EQ(WriteDebugLog(L"abc", 0), 1);
  ::rmdir(path.c_str());
}

// The temporary folder below a home folder named in GBK (copied from
// Windows): the log is written there, by the folder's bytes.
TEST_F(DebugLogTest, ATemporaryFolderNamedInGbkTakesTheLog) {
  const std::string temp = qortest::MakeTempSubdir("home") + "/\xD6\xD0\xCE\xC4";
  setenv("QOR_TEMP_DIR", temp.c_str(), 1);  // the test main puts it back
  CCommandControl().SetCmdDebug(1);
  ASSERT_EQ(OpenDebugLog(1, L"批量打印"), 1);
  WriteDebugLog(L"图框 1", 0);
  CloseDebugLog(0);
  EXPECT_NE(FromGbk(qortest::ReadFile(temp + "/KVTDebug.txt")).Find(L"图框 1"), -1);
}

TEST_F(DebugLogTest, PathIsInTheTemporaryFolder) {
  const char* temp = std::getenv("QOR_TEMP_DIR");
  ASSERT_NE(temp, nullptr);
  const std::string path = GetDebugLogPath().ToUtf8String();
  EXPECT_EQ(path.rfind(temp, 0), 0u);
  EXPECT_EQ(path.substr(path.size() - 13), "/KVTDebug.txt");
}

}  // namespace
