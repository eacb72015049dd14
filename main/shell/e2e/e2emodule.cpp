// A small drawing-editor module with the commands the end-to-end tests of
// the main program run over a list of drawings:
//   QORE2ETEST  reads "Input" from the command profile QORE2ETEST, adds a
//               single-line text with it to model space of the drawing and
//               writes "Result" = "已添加：" + Input
//   QORE2EBUSY  writes "BusyStarted" = 1 into the same profile, then keeps
//               the editor busy for three seconds
//   QORE2EPID   writes the editor's process id as "Pid"
#include <unistd.h>

#include <chrono>
#include <thread>

#include "arx/db/db.h"
#include "arx/services/aced.h"
#include "arx/services/arxapp.h"
#include "registry/winreg.h"

namespace {

const wchar_t* const kProfile = L"SOFTWARE\\QOR工作室\\QOR批量处理系统\\QORSoftProf\\QORE2ETEST";

void AddText() {
  CString input;
  qreg::ReadString(HKEY_CURRENT_USER, kProfile, L"Input", input);
  AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
  AcDbBlockTable* table = nullptr;
  if (!db || db->getBlockTable(table, AcDb::kForRead) != Acad::eOk) return;
  AcDbBlockTableRecord* model = nullptr;
  const Acad::ErrorStatus es = table->getAt(ACDB_MODEL_SPACE, model, AcDb::kForWrite);
  table->close();
  if (es != Acad::eOk) return;
  AcDbText* text = new AcDbText(AcGePoint3d(10, 20, 0), input.wc_str(), AcDbObjectId::kNull, 2.5, 0);
  if (model->appendAcDbEntity(text) == Acad::eOk) {
    text->close();
    qreg::WriteString(HKEY_CURRENT_USER, kProfile, L"Result", CString(L"已添加：") + input);
  } else {
    delete text;
  }
  model->close();
}

void Busy() {
  qreg::WriteDword(HKEY_CURRENT_USER, kProfile, L"BusyStarted", 1);
  std::this_thread::sleep_for(std::chrono::seconds(3));
}

void Pid() { qreg::WriteDword(HKEY_CURRENT_USER, kProfile, L"Pid", static_cast<DWORD>(getpid())); }

class E2EModuleApp final : public AcRxArxApp {
 public:
  E2EModuleApp() {
    AddCommand(L"QORE2E", L"QORE2ETEST", L"QORE2ETEST", ACRX_CMD_MODAL, AddText);
    AddCommand(L"QORE2E", L"QORE2EBUSY", L"QORE2EBUSY", ACRX_CMD_MODAL, Busy);
    AddCommand(L"QORE2E", L"QORE2EPID", L"QORE2EPID", ACRX_CMD_MODAL, Pid);
  }
};

}  // namespace

IMPLEMENT_ARX_ENTRYPOINT(E2EModuleApp)
