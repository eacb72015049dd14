#include "mainplot/plotlog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "afx/encoding.h"
#include "afx/filename.h"
#include "testsupport/testenv.h"

namespace {

// The log beside the plots, in a folder named in UTF-8 and in one named in
// GBK (copied from Windows), which is opened by its bytes.
TEST(PlotLog, HeadersLinesAndEncoding) {
  const std::string dir = qortest::MakeTempSubdir("plotlog");
  for (const std::string& folder : {dir + "/图纸", dir + "/\xB4\xF2\xD3\xA1"}) {
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string file = folder + "/plotlog.txt";
    const CString path = afx::FileNameToText(file);
    qortest::WriteFile(file, "old content that must go");
    CPlotLog log;
    ASSERT_TRUE(log.Open(path, qortest::LocalTime(2026, 12, 7, 9, 5, 3))) << file;
    log.Write(L"\n文件：/图纸/A-01.dxf\n");
    log.Write(L"布局：Model\n");
    log.Write(L"图幅1：420×297（0,0 - 420,297）;A3;自适应;居中;\n");
    log.Write(L"文件：/out/a😀.pdf\n");  // no GBK form: one "?"
    log.Write(CPlotLog::Separator() + L"\n");
    log.Close();
    EXPECT_FALSE(log.IsOpen());
    log.Write(L"after close\n");  // nothing

    CString text;
    ASSERT_TRUE(afx::GbkDecode(qortest::ReadFile(file), text)) << file;
    const CString expected =
        CString(L";;打印时间：2026-12-07 09:05:03\r\n") +
        L";;可以通过以下设置取消打印日志，设置与注册→控制参数→命令选项→图纸打印\r\n" +
        L"\r\n文件：/图纸/A-01.dxf\r\n布局：Model\r\n图幅1：420×297（0,0 - 420,297）;A3;自适应;居中;\r\n" +
        L"文件：/out/a?.pdf\r\n" + CString(L'-', 51) + L"\r\n";
    EXPECT_EQ(text, expected) << file;
  }
}

TEST(PlotLog, AFolderThatDoesNotExistGivesNoLog) {
  CPlotLog log;
  EXPECT_FALSE(log.Open(L"/no/such/folder/plotlog.txt", std::tm{}));
  EXPECT_FALSE(log.IsOpen());
  log.Write(L"x");
}

}  // namespace
