#include <gtest/gtest.h>

#include <filesystem>

#include "afx/filename.h"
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

// A stage in a folder named in UTF-8 and in one named in GBK (copied from
// Windows): the location is registered as the name's bytes.
TEST(QorSetup, RegistersTheStagedInstallOnceAndAgainWithoutChange) {
  const std::string parent = qortest::MakeTempSubdir("stage");
  for (const std::string& stage : {parent + "/安装", parent + "/\xB0\xB2\xD7\xB0"}) {
    std::filesystem::create_directories(stage + "/bin");
    setenv("XDG_DATA_HOME", (stage + "/data").c_str(), 1);  // the test main puts it back
    const CString data = CString(afx::FileNameToText(afx::GetDataFolder()));
    const CString bin = CString(afx::FileNameToText(stage)) + L"/bin";
    std::string out;
    for (int run = 0; run < 2; ++run) {
      ASSERT_EQ(qortest::RunCommand(
                    std::string(QORSETUP_PATH) + " --register " + qortest::ShellQuoted(stage + "/bin/.."), &out),
                0)
          << out;
      EXPECT_EQ(Machine(L"Location"), bin);
      EXPECT_EQ(Machine(L"CommonFile"), data + L"/QorSoft Share");
      EXPECT_EQ(Machine(L"CommonData"), data + L"/QorSoft/KVTool");
      EXPECT_TRUE(std::filesystem::is_directory(afx::GetDataFolder() + "/QorSoft Share"));
      EXPECT_TRUE(std::filesystem::is_directory(afx::GetDataFolder() + "/QorSoft/KVTool"));
    }
    // The main program, a 32-bit process, finds them in the shared view.
    SetProcessBitness(ProcessBitness::Wow64Process32);
    CString location;
    EXPECT_TRUE(CKWTComCmdBase::FindInstallLocation(location));
    EXPECT_EQ(location, bin);
    SetProcessBitness(ProcessBitness::Native64);
  }
}

TEST(QorSetup, RefusesWhatIsNoStagedInstall) {
  std::string out;
  EXPECT_EQ(qortest::RunCommand(std::string(QORSETUP_PATH) + " --register /no/such/stage", &out), 1);
  EXPECT_NE(out.find("no staged install"), std::string::npos) << out;
  EXPECT_EQ(qortest::RunCommand(std::string(QORSETUP_PATH), &out), 2);
}

}  // namespace
