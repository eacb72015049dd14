#include "mainplot/plotlog.h"

#include <gtest/gtest.h>

#include "afx/encoding.h"
#include "testsupport/testenv.h"

namespace {

TEST(PlotLog, HeadersLinesAndEncoding) {
  const std::string dir = qortest::MakeTempSubdir("plotlog");
  const CString path = CString(dir) + L"/plotlog.txt";
  qortest::WriteFile(path.ToUtf8String(), "old content that must go");
  std::tm t{};
  t.tm_year = 126;
  t.tm_mon = 11;
  t.tm_mday = 7;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 3;
  CPlotLog log;
  ASSERT_TRUE(log.Open(path, t));
  log.Write(L"\n文件：/图纸/A-01.dxf\n");
  log.Write(L"布局：Model\n");
  log.Write(L"图幅1：420×297（0,0 - 420,297）;A3;自适应;居中;\n");
  log.Write(L"文件：/out/a😀.pdf\n");  // no GBK form: one "?"
  log.Write(CPlotLog::Separator() + L"\n");
  log.Close();
  EXPECT_FALSE(log.IsOpen());
  log.Write(L"after close\n");  // nothing

  CString text;
  ASSERT_TRUE(afx::GbkDecode(qortest::ReadFile(path.ToUtf8String()), text));
  const CString expected =
      CString(L";;打印时间：2026-12-07 09:05:03\r\n") +
      L";;可以通过以下设置取消打印日志，设置与注册→控制参数→命令选项→图纸打印\r\n" +
      L"\r\n文件：/图纸/A-01.dxf\r\n布局：Model\r\n图幅1：420×297（0,0 - 420,297）;A3;自适应;居中;\r\n" +
      L"文件：/out/a?.pdf\r\n" + CString(L'-', 51) + L"\r\n";
  EXPECT_EQ(text, expected);
}

TEST(PlotLog, AFolderThatDoesNotExistGivesNoLog) {
  CPlotLog log;
  EXPECT_FALSE(log.Open(L"/no/such/folder/plotlog.txt", std::tm{}));
  EXPECT_FALSE(log.IsOpen());
  log.Write(L"x");
}

}  // namespace
