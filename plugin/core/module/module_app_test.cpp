// KVTools2017X.arx loaded into an editor session in this process, the way
// the host loads it: the load and unload sequences, the command table, the
// runtime classes, the document reactor and the main window's title and
// icons.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "arx/services/accmd.h"
#include "arx/services/aced.h"
#include "arx/services/editorhost.h"
#include "autocadvar.h"
#include "kvtcommands.h"
#include "module_testutil.h"
#include "modules.h"
#include "registry/winreg.h"

namespace {

const wchar_t kRunStatus[] = L"SOFTWARE\\QOR工作室\\QOR批量处理系统\\RunStatus";
const wxString kModule = wxString::FromUTF8(QOR_KVTOOLS_MODULE);

DWORD FileOpened() {
  DWORD value = 99;
  qreg::ReadDword(HKEY_CURRENT_USER, kRunStatus, L"FileOpened", value);
  return value;
}

bool ContainsLine(const wxString& history, const wchar_t* pattern) {
  return std::regex_search(history.ToStdWstring(), std::wregex(pattern));
}

class ModuleAppTest : public kvttest::SessionTest {
 protected:
  void TearDown() override {
    if (m_session->Modules().IsLoaded(kModule)) m_session->Modules().Unload(kModule, nullptr);
    kvttest::SessionTest::TearDown();
  }
  void Load() {
    wxString why;
    ASSERT_TRUE(m_session->Modules().Load(kModule, &why)) << why;
  }
  void Unload() {
    wxString why;
    ASSERT_TRUE(m_session->Modules().Unload(kModule, &why)) << why;
  }
};

TEST_F(ModuleAppTest, LoadTakesOverAndUnloadGivesBackEveryTime) {
  editor::EditorMainFrame& frame = m_session->Frame();
  const int reactors = m_session->Docs().reactorCount();
  const struct {
    const wchar_t* title;
    const wchar_t* kept;
  } titles[] = {
      {L"AutoCAD 2017 - [drawing.dxf]", L"AutoCAD 2017"},
      {L"绘图编辑器", L"绘图编辑器"},  // no "-": kept whole
      {L"-drawing", L""},
  };
  for (const auto& t : titles) {
    frame.SetWindowText(t.title);
    CAutoCADVar::SetDwgCheck(2);
    m_session->Log().ClearHistory();
    Load();
    EXPECT_EQ(frame.GetWindowText(), CString(t.kept) + L"（QOR批量处理中）");
    EXPECT_TRUE(ContainsLine(History(), LR"(QOR批量处理系统接管成功（\d\d:\d\d:\d\d）……)")) << History();
    EXPECT_EQ(CAutoCADVar::GetDwgCheck(), 0);
    ASSERT_NE(frame.BigIcon(), nullptr);
    EXPECT_EQ(frame.SmallIcon(), frame.BigIcon());
    EXPECT_EQ(qarx::IconImageData(frame.BigIcon()).substr(1, 3), "PNG");
    EXPECT_EQ(m_session->Docs().reactorCount(), reactors + 1);

    // The table: 35 commands of KVTOOL, transparent, under both names.
    const KvtCommandEntry* table = KvtCommandTable();
    for (std::size_t i = 0; i < kKvtCommandCount; ++i) {
      AcEdCommand* command = acedRegCmds->lookupGlobalCmd(table[i].globalName);
      ASSERT_NE(command, nullptr) << i;
      EXPECT_STREQ(command->groupName(), L"KVTOOL");
      EXPECT_STREQ(command->localName(), table[i].localName);
      EXPECT_EQ(command->commandFlags(), ACRX_CMD_TRANSPARENT);
      EXPECT_EQ(command->functionCode(), -1);
    }
    // The runtime classes.
    AcRxClass* drag = acrxFindClass(L"KVDragEntity001");
    ASSERT_NE(drag, nullptr);
    EXPECT_STREQ(drag->dxfName(), L"KWDRAGENTITY001");
    EXPECT_EQ(std::wstring(drag->appName()).rfind(L"KWTENTITYAPP", 0), 0u);
    EXPECT_EQ(drag->proxyFlags(), 3071);
    EXPECT_EQ(drag->dwgVersion(), 31);
    EXPECT_EQ(drag->maintenanceVersion(), 125);
    ASSERT_NE(drag->myParent(), nullptr);
    EXPECT_STREQ(drag->myParent()->name(), L"AcDbEntity");
    AcRxClass* reactor = acrxFindClass(L"CIxDocReactor");
    ASSERT_NE(reactor, nullptr);
    EXPECT_STREQ(reactor->myParent()->name(), L"AcApDocManagerReactor");

    // A drawing created or opened: FileOpened 1.
    qreg::WriteDword(HKEY_CURRENT_USER, kRunStatus, L"FileOpened", 0);
    ASSERT_NE(OpenCopy("parts.dxf"), nullptr);
    EXPECT_EQ(FileOpened(), 1u);
    qreg::WriteDword(HKEY_CURRENT_USER, kRunStatus, L"FileOpened", 0);
    m_session->Docs().New();
    EXPECT_EQ(FileOpened(), 1u);

    // The module's command runs its object: the block replacement, without
    // a profile, names the condition it cannot use.
    m_session->Log().ClearHistory();
    m_session->Execute(L"kvt_plthtk ");
    EXPECT_TRUE(History().Contains(L"NameOperate = 0")) << History();

    m_session->Log().ClearHistory();
    Unload();
    EXPECT_EQ(frame.GetWindowText(), CString(t.kept));
    EXPECT_TRUE(ContainsLine(History(), LR"(QOR批量处理系统放弃控制（\d\d:\d\d:\d\d）……)")) << History();
    EXPECT_FALSE(History().Contains(L"Warning")) << History();  // nothing left behind
    EXPECT_EQ(CAutoCADVar::GetDwgCheck(), 2);
    EXPECT_EQ(frame.BigIcon(), nullptr);
    EXPECT_EQ(frame.SmallIcon(), nullptr);
    EXPECT_EQ(m_session->Docs().reactorCount(), reactors);
    for (std::size_t i = 0; i < kKvtCommandCount; ++i) {
      EXPECT_EQ(acedRegCmds->lookupGlobalCmd(table[i].globalName), nullptr) << i;
    }
    EXPECT_EQ(acrxFindClass(L"KVDragEntity001"), nullptr);
    EXPECT_EQ(acrxFindClass(L"CIxDocReactor"), nullptr);
    // Really gone from memory, so that the next load starts afresh.
    void* still = dlopen(QOR_KVTOOLS_MODULE, RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(still, nullptr);
    if (still != nullptr) dlclose(still);
    qreg::WriteDword(HKEY_CURRENT_USER, kRunStatus, L"FileOpened", 0);
    m_session->Docs().New();
    EXPECT_EQ(FileOpened(), 0u);  // the reactor has gone with the module
  }
}

TEST(ModuleExportsTest, EntryPointsAndTheUserExtensionRecord) {
  void* module = dlopen(QOR_KVTOOLS_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  for (const char* name : {"acrxEntryPoint", "acrxGetApiVersion",
                           "_ZN17CBatchCommandInfoC1Ev",                  // default constructor
                           "_ZN17CBatchCommandInfoC1ERKS_",               // copy constructor
                           "_ZN17CBatchCommandInfoD1Ev", "_ZN17CBatchCommandInfoD0Ev",
                           "_ZN17CBatchCommandInfoaSERKS_",               // assignment
                           "_ZN17CBatchCommandInfo8QORClearEv", "_ZN17CBatchCommandInfo10QORCopySetERKS_",
                           "_ZTV17CBatchCommandInfo"}) {
    EXPECT_NE(dlsym(module, name), nullptr) << name;
  }
  dlclose(module);
}

TEST_F(ModuleAppTest, APluggedInCommandObjectRunsOncePerCommand) {
  const wxString module = wxString::FromUTF8(QOR_KVTOOLS_PART_TEST_MODULE);
  wxString why;
  ASSERT_TRUE(m_session->Modules().Load(module, &why)) << why;
  m_session->Log().ClearHistory();
  m_session->Execute(L"kvt_cxtk kvt_cxtk KVT_CXQY ");
  const wxString history = History();
  int plugged = 0;
  for (size_t at = history.find(L"plugged in, mode 0"); at != wxString::npos;
       at = history.find(L"plugged in, mode 0", at + 1)) {
    ++plugged;
  }
  EXPECT_EQ(plugged, 2) << history;
  EXPECT_TRUE(history.Contains(L"命令KVT_CXQY尚未提供，没有执行任何操作。")) << history;
  EXPECT_FALSE(history.Contains(L"命令KVT_CXTK尚未提供")) << history;
  DWORD runs = 0;
  ASSERT_EQ(qreg::ReadDword(HKEY_CURRENT_USER, L"SOFTWARE\\QOR工作室\\QOR批量处理系统\\QORSoftProf\\KVT_CXTK", L"Runs",
                            runs),
            ERROR_SUCCESS);
  EXPECT_EQ(runs, 2u);  // built, run and destroyed once per command
  ASSERT_TRUE(m_session->Modules().Unload(module, &why)) << why;
}

}  // namespace
