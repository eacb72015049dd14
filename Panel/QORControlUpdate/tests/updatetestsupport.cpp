#include "updatetestsupport.h"

#include <gtest/gtest.h>

#include "afx/encoding.h"
#include "testsupport/shell.h"
#include "testsupport/testenv.h"

namespace updatetest {

std::string Gbk(const wchar_t* text) {
  std::string bytes;
  EXPECT_TRUE(afx::GbkEncode(text, bytes));
  return bytes;
}

std::string MakeKeyPair(const std::string& folder, const std::string& name, std::string* secret) {
  const std::string pub = folder + "/" + name + ".pub", sec = folder + "/" + name + ".sec";
  qortest::RunOrFail(std::string(QOR_SIGNIFY) + " -G -n -c " + qortest::ShellQuoted(name) + " -p " + qortest::ShellQuoted(pub) +
                     " -s " + qortest::ShellQuoted(sec));
  if (secret) *secret = sec;
  return pub;
}

void Sign(const std::string& secret, const std::string& file) {
  qortest::RunOrFail(std::string(QOR_SIGNIFY) + " -S -s " + qortest::ShellQuoted(secret) + " -m " +
                     qortest::ShellQuoted(file) + " -x " + qortest::ShellQuoted(file + ".sig"));
}

void MakeSelfSignedCertificate(const std::string& folder) {
  qortest::RunOrFail("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout " +
                     qortest::ShellQuoted(folder + "/key.pem") + " -out " + qortest::ShellQuoted(folder + "/cert.pem") + " 2>&1");
}

CProgressLog& Progress() {
  static CProgressLog log;
  return log;
}

namespace {

class CRecordingWindow : public IDownloadProgress {
 public:
  BOOL Create() override {
    ++Progress().created;
    return TRUE;
  }
  void SetCaption(const CString& caption) override { Progress().caption = caption; }
  void SetRange(int lower, int upper) override {
    Progress().lower = lower;
    Progress().upper = upper;
  }
  void SetStep(int) override {}
  void SetStatus(const CString& text) override { Progress().status = text; }
  void StepIt() override {
    if (++Progress().steps == Progress().cancelAtStep) Progress().cancelPressed = true;
  }
  BOOL CheckCancel() override {
    const bool pressed = Progress().cancelPressed;
    Progress().cancelPressed = false;
    return pressed;
  }
  void DestroyWindow() override { ++Progress().destroyed; }
};

std::unique_ptr<IDownloadProgress> MakeRecordingWindow() { return std::make_unique<CRecordingWindow>(); }

ProgressFactory g_previous = nullptr;

}  // namespace

CRecordedProgress::CRecordedProgress() {
  Progress() = CProgressLog();
  g_previous = SetProgressFactory(MakeRecordingWindow);
}
CRecordedProgress::~CRecordedProgress() { SetProgressFactory(g_previous); }

}  // namespace updatetest
