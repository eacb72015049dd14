#include <gtest/gtest.h>

#include <filesystem>

#include "afx/folders.h"
#include "maincore/comcmdbase.h"
#include "registry/winreg.h"
#include "testsupport/testenv.h"

namespace {

const wchar_t kKey[] = L"SOFTWARE\\QOR工作室\\QOR批量处理系统";

CString Machine(const wchar_t* name) {
  CString value;
  EXPECT_EQ(qreg::ReadString(HKEY_LOCAL_MACHINE, kKey, name, value), ERROR_SUCCESS) << name;
  return value;
}

TEST(QorSetup, RegistersTheStagedInstallOnceAndAgainWithoutChange) {
  const std::string stage = qortest::MakeTempSubdir("stage");
  std::filesystem::create_directories(stage + "/bin");
  std::string out;
  for (int run = 0; run < 2; ++run) {
    ASSERT_EQ(qortest::RunCommand(std::string(QORSETUP_PATH) + " --register '" + stage + "/bin/..'", &out), 0) << out;
    EXPECT_EQ(Machine(L"Location"), CString(stage) + L"/bin");
    EXPECT_EQ(Machine(L"CommonFile"), CString(afx::GetDataFolder()) + L"/QorSoft Share");
    EXPECT_EQ(Machine(L"CommonData"), CString(afx::GetDataFolder()) + L"/QorSoft/KVTool");
    EXPECT_TRUE(std::filesystem::is_directory(afx::GetDataFolder() + "/QorSoft Share"));
    EXPECT_TRUE(std::filesystem::is_directory(afx::GetDataFolder() + "/QorSoft/KVTool"));
  }
  // The main program, a 32-bit process, finds them in the shared view.
  SetProcessBitness(ProcessBitness::Wow64Process32);
  CString location;
  EXPECT_TRUE(CKWTComCmdBase::FindInstallLocation(location));
  EXPECT_EQ(location, CString(stage) + L"/bin");
  SetProcessBitness(ProcessBitness::Native64);
}

TEST(QorSetup, RefusesWhatIsNoStagedInstall) {
  std::string out;
  EXPECT_EQ(qortest::RunCommand(std::string(QORSETUP_PATH) + " --register /no/such/stage", &out), 1);
  EXPECT_NE(out.find("no staged install"), std::string::npos) << out;
  EXPECT_EQ(qortest::RunCommand(std::string(QORSETUP_PATH), &out), 2);
}

}  // namespace
