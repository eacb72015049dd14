/*
 * Evaluates formulas with the analyser against files created in a temporary folder and compares
 * the output text. Text results come back in double quotes and integers without, so the expected
 * strings check the type of the result too.
 */
#include "formula/filestringanalyse.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <ctime>

#include "afx/filename.h"
#include "formula_testutil.h"
#include "testsupport/testenv.h"

namespace {

using formulatest::Eval;

class FileStringAnalyse : public ::testing::Test {
 protected:
  void SetUp() override {
    // The expected hours hold only in UTC. tzset must follow the change, since localtime_r need
    // not read TZ again by itself.
    setenv("TZ", "UTC", 1);
    tzset();
    m_dir = qortest::MakeTempSubdir("fileanalyse");
  }
  std::string Make(const std::string& name, size_t bytes, std::time_t mtime = 0) {
    const std::string path = qortest::WriteFile(m_dir + "/" + name, std::string(bytes, 'x'));
    // 0 means "leave the time of writing", so a file dated 1970-01-01 00:00:00 cannot be
    // requested.
    if (mtime != 0) {
      const struct utimbuf times {mtime, mtime};
      utime(path.c_str(), &times);
    }
    return path;
  }
  std::string m_dir;
};

TEST_F(FileStringAnalyse, NamePartsOfTheSetFile) {
  CQORFileStringAnalyse a;
  EXPECT_EQ(Eval(a, "filename()"), "\"qq.txt\"");  // the default path, c:\qq.txt
  a.SetFileName(CString(m_dir + "/a.b.c"));
  EXPECT_EQ(Eval(a, "filename()"), "\"a.b.c\"");
  EXPECT_EQ(Eval(a, "filepath()"), "\"" + m_dir + "/\"");
  EXPECT_EQ(Eval(a, "pathname()"), "\"" + m_dir + "/a.b.c\"");
  EXPECT_EQ(Eval(a, "filetitle()"), "\"a\"");  // the built-in gives a.b
  EXPECT_EQ(Eval(a, "fileext()"), "\"b.c\"");
  EXPECT_EQ(Eval(a, "filename(\"x/y\")"), "error 3 函数filename的形参个数应该为0个,当前指定的个数是1");
  EXPECT_EQ(Eval(a, "upper(filename())"), "\"A.B.C\"");  // the built-ins stay
  // The backslash separates folders too, and a name without a dot is both its own title and its
  // own extension.
  a.SetFileName("D:\\dwg\\plan");
  EXPECT_EQ(Eval(a, "filetitle()&fileext()"), "\"planplan\"");
}

TEST_F(FileStringAnalyse, TimeAndSizeOfTheSetFile) {
  CQORFileStringAnalyse a;
  // 2024-02-29 13:45:30 UTC, a Thursday.
  a.SetFileName(CString(Make("t.dwg", 1025, 1709214330)));
  EXPECT_EQ(Eval(a, "filetime()"), "\"2024-02-29 13:45:30\"");
  EXPECT_EQ(Eval(a, "fileyear()&\"/\"&filemonth()&\"/\"&fileday()"), "\"2024/2/29\"");
  // The mixed spellings show that function names match in any case.
  EXPECT_EQ(Eval(a, "filehour()&\":\"&fileMinute()&\":\"&FILESECOND()"), "\"13:45:30\"");
  EXPECT_EQ(Eval(a, "fileweek()"), "5");
  EXPECT_EQ(Eval(a, "filesize()"), "2");

  // The sizes sit on both sides of the rounding steps at 0 and 1024 bytes.
  const struct {
    size_t bytes;
    const char* kib;
  } sizes[] = {{0, "0"}, {1, "1"}, {1024, "1"}, {1025, "2"}};
  for (const auto& s : sizes) {
    a.SetFileName(CString(Make("s" + std::to_string(s.bytes), s.bytes)));
    EXPECT_EQ(Eval(a, "filesize()"), s.kib) << s.bytes;
  }

  // A name that is GBK bytes (copied from Windows) is read by its bytes.
  a.SetFileName(CString(afx::FileNameToText(Make("\xD6\xD0.dwg", 2048, 1709214330))));
  EXPECT_EQ(Eval(a, "filesize()"), "2");
  EXPECT_EQ(Eval(a, "filetime()"), "\"2024-02-29 13:45:30\"");

  a.SetFileName(CString(m_dir + "/missing"));
  EXPECT_EQ(Eval(a, "filetime()"), "\"\"");
  // The sum is 0 only if the hour is 0 as well; the -1 of an unconvertible time would show here.
  EXPECT_EQ(Eval(a, "fileyear()+filehour()+fileweek()"), "0");
  EXPECT_EQ(Eval(a, "filesize()"), "-1");
}

}  // namespace
