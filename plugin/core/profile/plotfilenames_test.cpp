#include "profile/plotfilenames.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "afx/filename.h"
#include "testsupport/testenv.h"

#if defined(QOR_MAIN_BUILD)
#define PlotFileNames MainPlotFileNames
#else
#define PlotFileNames PluginPlotFileNames
#endif

namespace {

TEST(PlotFileNames, NamesFromDrawingsCannotLeaveTheirFolder) {
  const struct {
    const wchar_t* in;
    const wchar_t* out;
  } cases[] = {
      {L"总平面图", L"总平面图"},
      {L"../../etc/x", L".._.._etc_x"},
      {L"a\\b", L"a_b"},
      {L"A:1*?\"<>|", L"A_1______"},
      {L"tab\tline\nend\x7F", L"tab_line_end_"},
      {L"", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(PlotFileNameSafe(c.in), CString(c.out)) << CString(c.in);
}

TEST(PlotFileNames, StampGoesBeforeTheExtension) {
  const std::tm t = qortest::LocalTime(2026, 12, 16, 9, 5, 7);
  EXPECT_EQ(FormatPlotTimeStamp(t), CString(L"(12-16-9-5-7)"));
  const std::string dir = qortest::MakeTempSubdir("stamp");
  const CString folder = CString(dir) + L"/";
  EXPECT_EQ(StampedPlotFileName(folder + L"A-01.pdf", t), folder + L"A-01(12-16-9-5-7).pdf");
  EXPECT_EQ(StampedPlotFileName(folder + L"A.jpeg", t), folder + L"A(12-16-9-5-7).jpeg");
  EXPECT_EQ(StampedPlotFileName(folder + L"noext", t), folder + L"noext(12-16-9-5-7)");
  EXPECT_EQ(StampedPlotFileName(L"/a.b/c", t), CString(L"/a.b/c(12-16-9-5-7)"));
  // A stamped name that is taken too gets a number.
  qortest::WriteFile(dir + "/A-01(12-16-9-5-7).pdf", "x");
  qortest::WriteFile(dir + "/A-01(12-16-9-5-7)-2.pdf", "x");
  EXPECT_EQ(StampedPlotFileName(folder + L"A-01.pdf", t), folder + L"A-01(12-16-9-5-7)-3.pdf");
  // In a folder whose name is GBK bytes (copied from Windows) a taken name
  // is seen as taken.
  const std::string gbk = dir + "/\xD6\xD0";
  std::filesystem::create_directory(gbk);
  qortest::WriteFile(gbk + "/B(12-16-9-5-7).pdf", "x");
  const CString gbkFolder = CString(afx::FileNameToText(gbk)) + L"/";
  EXPECT_EQ(StampedPlotFileName(gbkFolder + L"B.pdf", t), gbkFolder + L"B(12-16-9-5-7)-2.pdf");
}

// A name longer than the file system takes (255 bytes here) keeps its start
// and extension with a counter between; the counter skips names taken.
TEST(PlotFileNames, ANameTooLongForTheFileSystemIsShortenedWithACounter) {
  const std::string dir = qortest::MakeTempSubdir("long");
  const CString folder = CString(dir) + L"/";
  EXPECT_EQ(FitPlotFileName(folder + L"short.pdf"), folder + L"short.pdf");
  CString stem = L"总平面图-";
  for (int i = 0; i < 100; ++i) stem += L"长";
  for (const CString& extension : {CString(L".pdf"), CString()}) {
    const CString first = FitPlotFileName(folder + stem + extension);
    const CString leaf = first.Mid(folder.GetLength());
    EXPECT_LE(afx::FileNameToBytes(leaf).size(), 255u) << leaf;
    EXPECT_GT(afx::FileNameToBytes(leaf).size(), 250u) << leaf;
    EXPECT_EQ(leaf.Left(5), CString(L"总平面图-"));
    EXPECT_EQ(leaf.Right(2 + extension.GetLength()), L"~1" + extension);
    qortest::WriteFile(afx::FileNameToBytes(first), "taken");
    const CString second = FitPlotFileName(folder + stem + extension);
    EXPECT_EQ(second.Right(2 + extension.GetLength()), L"~2" + extension);
    EXPECT_EQ(second.Left(second.GetLength() - 2 - extension.GetLength()),
              first.Left(first.GetLength() - 2 - extension.GetLength()));
  }
}

}  // namespace
