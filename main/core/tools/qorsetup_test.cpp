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
      EXPECT_EQ(Machine(L"Version"), L"5.50");
      // The updater where the main program looks, and its configuration.
      const std::string share = afx::GetDataFolder() + "/QorSoft Share";
      EXPECT_EQ(std::filesystem::read_symlink(share + "/QORControlUpdate"),
                std::filesystem::path(stage + "/bin/QORControlUpdate").lexically_normal());
      EXPECT_EQ(qortest::ReadFile(share + "/QORBatchUpdate.cfg"),
                "SoftName=QOR\xC5\xFA\xC1\xBF\xB4\xA6\xC0\xED\xCF\xB5\xCD\xB3\r\nSoftVersion=5.50\r\nVersionURL=\r\nSetupURL=\r\n");
    }
    // The first registration's time stays.
    const CString time = Machine(L"Time");
    EXPECT_EQ(time.GetLength(), 19) << time;
    qreg::WriteString(HKEY_LOCAL_MACHINE, kKey, L"Time", L"2020-01-02 03:04:05");
    std::string again;
    ASSERT_EQ(qortest::RunCommand(std::string(QORSETUP_PATH) + " --register " + qortest::ShellQuoted(stage), &again), 0);
    EXPECT_EQ(Machine(L"Time"), L"2020-01-02 03:04:05");
    // The main program, a 32-bit process, finds them in the shared view.
    SetProcessBitness(ProcessBitness::Wow64Process32);
    CString location;
    EXPECT_TRUE(CKWTComCmdBase::FindInstallLocation(location));
    EXPECT_EQ(location, bin);
    SetProcessBitness(ProcessBitness::Native64);
  }
}

// A refusal names the folder; bytes of a name that are not UTF-8 (a folder
// named in GBK, copied from Windows) are shown as \xNN, as by every tool.
TEST(QorSetup, RefusesWhatIsNoStagedInstallAndAFolderItCannotMake) {
  const std::string dir = qortest::MakeTempSubdir("refused");
  std::filesystem::create_directories(dir + "/stage/bin");
  // 数据 in GBK: no run of its bytes happens to be UTF-8.
  const std::string gbk = qortest::WriteFile(dir + "/\xCA\xFD\xBE\xDD", "a file, not a folder");
  const std::string shown = dir + "/\\xCA\\xFD\\xBE\\xDD";
  const struct {
    std::string stage;
    std::string dataHome;  // "" for the test's own
    std::string said;
  } cases[] = {
      {"/no/such/stage", "", "qorsetup: /no/such/stage is no staged install (no bin folder)\n"},
      {gbk + "/stage", "", "qorsetup: " + shown + "/stage is no staged install (no bin folder)\n"},
      {dir + "/stage", gbk, "qorsetup: cannot create " + shown + "/qor-batch/QorSoft Share: " + shown + "/qor-batch: "},
  };
  for (const auto& c : cases) {
    const std::string env = c.dataHome.empty() ? "" : "env XDG_DATA_HOME=" + qortest::ShellQuoted(c.dataHome) + " ";
    std::string out;
    EXPECT_EQ(qortest::RunCommand(env + QORSETUP_PATH + " --register " + qortest::ShellQuoted(c.stage) + " 2>&1", &out), 1);
    EXPECT_EQ(out.rfind(c.said, 0), 0u) << out;
  }
  std::string out;
  EXPECT_EQ(qortest::RunCommand(std::string(QORSETUP_PATH), &out), 2);
}

}  // namespace
