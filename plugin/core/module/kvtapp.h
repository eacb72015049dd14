// The module's application: what happens when the editor loads and unloads
// KVTools2017X.arx.
//
// Load: the drag entity's and the document reactor's runtime classes, the
// 35 commands of the group "KVTOOL", the document reactor, the take-over of
// the editor's main window (title suffix "（QOR批量处理中）", the module's
// icon, the take-over line on the command line), and DWGCHECK remembered and
// set to 0. Unload undoes each of these.
#pragma once

#include <memory>

#include "afx/cstring.h"
#include "arx/services/acdocman.h"
#include "arx/services/aced.h"
#include "arx/services/arxapp.h"

// Tells the main program that a drawing exists: FileOpened = 1 under
// RunStatus whenever a document is created or opened.
class CIxDocReactor : public AcApDocManagerReactor {
 public:
  ACRX_DECLARE_MEMBERS(CIxDocReactor);
  // Registers with the editor's document manager; the destructor removes it.
  CIxDocReactor();
  ~CIxDocReactor() override;

  void documentCreated(AcApDocument* doc) override;
  void documentToBeDestroyed(AcApDocument* doc) override;
  void documentDestroyed(const ACHAR* fileName) override;
  void documentActivated(AcApDocument* doc) override;
};

class CKorvelApp : public AcRxArxApp {
 public:
  CKorvelApp();
  ~CKorvelApp() override;

  AcRx::AppRetCode On_kInitAppMsg(void* pkt) override;
  AcRx::AppRetCode On_kUnloadAppMsg(void* pkt) override;

  void TakeOverMainWindow();
  void ReleaseMainWindow();

  // The title kept at take-over: the main frame's title cut before " - ".
  static CString CutTitle(const CString& title);

 private:
  std::unique_ptr<CIxDocReactor> m_pDocReactor;
  HICON m_hIcon = nullptr;
  HICON m_hOldBigIcon = nullptr;
  HICON m_hOldSmallIcon = nullptr;
  short m_nDwgCheck = 0;
};
