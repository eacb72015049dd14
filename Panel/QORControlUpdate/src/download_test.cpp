/*
 * Tests the downloader against a local fixture server, and the signature check against key pairs
 * made in a temporary folder. Message boxes are scripted: a test queues the answers and reads back
 * the texts shown. The progress window is replaced by a recorder whose log,
 * updatetest::Progress(), is shared, so a test that downloads several times resets it in between.
 * Most download tests also look at the output folder, where a leftover temporary file would show
 * up.
 */
#include "qorupdate/download.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "afx/filename.h"
#include "fixtureserver.h"
#include "mainui/uiseams.h"
#include "qorupdate/signature.h"
#include "testsupport/shell.h"
#include "testsupport/testenv.h"
#include "updatetestsupport.h"

namespace {

// Letters that depend on position, so lost or swapped blocks change the content: byte 0 is 'a',
// byte 1 is 'h' and byte 1024 is 't'. Callers use the result as the file's path.
std::string MakeFile(const std::string& path, size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + (i * 7 + i / 1024) % 26);
  return qortest::WriteFile(path, bytes);
}

// Each test gets its own server, served folder and output folder.
class DownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_root = qortest::MakeTempSubdir("www");
    m_out = qortest::MakeTempSubdir("out");
    MakeFile(m_root + "/small.txt", 3000);
    // 307217 bytes: above the window threshold of 102400, and no multiple of 1024, so the last
    // block is a partial one.
    MakeFile(m_root + "/big.bin", 300 * 1024 + 17);
    m_server = std::make_unique<CFixtureServer>(m_root);
    ASSERT_TRUE(m_server->Running());
  }

  // Downloads into the output folder; answers the result, the boxes shown.
  BOOL Download(const std::string& url, const CDownloadSettings& settings = {}, std::vector<int> answers = {},
                BOOL* cancelled = nullptr) {
    // The scripted boxes stand in only during this call; the queued answers are for questions such
    // as the cancel prompt.
    qorui::CScopedMessageBoxUi scoped(&m_boxes);
    for (int a : answers) m_boxes.QueueAnswer(a);
    return DownloadHttpFile(CString(url), CString(afx::FileNameToText(m_out + "/got.bin")), L"QOR批量处理系统", L"5.60",
                            settings, cancelled);
  }
  // All names in the output folder, so it proves both that the target is there or gone and that no
  // temporary file stayed.
  std::vector<std::string> Left() const { return qortest::FolderNames(m_out); }
  CString LastBox() const { return m_boxes.Boxes().empty() ? CString() : m_boxes.Boxes().back().text; }

  std::string m_root, m_out;
  std::unique_ptr<CFixtureServer> m_server;
  qorui::CScriptedMessageBoxUi m_boxes;
};

TEST_F(DownloadTest, WholeFilesArriveUnderTheirName) {
  updatetest::CRecordedProgress progress;
  for (const char* path : {"small.txt", "big.bin", "nolength/big.bin"}) {
    SCOPED_TRACE(path);
    // Clears the counts of the round before, so that created speaks of this download alone.
    updatetest::Progress() = {};
    ASSERT_TRUE(Download(m_server->Url(path))) << LastBox();
    // Strips the folder, which only selects the server's behaviour: "nolength/big.bin" is compared
    // with big.bin.
    const std::string name = std::string(path).substr(std::string(path).rfind('/') + 1);
    EXPECT_EQ(qortest::ReadFile(m_out + "/got.bin"), qortest::ReadFile(m_root + "/" + name));
    EXPECT_EQ(Left(), std::vector<std::string>{"got.bin"});
    // A window only for a length above 102400 that the server announced.
    EXPECT_EQ(updatetest::Progress().created, std::string(path) == "big.bin" ? 1 : 0);
  }
  EXPECT_TRUE(m_boxes.Boxes().empty());
  // Shows that the request without a length really reached the server under that path.
  EXPECT_NE(m_server->Log().find("/nolength/big.bin"), std::string::npos);
}

TEST_F(DownloadTest, FailuresLeaveNothingAndSayWhy) {
  // The first case, the 404, has to remove this file; the address cases do not touch the folder
  // and rely on its being empty by then.
  qortest::WriteFile(m_out + "/got.bin", "an earlier download");
  CDownloadSettings quick;
  // Keeps the stalled case short; the 30 seconds checked below leave ample room.
  quick.stallTimeout = 2;
  // The first two messages come from the HTTP status, the next two from curl's result, and the
  // last four from the address check, before any connection is made.
  const struct {
    std::string url;
    const wchar_t* message;
  } cases[] = {
      {m_server->Url("missing.bin"), L"下载失败（HTTP 404）"},
      {m_server->Url("redirect/small.txt"), L"下载失败（HTTP 302）"},
      {m_server->Url("short/big.bin"), L"下载失败（文件没有下载完整）"},
      {m_server->Url("stall/big.bin"), L"下载失败（连接超时或网络长时间没有数据）"},
      {"ftp://127.0.0.1/small.txt", L"指定的安装程序下载路径不存在，请稍候重试！"},
      {"file:///etc/passwd", L"指定的安装程序下载路径不存在，请稍候重试！"},
      {"not an address", L"指定的安装程序下载路径不存在，请稍候重试！"},
      {"", L"指定的安装程序下载路径不存在，请稍候重试！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    m_boxes.Clear();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Download(c.url, quick));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    // One failure shows exactly one box.
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(LastBox(), c.message);
    EXPECT_EQ(m_boxes.Boxes()[0].caption, L"QOR在线升级工具");
    EXPECT_TRUE(Left().empty());
  }
}

TEST_F(DownloadTest, ALimitRefusesALargerBody) {
  // One byte above the limit, against a file of exactly the limit, which must still pass.
  MakeFile(m_root + "/huge.txt", 1024 * 1024 + 1);
  MakeFile(m_root + "/fits.txt", 1024 * 1024);
  CDownloadSettings limited;
  limited.maxBytes = kMaxVersionFileBytes;
  EXPECT_TRUE(Download(m_server->Url("fits.txt"), limited));
  // With an announced length curl can refuse before the body comes; without one the excess shows
  // only while receiving. Both must give the same message.
  for (const char* path : {"huge.txt", "nolength/huge.txt"}) {
    EXPECT_FALSE(Download(m_server->Url(path), limited)) << path;
    EXPECT_EQ(LastBox(), L"下载失败（文件过大）");
    EXPECT_TRUE(Left().empty());
  }
}

TEST_F(DownloadTest, UnwritableTargetFailsCleanly) {
  qorui::CScopedMessageBoxUi scoped(&m_boxes);
  // The folder does not exist, so creating the temporary file fails before any request. Only the
  // start of the message is compared, as the path and the system's error text follow.
  EXPECT_FALSE(DownloadHttpFile(CString(m_server->Url("small.txt")), CString(afx::FileNameToText(m_out + "/no/such/got.bin")),
                                L"n", L"v", {}));
  EXPECT_TRUE(LastBox().StartsWith(L"下载失败（无法写入文件：")) << LastBox();
}

TEST_F(DownloadTest, SelfSignedHttpsIsRefused) {
  const std::string tls = qortest::MakeTempSubdir("tls");
  updatetest::MakeSelfSignedCertificate(tls);
  CFixtureServer https(m_root, tls + "/cert.pem", tls + "/key.pem");
  ASSERT_TRUE(https.Running());
  // No known authority vouches for the certificate, so curl's peer check must end the connection
  // before a file arrives.
  EXPECT_FALSE(Download(https.Url("small.txt")));
  EXPECT_EQ(LastBox(), L"下载失败（服务器的安全证书无法验证）");
  EXPECT_TRUE(Left().empty());
}

TEST_F(DownloadTest, BarStepsEveryKthBlock) {
  // 40 MiB: two blocks a step, the upper bound within 16 bits.
  const std::string path = m_root + "/forty.bin";
  // Written as 1 byte and then extended with zero bytes, which spares building 40 MiB in memory.
  std::filesystem::resize_file(MakeFile(path, 1), 41943040);
  updatetest::CRecordedProgress progress;
  ASSERT_TRUE(Download(m_server->Url("forty.bin"))) << LastBox();
  const auto& log = updatetest::Progress();
  EXPECT_EQ(log.created, 1);
  EXPECT_EQ(log.destroyed, 1);
  EXPECT_EQ(log.lower, 0);
  EXPECT_EQ(log.upper, 20481);
  // 40960 blocks at two per step; the bar stays one step below its upper bound.
  EXPECT_EQ(log.steps, 20480);
  EXPECT_EQ(log.caption, L"升级 QOR批量处理系统5.60");
  EXPECT_EQ(log.status, L"正在下载升级程序（40.0 MB）......");

  // Values on both sides of each limit. Length -1 uses the assumed 69632 bytes: 68 blocks + 1 =
  // 69. For 83886080 bytes a step has 3 blocks: 81920 / 3 + 1 = 27307.
  const struct {
    long long length;
    int k, upper;
    bool window;
  } plans[] = {{-1, 1, 69, false},  {102400, 1, 101, false}, {102401, 1, 101, true},
               {41943039, 1, 40960, true}, {41943040, 2, 20481, true}, {83886080, 3, 27307, true}};
  for (const auto& p : plans) {
    const CProgressPlan plan = PlanProgress(p.length);
    EXPECT_EQ(plan.blocksPerStep, p.k) << p.length;
    EXPECT_EQ(plan.upper, p.upper) << p.length;
    EXPECT_EQ(plan.window, p.window) << p.length;
  }
}

TEST_F(DownloadTest, CancelAsksAndYesStops) {
  updatetest::CRecordedProgress progress;
  updatetest::Progress().cancelAtStep = 10;
  BOOL cancelled = FALSE;
  // After No the download must go on to the end, and the file must be whole.
  EXPECT_TRUE(Download(m_server->Url("big.bin"), {}, {IDNO}, &cancelled));
  EXPECT_FALSE(cancelled);
  ASSERT_EQ(m_boxes.Boxes().size(), 1u);
  EXPECT_EQ(m_boxes.Boxes()[0].text, L"网络升级程序已经启动，确实需要取消吗？");
  EXPECT_EQ(m_boxes.Boxes()[0].type, MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(qortest::ReadFile(m_out + "/got.bin"), qortest::ReadFile(m_root + "/big.bin"));

  m_boxes.Clear();
  updatetest::Progress() = {};
  // The reset above cleared this setting too, so it is set again.
  updatetest::Progress().cancelAtStep = 10;
  EXPECT_FALSE(Download(m_server->Url("big.bin"), {}, {IDYES}, &cancelled));
  EXPECT_TRUE(cancelled);
  // Only the question was shown; a confirmed cancel adds no failure box.
  EXPECT_EQ(m_boxes.Boxes().size(), 1u);
  EXPECT_EQ(updatetest::Progress().destroyed, 1);
  EXPECT_TRUE(Left().empty());
}

TEST(ProgressTest, PercentText) {
  // Includes a position past the end (150 wraps to 50%), one step before the end (99%, not rounded
  // up) and an empty range (0%).
  const struct {
    int pos, lower, upper;
    const wchar_t* text;
  } cases[] = {{0, 0, 100, L"0%"}, {50, 0, 100, L"50%"}, {100, 0, 100, L"100%"}, {150, 0, 100, L"50%"},
               {10, 10, 30, L"0%"}, {20, 10, 30, L"50%"}, {20481, 0, 20481, L"100%"}, {20480, 0, 20481, L"99%"}, {5, 5, 5, L"0%"}};
  for (const auto& c : cases) EXPECT_EQ(ProgressPercentText(c.pos, c.lower, c.upper), c.text) << c.pos;
}

// Two key pairs, one trusted and one foreign, and a file of 5000 bytes to sign.
class SignatureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = qortest::MakeTempSubdir("sig");
    m_pub = updatetest::MakeKeyPair(m_dir, "publisher", &m_sec);
    m_otherPub = updatetest::MakeKeyPair(m_dir, "other", &m_otherSec);
    m_file = MakeFile(m_dir + "/Setup.exe", 5000);
  }
  // Reads the keys through ReadPublisherKeys first, so each check covers both functions; the key
  // file itself is expected to be good.
  BOOL Verify(const std::string& pub, const std::string& signature, CString* whyOut = nullptr) {
    std::vector<CPublisherKey> keys;
    CString why;
    EXPECT_TRUE(ReadPublisherKeys(CString(afx::FileNameToText(pub)), keys, why)) << why;
    const BOOL ok = VerifySignedFile(CString(afx::FileNameToText(m_file)), signature, keys, why);
    if (whyOut) *whyOut = why;
    return ok;
  }
  std::string m_dir, m_pub, m_sec, m_otherPub, m_otherSec, m_file;
};

TEST_F(SignatureTest, OnlyTheTrustedKeysSignatureOfTheSameBytesPasses) {
  updatetest::Sign(m_sec, m_file);
  const std::string good = qortest::ReadFile(m_file + ".sig");
  EXPECT_TRUE(Verify(m_pub, good));
  // Both keys in one file: the key number finds the right one.
  const std::string both = qortest::WriteFile(m_dir + "/both.pub", qortest::ReadFile(m_otherPub) + qortest::ReadFile(m_pub));
  // The key reader refuses files that the group or others may write, so the mode is set whatever
  // the umask gave.
  chmod(both.c_str(), 0644);
  EXPECT_TRUE(Verify(both, good));
  CString why;
  EXPECT_FALSE(Verify(m_otherPub, good, &why));
  EXPECT_EQ(why, L"签名不是由受信任的发布者做出");

  // A good signature with a changed key number (base64 characters 4 to 7
  // of the line hold bytes 3 to 5, inside the key number).
  std::string signature = good;
  char& c = signature[good.find('\n') + 1 + 5];
  // Both letters belong to the base64 alphabet, so the text still decodes and only the search for
  // the key fails.
  c = c == 'A' ? 'B' : 'A';
  EXPECT_FALSE(Verify(m_pub, signature, &why));
  EXPECT_EQ(why, L"签名不是由受信任的发布者做出");

  updatetest::Sign(m_otherSec, m_file);
  EXPECT_FALSE(Verify(m_pub, qortest::ReadFile(m_file + ".sig")));

  // Signed anew with the right key, because the foreign signature has just replaced the .sig file.
  updatetest::Sign(m_sec, m_file);
  std::string bytes = qortest::ReadFile(m_file);
  // One flipped bit in the middle; the size stays the same and the key is found, so only the
  // Ed25519 check can notice.
  bytes[2500] ^= 1;
  qortest::WriteFile(m_file, bytes);
  EXPECT_FALSE(Verify(m_pub, qortest::ReadFile(m_file + ".sig"), &why));
  EXPECT_EQ(why, L"签名与文件内容不符");

  // Empty text, no comment line, a text cut in half, and valid base64 with far too few bytes.
  for (const std::string& broken : {std::string(), std::string("garbage\n"), good.substr(0, good.size() / 2),
                                   std::string("untrusted comment: x\nRWQ=\n")}) {
    EXPECT_FALSE(Verify(m_pub, broken, &why));
    EXPECT_EQ(why, L"签名文件格式错误");
  }
}

TEST_F(SignatureTest, KeysOthersMayChangeAreRefused) {
  std::vector<CPublisherKey> keys;
  CString why;
  chmod(m_pub.c_str(), 0664);
  EXPECT_FALSE(ReadPublisherKeys(CString(afx::FileNameToText(m_pub)), keys, why));
  EXPECT_TRUE(why.StartsWith(L"发布者公钥文件可被其他用户修改")) << why;
  chmod(m_pub.c_str(), 0644);
  // The file's mode is right again, so this refusal is due to the folder alone.
  chmod(m_dir.c_str(), 0777);
  EXPECT_FALSE(ReadPublisherKeys(CString(afx::FileNameToText(m_pub)), keys, why));
  chmod(m_dir.c_str(), 0700);
  EXPECT_TRUE(ReadPublisherKeys(CString(afx::FileNameToText(m_pub)), keys, why)) << why;
  // The list is emptied on each call, so keys do not pile up over repeated reads.
  EXPECT_EQ(keys.size(), 1u);
  EXPECT_FALSE(ReadPublisherKeys(CString(afx::FileNameToText(m_dir + "/none.pub")), keys, why));
  qortest::WriteFile(m_dir + "/bad.pub", "untrusted comment: x\nnot base64!\n");
  // Passes the permission check, so that the format check is what refuses the file.
  chmod((m_dir + "/bad.pub").c_str(), 0600);
  EXPECT_FALSE(ReadPublisherKeys(CString(afx::FileNameToText(m_dir + "/bad.pub")), keys, why));
  EXPECT_TRUE(why.StartsWith(L"发布者公钥文件格式错误")) << why;
}

}  // namespace
