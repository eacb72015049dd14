#include "edithost.h"

#include <unistd.h>

#include "registry/winreg.h"
#include "testsupport/testenv.h"

namespace edittest {

namespace {
const wchar_t kProfiles[] = L"SOFTWARE\\QOR工作室\\QOR批量处理系统\\QORSoftProf\\";
}  // namespace

void EditHostTest::SetUp() {
  HostSessionTest::SetUp();
  LoadModule(QOR_KVTOOLS_MODULE);
}

const std::string& EditHostTest::Fixtures() {
  static const std::string folder = qortest::MakeFixtures(qortest::SourceDir() + "/plugin/edit/make_fixtures.py");
  return folder;
}

void ClearProfile(const CString& section) {
  RegDeleteKeyExW(HKEY_CURRENT_USER, (CString(kProfiles) + section).wc_str(), KEY_WOW64_64KEY, 0);
}

EditHostTest::Run EditHostTest::RunCommandOn(const std::string& drawing, const wchar_t* commandLine) {
  Run run;
  run.original = Fixtures() + "/" + drawing;
  const std::string folder = qortest::MakeTempSubdir("edit");
  const size_t dot = drawing.rfind('.');
  const std::string copy = folder + "/" + drawing;
  run.saved = folder + "/saved" + drawing.substr(dot);
  qortest::WriteFile(copy, qortest::ReadFile(run.original));
  COleDispatchDriver doc(Open(copy));
  EXPECT_NE(doc.m_lpDispatch, nullptr) << copy;
  if (doc.m_lpDispatch == nullptr) return run;
  const size_t before = History().size();
  SendCommand(doc, commandLine);
  // What the command printed without a line end shows once the next
  // command starts.
  SendCommand(doc, L"REGEN ");
  run.printed = History().substr(before);
  Close(doc, true, run.saved);
  return run;
}

std::string EditHostTest::Differences(const Run& run, const std::string& expectJson) {
  const std::string expectFile = qortest::MakeTempSubdir("expect") + "/expect.json";
  qortest::WriteFile(expectFile, expectJson);
  const std::string labels = run.original.substr(0, run.original.rfind('.')) + ".json";
  std::string report;
  const int rc = qortest::RunCommand("/usr/bin/python3 " + qortest::SourceDir() + "/platform/dxf/tests/compare.py '" +
                                         run.original + "' '" + run.saved + "' --expect '@" + expectFile + "'" +
                                         (access(labels.c_str(), F_OK) == 0 ? " --labels '" + labels + "'" : "") +
                                         " 2>&1",
                                     &report);
  return rc == 0 ? std::string() : report.empty() ? "compare.py failed" : expectJson + "\n" + report;
}

std::string EditHostTest::Ezdxf(const Run& run, const std::string& expression) {
  return qortest::Ezdxf(run.saved, expression);
}

std::string Json(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace edittest

#include "testsupport/commandprofile.h"

namespace edittest {

void WriteProfile(const CString& section, const std::vector<ProfileValue>& values) {
  ClearProfile(section);
  for (const ProfileValue& v : values) {
    if (v.isText) qortest::SetProfile(section, v.name, v.text.wc_str());
    else qortest::SetProfile(section, v.name, v.number);
  }
}

}  // namespace edittest
