#include "module_testutil.h"

#include "arx/services/accmd.h"
#include "testsupport/testenv.h"

namespace kvttest {

namespace {

std::function<void()> g_body;
void RunBody() {
  if (g_body) g_body();
}

}  // namespace

std::string FixtureFolder() {
  static const std::string folder = qortest::MakeFixtures(qortest::SourceDir() + "/plugin/core/module/make_fixtures.py");
  return folder;
}

std::string FixtureCopy(const std::string& name) {
  const std::string copy = qortest::MakeTempSubdir("drawing") + "/" + name;
  qortest::WriteFile(copy, qortest::ReadFile(FixtureFolder() + "/" + name));
  return copy;
}

void SessionTest::SetUp() {
  m_session = std::make_unique<editor::EditorSession>(editor::EditorSession::Options{});
  ASSERT_NE(OpenCopy("drawing.dxf"), nullptr);
}

void SessionTest::TearDown() {
  acedRegCmds->removeCmd(L"KVTTESTS", L"QT_MODULE");
  g_body = nullptr;
  m_session.reset();
}

editor::EditorDocument* SessionTest::OpenCopy(const std::string& name) { return OpenFile(FixtureCopy(name)); }

editor::EditorDocument* SessionTest::OpenFile(const std::string& path) {
  m_path = path;
  wxString why;
  m_doc = m_session->Docs().Open(wxString::FromUTF8(m_path.c_str()), false, &why);
  EXPECT_NE(m_doc, nullptr) << why;
  return m_doc;
}

void SessionTest::RunInCommand(const std::function<void()>& body, const wxString& input) {
  g_body = body;
  if (acedRegCmds->lookupGlobalCmd(L"QT_MODULE") == nullptr) {
    ASSERT_EQ(acedRegCmds->addCommand(L"KVTTESTS", L"QT_MODULE", L"QT_MODULE", ACRX_CMD_MODAL, &RunBody), Acad::eOk);
  }
  m_session->Execute(L"QT_MODULE " + input);
  g_body = nullptr;
}

std::string SessionTest::SaveCopy(const std::string& name) {
  const std::string path = qortest::MakeTempSubdir("saved") + "/" + name;
  const Acad::ErrorStatus es = m_doc->database()->saveAs(wxString::FromUTF8(path.c_str()).wc_str());
  EXPECT_EQ(es, Acad::eOk) << m_doc->database()->lastFileError();
  return path;
}

}  // namespace kvttest
