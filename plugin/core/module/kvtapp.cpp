#include "kvtapp.h"

#include <ctime>

#include "autocadvar.h"
#include "batchcommandinfo.h"
#include "dragentity.h"
#include "formula/autocadstringanalyse.h"
#include "formula/clipboarddata.h"
#include "formula/messagebox.h"
#include "formula/wxclipboard.h"
#include "kvtcommands.h"
#include "kvtresources.h"
#include "kwtcmdbase.h"
#include "settings/productkey.h"
#include "settings/regeditbase.h"

ACRX_DXF_DEFINE_MEMBERS(CIxDocReactor, AcApDocManagerReactor, 0, 0, 0, , nullptr)

namespace {

constexpr int kIconResource = 200;

// The user-extension record is exported for the extensions built against
// it, whether or not a command of the module makes one: this reference
// keeps its code in the module.
[[gnu::used]] const auto kExportedRecord = &CBatchCommandInfo::QORCopySet;

// The editor's title as it was before the take-over, cut before " - ".
CString g_strOldTitle;

CString CurrentTime() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  char text[16] = "";
  if (localtime_r(&now, &tm) != nullptr) std::strftime(text, sizeof text, "%H:%M:%S", &tm);
  return CString(text);
}

// What the formula language reads of the editor.
class CKVTEditorQuery final : public IQOREditorQuery {
 public:
  CString GetCurrentDrawingFile() override { return CKWTCmdBase::CurrentDrawingName(); }
  int GetIntVar(const CString& name) override { return CAutoCADVar::GetIntVar(name); }
  double GetDoubleVar(const CString& name) override { return CAutoCADVar::GetDoubleVar(name); }
  CString GetStringVar(const CString& name) override { return CAutoCADVar::GetStringVar(name); }
};

CKVTEditorQuery g_editorQuery;

// The shared library's message boxes go to the editor's, which never block
// while a command runs.
void ShowEditorMessage(HWND, const CString& text, const CString& caption) {
  acedMessageBox(text.wc_str(), caption.wc_str(), MB_OK | MB_ICONINFORMATION);
}

// A runtime class joins the registry below its parent, which must be known
// by then.
void InitDragEntityClass() {
  AcDbEntity::desc();
  KVDragEntity001::rxInit();
}

void InitDocReactorClass() {
  AcApDocManagerReactor::desc();
  CIxDocReactor::rxInit();
}

}  // namespace

// ---------------------------------------------------------------- CIxDocReactor

CIxDocReactor::CIxDocReactor() {
  if (AcApDocManager* manager = acDocManager) manager->addReactor(this);
}

CIxDocReactor::~CIxDocReactor() {
  if (AcApDocManager* manager = acDocManager) manager->removeReactor(this);
}

void CIxDocReactor::documentCreated(AcApDocument*) {
  const int opened = 1;
  CString key;
  key.Format(L"SOFTWARE\\%s\\%s\\RunStatus", kQorCompanyName, kQorProductName);
  CQORRegeditBase::WriteKeyVal(HKEY_CURRENT_USER, key, L"FileOpened", kRegInteger, &opened, 1);
}

void CIxDocReactor::documentToBeDestroyed(AcApDocument*) {}
void CIxDocReactor::documentDestroyed(const ACHAR*) {}
void CIxDocReactor::documentActivated(AcApDocument*) {}

// ---------------------------------------------------------------- CKorvelApp

CKorvelApp::CKorvelApp() {
  m_bUnlockOnInit = true;
  m_bMDIAware = true;
  AddClass(&InitDragEntityClass, &KVDragEntity001::desc);
  AddClass(&InitDocReactorClass, &CIxDocReactor::desc);
  const KvtCommandEntry* table = KvtCommandTable();
  for (std::size_t i = 0; i < kKvtCommandCount; ++i) {
    AddCommand(kKvtCommandGroup, table[i].globalName, table[i].localName, ACRX_CMD_TRANSPARENT,
               KvtCommandHandlerAt(i), nullptr, -1);
  }
}

CKorvelApp::~CKorvelApp() = default;

AcRx::AppRetCode CKorvelApp::On_kInitAppMsg(void* pkt) {
  const AcRx::AppRetCode result = AcRxArxApp::On_kInitAppMsg(pkt);
  CQORAutoCADStringAnalyse::SetEditorQuery(&g_editorQuery);
  qorformula::SetMessageHandler(&ShowEditorMessage);
  qorformula::InstallWxClipboard();
  m_pDocReactor = std::make_unique<CIxDocReactor>();
  TakeOverMainWindow();
  m_nDwgCheck = static_cast<short>(CAutoCADVar::GetDwgCheck());
  CAutoCADVar::SetDwgCheck(0);
  return result;
}

AcRx::AppRetCode CKorvelApp::On_kUnloadAppMsg(void* pkt) {
  const AcRx::AppRetCode result = AcRxArxApp::On_kUnloadAppMsg(pkt);
  m_pDocReactor.reset();
  ReleaseMainWindow();
  CAutoCADVar::SetDwgCheck(m_nDwgCheck);
  CQORClipboardData::SetBackend(nullptr);
  qorformula::SetMessageHandler(nullptr);
  CQORAutoCADStringAnalyse::SetEditorQuery(nullptr);
  return result;
}

CString CKorvelApp::CutTitle(const CString& title) {
  const int dash = title.Find(L'-');
  if (dash < 0) return title;
  return dash > 0 ? title.Left(dash - 1) : CString();
}

void CKorvelApp::TakeOverMainWindow() {
  CAcadMainFrame* frame = acedGetAcadFrame();
  if (frame != nullptr) {
    g_strOldTitle = CutTitle(frame->GetWindowText());
    frame->SetWindowText((g_strOldTitle + L"（QOR批量处理中）").wc_str());
    const KvtResource icon = KvtFindResource(kIconResource);
    m_hIcon = icon.data != nullptr ? acedCreateIcon(icon.data, icon.size) : nullptr;
    if (m_hIcon != nullptr) {
      m_hOldBigIcon = reinterpret_cast<HICON>(frame->SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon)));
      m_hOldSmallIcon =
          reinterpret_cast<HICON>(frame->SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon)));
    }
  }
  acutPrintf(L"QOR批量处理系统接管成功（%s）……\n", CurrentTime());
}

void CKorvelApp::ReleaseMainWindow() {
  CAcadMainFrame* frame = acedGetAcadFrame();
  if (frame != nullptr) {
    frame->SetWindowText(g_strOldTitle.wc_str());
    // The icons go back whenever the module's own was set, also to "none":
    // the frame must not keep an icon that goes away with the module.
    if (m_hIcon != nullptr) {
      frame->SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hOldBigIcon));
      frame->SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hOldSmallIcon));
    }
  }
  if (m_hIcon != nullptr) acedDestroyIcon(m_hIcon);
  m_hIcon = m_hOldBigIcon = m_hOldSmallIcon = nullptr;
  acutPrintf(L"QOR批量处理系统放弃控制（%s）……\n", CurrentTime());
}

IMPLEMENT_ARX_ENTRYPOINT(CKorvelApp)
