// The built-in functions that need the world around them: files, the
// clipboard, the clock and the random numbers. The rest are in the qorcalc
// case table (testdata/formula_cases.txt).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <ctime>

#include "formula/basestringanalyse.h"
#include "formula/clipboarddata.h"
#include "formula_testutil.h"
#include "testsupport/testenv.h"

namespace {

using formulatest::Eval;

CString Quoted(const std::string& text) { return CString("\"" + text + "\""); }

TEST(BuiltinFiles, LinesAreCountedAndPickedCyclically) {
  const std::string dir = qortest::MakeTempSubdir("lines");
  const std::string gbk = qortest::WriteFile(dir + "/gbk.txt", "first\r\n\xD6\xD0\xCE\xC4\r\nthird");
  const CString p = Quoted(gbk);
  EXPECT_EQ(Eval("filelinecount(" + p + ")"), "3");
  EXPECT_EQ(Eval("filelineindex(" + p + ",2)"), "\"中文\"");
  EXPECT_EQ(Eval("filelineindex(" + p + ",3)"), "\"third\"");
  EXPECT_EQ(Eval("filelineindex(" + p + ",4)"), "\"first\"");
  EXPECT_EQ(Eval("filelineindex(" + p + ",0)"), "\"\"");

  const std::string utf8 = qortest::WriteFile(dir + "/utf8.txt", "\xEF\xBB\xBF\xE4\xB8\xAD\n\n");
  EXPECT_EQ(Eval("filelinecount(" + Quoted(utf8) + ")"), "2");
  EXPECT_EQ(Eval("filelineindex(" + Quoted(utf8) + ",1)"), "\"中\"");
  EXPECT_EQ(Eval("filelineindex(" + Quoted(utf8) + ",2)"), "\"\"");

  const std::string empty = qortest::WriteFile(dir + "/empty.txt", "");
  EXPECT_EQ(Eval("filelinecount(" + Quoted(empty) + ")"), "0");
  EXPECT_EQ(Eval("filelineindex(" + Quoted(empty) + ",1)"), "\"\"");
}

// A line that does not decode is an error that names it, never a silently
// changed text.
TEST(BuiltinFiles, UndecodableLineIsAnError) {
  const std::string bad = qortest::WriteFile(qortest::MakeTempSubdir("bad") + "/bad.txt", "ok\n\x81\x20\n");
  const std::string result = Eval("filelineindex(" + Quoted(bad) + ",2)");
  EXPECT_EQ(result.rfind("error 4 函数filelineindex读取的文件", 0), 0u) << result;
  EXPECT_NE(result.find("第2行"), std::string::npos) << result;
  EXPECT_EQ(Eval("filelineindex(" + Quoted(bad) + ",1)"), "\"ok\"");
}

// Only regular files are read: a pipe with no writer or a device would
// block or never end.
TEST(BuiltinFiles, OnlyRegularFilesAreOpened) {
  const std::string dir = qortest::MakeTempSubdir("special");
  const std::string fifo = dir + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, dir, std::string("/dev/zero")}) {
    EXPECT_EQ(Eval("filesize(" + Quoted(path) + ")"), "-1") << path;
    EXPECT_EQ(Eval("filelinecount(" + Quoted(path) + ")"), "-1") << path;
    EXPECT_EQ(Eval("filelineindex(" + Quoted(path) + ",1)"), "\"\"") << path;
  }
}

TEST(BuiltinFiles, SizesAndTimes) {
  const std::string file = qortest::WriteFile(qortest::MakeTempSubdir("times") + "/a.b.c", "12345");
  EXPECT_EQ(Eval("filesize(" + Quoted(file) + ")"), "5");
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(Eval("filetimem(" + Quoted(file) + ")"), std::to_string(st.st_mtime));
  EXPECT_EQ(Eval("filetimea(" + Quoted(file) + ")"), std::to_string(st.st_atime));
  // Birth time where the file system keeps it, else the change time: either
  // way not later than the last change and not before the test began.
  const long long created = std::stoll(Eval("filetimec(" + Quoted(file) + ")"));
  EXPECT_LE(created, static_cast<long long>(st.st_ctime));
  EXPECT_GT(created, static_cast<long long>(std::time(nullptr)) - 600);
  EXPECT_EQ(Eval("filetitle(" + Quoted(file) + ")"), "\"a.b\"");
}

class CFakeClipboard : public CQORClipboardData::Backend {
 public:
  bool GetText(CString& text) override {
    if (!m_has) return false;
    text = m_text;
    return true;
  }
  bool SetText(const CString& text) override {
    m_text = text;
    m_has = true;
    return true;
  }
  bool HasText() override { return m_has; }
  bool HasMetafile() override { return false; }
  CString m_text;
  bool m_has = false;
};

TEST(BuiltinClipboard, LinesOfTheClipboard) {
  CFakeClipboard fake;
  CQORClipboardData::Backend* previous = CQORClipboardData::SetBackend(&fake);
  EXPECT_EQ(Eval("clip()"), "\"\"");
  EXPECT_EQ(Eval("clipcount()"), "1");
  ASSERT_TRUE(CQORClipboardData::SetClipText("one\r\n two \nthree"));
  EXPECT_EQ(Eval("clipcount()"), "3");
  EXPECT_EQ(Eval("clipindex(1)"), "\"one\"");
  EXPECT_EQ(Eval("clipindex(2)"), "\"two\"");
  EXPECT_EQ(Eval("clipindex(3)"), "\"three\"");
  EXPECT_EQ(Eval("clipindex(4)"), "\"one\"");
  EXPECT_EQ(Eval("clipindex(0)"), "\"\"");
  EXPECT_EQ(Eval("len(clip())"), "16");
  CQORClipboardData::SetBackend(previous);
  CString untouched = "keep";
  EXPECT_FALSE(CQORClipboardData::GetClipText(untouched));
  EXPECT_EQ(untouched, CString("keep"));
}

TEST(BuiltinClock, RandomNumbersAndTime) {
  CQORBaseStringAnalyse a;
  for (int i = 0; i < 2000; ++i) {
    const double r = std::stod(Eval(a, "rand()"));
    ASSERT_GE(r, 0.0);
    ASSERT_LE(r, 1.0);
  }
  const long long now = std::stoll(Eval("curtime()"));
  EXPECT_LE(std::llabs(now - static_cast<long long>(std::time(nullptr))), 5);
  // tan(-90) is computed: only kπ + π/2 with k >= 0 is refused.
  EXPECT_LT(std::stod(Eval("tan(-90)")), -1e9);
}

}  // namespace
