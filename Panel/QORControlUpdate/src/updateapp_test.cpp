/*
 * Drives the updater from its arguments to the started setup program, against a fixture server
 * that serves a temporary folder, with scripted answers to the prompt and message boxes. SetUp
 * writes the version lists, a signed setup script and two key pairs; Run writes a configuration
 * that points at the server, and RunWith starts the application and copies the outcome into the
 * fixture for the tests to check. Whether the setup really ran is seen from a marker file the
 * script writes. One table test covers the configuration parser without a server.
 */
#include "qorupdate/updateapp.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "afx/encoding.h"
#include "afx/filename.h"
#include "fixtureserver.h"
#include "mainui/uiseams.h"
#include "testsupport/testenv.h"
#include "updatetestsupport.h"

namespace {

using updatetest::Gbk;

// Good rows compare the parsed name and version; bad rows compare only the start of the reason,
// because most messages go on with the file's path. A missing file must give the same kind of
// message as text that is not GBK.
TEST(UpdateConfigTest, Lines) {
  const std::string dir = qortest::MakeTempSubdir("cfg");
  const struct {
    const char* what;
    std::string body;
    BOOL ok;
    const wchar_t* name;
    const wchar_t* version;
    const wchar_t* why;  // the start of the reason
  } cases[] = {
      {"four lines", Gbk(L"SoftName=QOR批量处理系统\nSoftVersion=5.5\nVersionURL=http://h/v.txt\nSetupURL=http://h/s\n"), TRUE,
       L"QOR批量处理系统", L"5.5", nullptr},
      {"CR LF, a fifth line", "SoftName=A\r\nSoftVersion=5.50\r\nVersionURL=u\r\nSetupURL=s\r\nmore\r\n", TRUE, L"A", L"5.50", nullptr},
      {"no end on the last line, empty URLs", "SoftName=A\nSoftVersion=1\nVersionURL=\nSetupURL=", TRUE, L"A", L"1", nullptr},
      {"three lines", "SoftName=A\nSoftVersion=5.5\nVersionURL=u\n", FALSE, nullptr, nullptr, L"升级配置文件不完整，缺少第4行“SetupURL=”"},
      {"a line without its key", "SoftName=A\nVersion=5.5\nVersionURL=u\nSetupURL=s\n", FALSE, nullptr, nullptr,
       L"升级配置文件第2行应以“SoftVersion=”开头"},
      {"keys in the wrong order", "SoftVersion=5.5\nSoftName=A\nVersionURL=u\nSetupURL=s\n", FALSE, nullptr, nullptr,
       L"升级配置文件第1行应以“SoftName=”开头"},
      {"lower-case key", "softname=A\nSoftVersion=5.5\nVersionURL=u\nSetupURL=s\n", FALSE, nullptr, nullptr, L"升级配置文件第1行"},
      {"version no number", "SoftName=A\nSoftVersion=five\nVersionURL=u\nSetupURL=s\n", FALSE, nullptr, nullptr,
       L"升级配置文件中的已安装版本“five”不是数字"},
      {"bad GBK", "SoftName=\xff\xff\nSoftVersion=5.5\nVersionURL=u\nSetupURL=s\n", FALSE, nullptr, nullptr, L"升级配置文件无法读取"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every row overwrites the same file, while config and why are fresh, so no value can carry
    // over from the row before.
    const std::string path = qortest::WriteFile(dir + "/QORBatchUpdate.cfg", c.body);
    CUpdateConfig config;
    CString why;
    EXPECT_EQ(ParseUpdateConfig(CString(afx::FileNameToText(path)), config, why), c.ok) << why;
    if (c.ok) {
      EXPECT_EQ(config.name, c.name);
      EXPECT_EQ(config.installedVersion, c.version);
    } else {
      EXPECT_TRUE(why.StartsWith(c.why)) << why;
    }
  }
  CUpdateConfig config;
  CString why;
  EXPECT_FALSE(ParseUpdateConfig(CString(afx::FileNameToText(dir + "/none.cfg")), config, why));
  EXPECT_TRUE(why.StartsWith(L"升级配置文件无法读取")) << why;
}

// The prompt's answer, and what it was shown.
class CPrompt : public IUpdatePromptUi {
 public:
  explicit CPrompt(BOOL answer) : m_answer(answer) {}
  BOOL AskForUpdate(const CUpdatePrompt& prompt) override {
    // A copy is kept, so RunWith can pass on what was shown after the application has ended.
    shown.push_back(prompt);
    return m_answer;
  }
  std::vector<CUpdatePrompt> shown;

 private:
  BOOL m_answer;
};

// GoogleTest builds a new fixture for each test, so the served folder, keys and marker are not
// shared between tests. The temporary download folder comes from the environment and is the same
// for all of them.
class UpdaterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_root = qortest::MakeTempSubdir("www");
    m_keys = qortest::MakeTempSubdir("keys");
    m_marker = qortest::MakeTempSubdir("marker") + "/ran";
    // QOR_TEMP_DIR must be set, since a std::string cannot be assigned a null pointer.
    m_temp = getenv("QOR_TEMP_DIR");
    m_pub = updatetest::MakeKeyPair(m_keys, "publisher", &m_sec);
    // The stranger's public key is never given to the application, so a signature made with it is
    // well formed but comes from an unaccepted signer.
    updatetest::MakeKeyPair(m_keys, "stranger", &m_strangerSec);
    // For an installed 5.5 the first section is the current one, and 5.60 and 5.70 are both new.
    // The Len line must not turn up among the notes.
    qortest::WriteFile(m_root + "/Version.txt",
                       Gbk(L"VER 1.0\r\n[5.50]\r\n###\r\n[5.60]\r\nLen:1\r\n修正打印\r\n###\r\n[5.70]\r\n新增命令\r\n###\r\n"));
    // The newest entry is 5.50, equal as a number to the installed "5.5" though the text differs.
    qortest::WriteFile(m_root + "/Current.txt", "VER 1.0\n[5.40]\n###\n[5.50]\nx\n###\n");
    // The setup program: a script that leaves a marker.
    qortest::WriteFile(m_root + "/Setup.sh", "#!/bin/sh\necho ran > '" + m_marker + "'\n");
    // The signature lands beside the script as Setup.sh.sig, the address the updater asks for. It
    // must be made after the script has its final content.
    updatetest::Sign(m_sec, m_root + "/Setup.sh");
    m_server = std::make_unique<CFixtureServer>(m_root);
    ASSERT_TRUE(m_server->Running());
  }

  // Writes a configuration with both addresses on one server and runs the updater with it. A null
  // server stands for the fixture's own; a folder in front of a file name, such as stall/, selects
  // a special way of serving.
  int Run(BOOL answer, const std::string& versionPath = "Version.txt", const std::string& setupPath = "Setup.sh",
          const char* installed = "5.5", const CFixtureServer* server = nullptr) {
    if (!server) server = m_server.get();
    const std::string cfg = qortest::WriteFile(qortest::MakeTempSubdir("cfg") + "/QORBatchUpdate.cfg",
                                               Gbk(L"SoftName=QOR批量处理系统\r\nSoftVersion=") + installed + "\r\nVersionURL=" +
                                                   server->Url(versionPath) + "\r\nSetupURL=" + server->Url(setupPath) + "\r\n");
    return RunWith(answer, {CString(afx::FileNameToText(cfg))});
  }
  // Puts the scripted prompt and boxes in place for one run. Boxes add up in m_boxes over several
  // runs, so a test that counts them must clear them in between.
  int RunWith(BOOL answer, const std::vector<CString>& args) {
    CPrompt prompt(answer);
    IUpdatePromptUi* previous = SetUpdatePromptUi(&prompt);
    qorui::CScopedMessageBoxUi scoped(&m_boxes);
    CQORUpdateApp app;
    // The constructor has already filled in the default keys file and settings, so they are
    // replaced before InitInstance reads them. The short stall timeout keeps the stall case from
    // holding up the tests.
    app.m_strKeysFile = CString(afx::FileNameToText(m_pub));
    app.m_settings.stallTimeout = 2;
    const int code = app.InitInstance(args);
    // The prompt is a local object, so the former pointer must be back before this method returns.
    SetUpdatePromptUi(previous);
    m_prompts = prompt.shown;
    if (app.m_nSetupPid > 0) {
      // The setup program runs on its own; the test waits for it to end.
      int status = 0;
      // Waiting reaps the child and makes sure the marker is written before a test calls Ran;
      // without it the check would race with the script.
      waitpid(app.m_nSetupPid, &status, 0);
      m_setupStatus = status;
    }
    m_started = app.m_nSetupPid > 0;
    return code;
  }
  CString LastBox() const { return m_boxes.Boxes().empty() ? CString() : m_boxes.Boxes().back().text; }
  bool Ran() const { return std::filesystem::exists(m_marker); }
  // Lists leftovers of the updater's downloads: Setup.exe, Setup.exe.sig and Version.txt match the
  // two prefixes, and other names in the folder are ignored.
  std::vector<std::string> TempLeft() const {
    std::vector<std::string> left;
    for (const std::string& n : qortest::FolderNames(m_temp))
      if (n.rfind("Setup", 0) == 0 || n.rfind("Version", 0) == 0) left.push_back(n);
    return left;
  }

  std::string m_root, m_keys, m_marker, m_temp, m_pub, m_sec, m_strangerSec;
  std::unique_ptr<CFixtureServer> m_server;
  qorui::CScriptedMessageBoxUi m_boxes;
  std::vector<CUpdatePrompt> m_prompts;
  bool m_started = false;
  int m_setupStatus = -1;
};

TEST_F(UpdaterTest, UpdateRunsTheSignedSetup) {
  EXPECT_EQ(Run(TRUE), 0) << LastBox();
  ASSERT_EQ(m_prompts.size(), 1u);
  EXPECT_EQ(m_prompts[0].name, L"QOR批量处理系统");
  EXPECT_EQ(m_prompts[0].latestVersion, L"5.70");
  EXPECT_EQ(m_prompts[0].installedVersion, L"5.5");
  // The separator between sections is itself a line break and gets another in front when the notes
  // are joined. With the one before "Ver 5.70", that makes three in a row.
  EXPECT_EQ(m_prompts[0].notes, L"\r\nVer 5.60\r\n（1）修正打印\r\n\r\n\r\nVer 5.70\r\n（1）新增命令");
  EXPECT_TRUE(m_started);
  EXPECT_TRUE(Ran());
  EXPECT_TRUE(m_boxes.Boxes().empty()) << LastBox();
  // After a successful start the setup stays in the temporary folder, byte for byte as served,
  // with access for its owner only.
  EXPECT_EQ(qortest::ReadFile(m_temp + "/Setup.exe"), qortest::ReadFile(m_root + "/Setup.sh"));
  struct stat st {};
  ASSERT_EQ(stat((m_temp + "/Setup.exe").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// Both addresses go through nolength/, so the size-capped version download and the setup download
// are each covered.
TEST_F(UpdaterTest, AServerWithoutLengthsServesToo) {
  EXPECT_EQ(Run(TRUE, "nolength/Version.txt", "nolength/Setup.sh"), 0) << LastBox();
  EXPECT_TRUE(Ran());
}

// The certificate is refused at the very first request, for the version list, so the prompt never
// appears.
TEST_F(UpdaterTest, ASelfSignedHttpsServerIsRefused) {
  const std::string tls = qortest::MakeTempSubdir("tls");
  updatetest::MakeSelfSignedCertificate(tls);
  CFixtureServer https(m_root, tls + "/cert.pem", tls + "/key.pem");
  ASSERT_TRUE(https.Running());
  EXPECT_EQ(Run(TRUE, "Version.txt", "Setup.sh", "5.5", &https), 1);
  EXPECT_TRUE(m_prompts.empty());
  EXPECT_EQ(LastBox(), L"下载失败（服务器的安全证书无法验证）");
  EXPECT_FALSE(Ran());
  EXPECT_TRUE(TempLeft().empty());
}

// Declining is no failure, so the code is 0. The server's log proves that neither the setup nor
// its signature was requested.
TEST_F(UpdaterTest, GivingUpDownloadsNothing) {
  EXPECT_EQ(Run(FALSE), 0);
  EXPECT_EQ(m_prompts.size(), 1u);
  EXPECT_EQ(m_server->Log(), "/Version.txt\n");
  EXPECT_FALSE(Ran());
  EXPECT_TRUE(TempLeft().empty());
}

// The message shows the installed version with two decimals, 5.50, although the configuration says
// 5.5.
TEST_F(UpdaterTest, CurrentVersionNeedsNothing) {
  EXPECT_EQ(Run(TRUE, "Current.txt"), 0);
  EXPECT_TRUE(m_prompts.empty());
  EXPECT_EQ(LastBox(), L"您计算机上安装的QOR批量处理系统是最新版本5.50，不需要升级！");
  EXPECT_EQ(m_server->Log(), "/Current.txt\n");
  EXPECT_TRUE(TempLeft().empty());
}

TEST_F(UpdaterTest, NothingUnsignedOrChangedRuns) {
  // Another key's signature, a changed byte, no signature at all.
  qortest::WriteFile(m_root + "/Stranger.sh", qortest::ReadFile(m_root + "/Setup.sh"));
  updatetest::Sign(m_strangerSec, m_root + "/Stranger.sh");
  // One added newline with the original's signature: the signer is accepted, but the content no
  // longer matches.
  qortest::WriteFile(m_root + "/Changed.sh", qortest::ReadFile(m_root + "/Setup.sh") + "\n");
  qortest::WriteFile(m_root + "/Changed.sh.sig", qortest::ReadFile(m_root + "/Setup.sh.sig"));
  qortest::WriteFile(m_root + "/Unsigned.sh", qortest::ReadFile(m_root + "/Setup.sh"));
  const struct {
    const char* setup;
    const wchar_t* message;  // the last message's start
    const wchar_t* reason;
  } cases[] = {
      {"Stranger.sh", L"升级程序的数字签名无效，没有启动：", L"签名不是由受信任的发布者做出"},
      {"Changed.sh", L"升级程序的数字签名无效，没有启动：", L"签名与文件内容不符"},
      {"Unsigned.sh", L"升级程序的数字签名无效，没有启动：", L"无法下载签名文件"},
      {"Missing.sh", L"下载失败（HTTP 404）", nullptr},
      {"short/Setup.sh", L"下载失败（文件没有下载完整）", nullptr},
      {"stall/Setup.sh", L"下载失败（连接超时或网络长时间没有数据）", nullptr},
      {"redirect/Setup.sh", L"下载失败（HTTP 302）", nullptr},
  };
  // All rows share one marker, so a script that ran in any row would also fail the rows after it.
  // The rows without a reason fail in the setup download itself, before any signature is looked
  // at.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setup);
    // Without this, LastBox could return the message of the row before.
    m_boxes.Clear();
    EXPECT_EQ(Run(TRUE, "Version.txt", c.setup), 1);
    EXPECT_FALSE(m_started);
    EXPECT_FALSE(Ran());
    EXPECT_TRUE(LastBox().StartsWith(c.message)) << LastBox();
    if (c.reason) {
      EXPECT_NE(LastBox().Find(c.reason), -1) << LastBox();
    }
    EXPECT_TRUE(TempLeft().empty());
  }
}

TEST_F(UpdaterTest, AnUntrustworthyKeysFileStartsNothing) {
  // The key in the file is still the right one; only the write permission for others makes the
  // updater refuse it.
  chmod(m_pub.c_str(), 0666);
  EXPECT_EQ(Run(TRUE), 1);
  EXPECT_FALSE(Ran());
  EXPECT_NE(LastBox().Find(L"发布者公钥文件可被其他用户修改"), -1) << LastBox();
  EXPECT_TRUE(TempLeft().empty());
}

TEST_F(UpdaterTest, VersionFileFailures) {
  // Header version 2.0 is above the 1.0 the reader accepts. Two boxes appear, the reader's own and
  // then the general one, and LastBox sees the second.
  qortest::WriteFile(m_root + "/Broken.txt", "VER 2.0\n[5.60]\nx\n###\n");
  const struct {
    const char* version;
    const wchar_t* message;
  } cases[] = {
      {"Missing.txt", L"下载失败（HTTP 404）"},
      {"Broken.txt", L"网络链接错误或网站繁忙导致无法获取版本信息，请稍后重试！"},
      {"redirect/Version.txt", L"下载失败（HTTP 302）"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    m_boxes.Clear();
    EXPECT_EQ(Run(TRUE, c.version), 1);
    EXPECT_TRUE(m_prompts.empty());
    EXPECT_EQ(LastBox(), c.message);
    EXPECT_TRUE(TempLeft().empty());
  }
}

TEST_F(UpdaterTest, StartedByHandOrWithABrokenConfiguration) {
  EXPECT_EQ(RunWith(TRUE, {}), 1);
  EXPECT_EQ(LastBox(), L"QOR升级程序不支持直接启动，请通过软件中检测最新版本或配置程序中的在线升级命令启动！");
  EXPECT_EQ(m_boxes.Boxes().back().caption, L"QOR在线升级工具");
  // Three characters are below the minimum path length of four, so this gets the same message as
  // no argument at all.
  EXPECT_EQ(RunWith(TRUE, {L"a.c"}), 1);
  EXPECT_TRUE(LastBox().StartsWith(L"QOR升级程序不支持直接启动"));
  const std::string cfg = qortest::WriteFile(qortest::MakeTempSubdir("cfg") + "/x.cfg", "SoftName=A\nSoftVersion=5.5\n");
  EXPECT_EQ(RunWith(TRUE, {CString(afx::FileNameToText(cfg))}), 1);
  EXPECT_TRUE(LastBox().StartsWith(L"升级配置文件不完整")) << LastBox();
  // None of these runs may get as far as a request.
  EXPECT_TRUE(m_server->Log().empty());
}

TEST_F(UpdaterTest, CancelYesEndsQuietlyNoGoesOn) {
  // A setup program large enough for the window: a signed script with a
  // long comment.
  qortest::WriteFile(m_root + "/Big.sh", "#!/bin/sh\necho ran > '" + m_marker + "'\nexit 0\n#" + std::string(400 * 1024, 'x') + "\n");
  // The long run of x is a shell comment after "exit 0", so the script acts just like the small
  // one.
  updatetest::Sign(m_sec, m_root + "/Big.sh");
  updatetest::CRecordedProgress progress;
  updatetest::Progress().cancelAtStep = 5;
  // The answer must be queued before Run, because the question comes up during the download.
  m_boxes.QueueAnswer(IDYES);
  EXPECT_EQ(Run(TRUE, "Version.txt", "Big.sh"), 0);
  EXPECT_FALSE(Ran());
  ASSERT_EQ(m_boxes.Boxes().size(), 1u);
  EXPECT_EQ(LastBox(), L"网络升级程序已经启动，确实需要取消吗？");
  EXPECT_TRUE(TempLeft().empty());

  m_boxes.Clear();
  // The recorded progress is shared state; it is reset so that the second run starts without the
  // first one's record.
  updatetest::Progress() = {};
  updatetest::Progress().cancelAtStep = 5;
  m_boxes.QueueAnswer(IDNO);
  EXPECT_EQ(Run(TRUE, "Version.txt", "Big.sh"), 0) << LastBox();
  EXPECT_TRUE(Ran());
  // The caption joins the program name and the latest version with no space between them.
  EXPECT_EQ(updatetest::Progress().caption, L"升级 QOR批量处理系统5.70");
}

}  // namespace
