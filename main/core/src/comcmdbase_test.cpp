#include "maincore/comcmdbase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "afx/folders.h"
#include "maincore/installfolders.h"
#include "mainui/uiseams.h"
#include "registry/winreg.h"

namespace {

using qorui::CRecordedOutputReport;

TEST(CommandRoot, ReportCodesOfARunOverTwoDrawings) {
  CRecordedOutputReport rec;
  qorui::CScopedOutputReportSink scope(&rec);
  CKWTComCmdBase cmd;
  const CString extra = L"合并文件：/d/all.pdf";
  EXPECT_TRUE(cmd.BeginFile(0, L"/d/a.dwg"));
  EXPECT_TRUE(cmd.EndFile(1, L"成功"));
  EXPECT_TRUE(cmd.BeginFile(1, L"/d/b.dwg"));
  EXPECT_TRUE(cmd.EndFile(1, L"成功", &extra));
  EXPECT_TRUE(cmd.EndCommand(L""));
  EXPECT_EQ(rec.Codes(), (std::vector<int>{4, 5, 3, 4, 5, 8, 3, 6, 3, 1}));
  EXPECT_EQ(rec.Reports()[0].text, CString(L"/d/a.dwg"));
  EXPECT_EQ(rec.Reports()[5].text, extra);
  // An empty summary: the line starts directly with the end time.
  const std::string summary = rec.Reports()[7].text.ToUtf8String();
  EXPECT_TRUE(std::regex_match(summary, std::regex("，结束时间：[0-2][0-9]:[0-5][0-9]:[0-6][0-9]"))) << summary;
}

TEST(CommandRoot, VersionText) { EXPECT_EQ(CKWTComCmdBase::GetVersionText(), CString(L"（V5.50）")); }

TEST(CommandRoot, FoldersComeFromTheMachineValuesElseFromTheUsersDataFolder) {
  CString folder = L"untouched";
  EXPECT_FALSE(CKWTComCmdBase::FindInstallLocation(folder));
  EXPECT_EQ(folder, CString(L"untouched"));

  const std::string data = afx::GetDataFolder();
  EXPECT_TRUE(CKWTComCmdBase::GetCommonFolder(folder));
  EXPECT_EQ(folder, CString(data) + L"/QorSoft Share");
  EXPECT_TRUE(CKWTComCmdBase::GetDataFolder(folder));
  EXPECT_EQ(folder, CString(data) + L"/QorSoft/KVTool");
  // The data folder itself is made; the folders under it are not.
  EXPECT_TRUE(std::filesystem::is_directory(data));
  EXPECT_FALSE(std::filesystem::exists(data + "/QorSoft Share"));

  const wchar_t* key = L"SOFTWARE\\QOR工作室\\QOR批量处理系统";
  ASSERT_EQ(qreg::WriteString(HKEY_LOCAL_MACHINE, key, L"Location", L"/opt/qor/bin"), ERROR_SUCCESS);
  ASSERT_EQ(qreg::WriteString(HKEY_LOCAL_MACHINE, key, L"CommonFile", L"/srv/共享"), ERROR_SUCCESS);
  ASSERT_EQ(qreg::WriteString(HKEY_LOCAL_MACHINE, key, L"CommonData", L"/srv/data"), ERROR_SUCCESS);
  EXPECT_TRUE(CKWTComCmdBase::FindInstallLocation(folder));
  EXPECT_EQ(folder, CString(L"/opt/qor/bin"));
  CKWTComCmdBase::GetCommonFolder(folder);
  EXPECT_EQ(folder, CString(L"/srv/共享"));
  CKWTComCmdBase::GetDataFolder(folder);
  EXPECT_EQ(folder, CString(L"/srv/data"));
}

TEST(CommandRoot, ProfileOfTheMainProgramBuild) {
  CKWTComCmdBase cmd;
  cmd.SetProfileName(L"KVT_PLDYEX");
  EXPECT_EQ(cmd.GetProfileKey(), CString(L"SOFTWARE\\QOR工作室\\QOR批量处理系统\\QORSoftProf\\KVT_PLDYEX"));
  EXPECT_EQ(CKWTComCmdBase::FormatIndexName(L"Layer", 3), CString(L"Layer3"));
  EXPECT_EQ(CKWTComCmdBase::GetNumberString(2.0), CString(L"2"));
  ASSERT_TRUE(cmd.SavePValue(L"PlotTmp1", CQORPoint3d{0.5, -2, 0}));
  CString text;
  ASSERT_EQ(qreg::ReadString(HKEY_CURRENT_USER, cmd.GetProfileKey(), L"PlotTmp1", text), ERROR_SUCCESS);
  EXPECT_EQ(text, CString(L"(0.5,-2,0)"));
}

}  // namespace
