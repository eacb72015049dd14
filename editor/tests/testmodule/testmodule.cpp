// A small module for the host's tests: it registers commands and a document
// reactor, and reports what it sees in the registry store under
// HKCU\Software\QORTest\Module, so that tests in another process can check it.
//
//   LoadCount        how many times this copy of the module was initialised
//                    (1 after every load: unloading really unloads it)
//   DocumentCreated  documentCreated notifications seen
//   Selected         "count:handle,handle…" of the last QTEST_SELECT
//   Jig              "x,y;x,y" of the last QTEST_JIG
// and, set by a test, FailInit = 1 makes its initialisation throw after it
// registered its commands and its reactor. QTDESKTOP asks the desktop to open
// QorTest.txt of the temporary folder, as the plug-in shows its debug log.
#include <wx/utils.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "afx/crt.h"
#include "afx/folders.h"
#include "arx/db/db.h"
#include "arx/services/aced.h"
#include "arx/services/acdocman.h"
#include "arx/services/arxapp.h"
#include "arx/services/dbjig.h"
#include "registry/winreg.h"

namespace {

const wchar_t* const kKey = L"Software\\QORTest\\Module";
int g_loadCount = 0;  // reset to 0 whenever the module is mapped anew

void WriteDword(const wchar_t* name, DWORD value) { qreg::WriteDword(HKEY_CURRENT_USER, kKey, name, value); }
void WriteText(const wchar_t* name, const CString& value) { qreg::WriteString(HKEY_CURRENT_USER, kKey, name, value); }

class TestReactor final : public AcApDocManagerReactor {
 public:
  TestReactor() { acDocManager->addReactor(this); }
  ~TestReactor() override { acDocManager->removeReactor(this); }
  void documentCreated(AcApDocument*) override {
    DWORD n = 0;
    qreg::ReadDword(HKEY_CURRENT_USER, kKey, L"DocumentCreated", n);
    WriteDword(L"DocumentCreated", n + 1);
  }
};

void Hello() { acutPrintf(L"Hello from the test module, load %d\n", g_loadCount); }

// Asks for a mode ("A", "X", "W", "C"), the corners for W and C, and a
// filter "code=value|code=value" (group code -4 for operators).
void Select() {
  ACHAR mode[16];
  if (acedGetString(0, L"Mode: ", mode, 16) != RTNORM) return;
  ads_point p1 = {0, 0, 0};
  ads_point p2 = {0, 0, 0};
  bool window = (mode[0] == L'W' || mode[0] == L'C' || mode[0] == L'w' || mode[0] == L'c');
  if (window && (acedGetPoint(nullptr, L"First corner: ", p1) != RTNORM ||
                 acedGetPoint(nullptr, L"Other corner: ", p2) != RTNORM)) {
    return;
  }
  ACHAR filterText[512];
  if (acedGetString(1, L"Filter: ", filterText, 512) != RTNORM) return;
  resbuf* filter = nullptr;
  resbuf* tail = nullptr;
  CString text(filterText);
  int pos = 0;
  for (CString item = text.Tokenize(L"|", pos); !item.IsEmpty(); item = text.Tokenize(L"|", pos)) {
    int eq = item.Find(L'=');
    if (eq <= 0) continue;
    int code = _wtoi(item.Left(eq));
    CString value = item.Mid(eq + 1);
    resbuf* rb = nullptr;
    switch (acdbGroupCodeToType(code)) {
      case RTSHORT:
        rb = acutNewRb(code);
        rb->resval.rint = static_cast<short>(_wtoi(value));
        break;
      case RTLONG:
        rb = acutNewRb(code);
        rb->resval.rlong = _wtoi(value);
        break;
      default:
        rb = acutNewRb(code);
        acutNewStringRb(rb, value);
        break;
    }
    if (tail == nullptr) filter = rb;
    else tail->rbnext = rb;
    tail = rb;
  }
  ads_name ss;
  CString result;
  if (acedSSGet(mode, window ? p1 : nullptr, window ? p2 : nullptr, filter, ss) == RTNORM) {
    Adesk::Int32 n = 0;
    acedSSLength(ss, &n);
    result.Format(L"%d:", static_cast<int>(n));
    for (Adesk::Int32 i = 0; i < n; ++i) {
      ads_name ent;
      acedSSName(ss, i, ent);
      AcDbObjectId id;
      acdbGetObjectId(id, ent);
      ACHAR h[20];
      id.handle().getIntoAsciiBuffer(h, 20);
      if (i > 0) result += L",";
      result += h;
    }
    acedSSFree(ss);
  } else {
    result = L"0:";
  }
  acutRelRb(filter);
  WriteText(L"Selected", result);
}

// Two drags of a point jig, as the frame pick does them.
class PointJig final : public AcEdJig {
 public:
  DragStatus sampler() override {
    setUserInputControls(static_cast<UserInputControls>(kAnyBlankTerminatesInput | kAccept3dCoordinates |
                                                        kNullResponseAccepted));
    AcGePoint3d p;
    DragStatus s = acquirePoint(p);
    if (s != kNormal) return s;
    if (p.isEqualTo(m_point)) return kNoChange;
    m_point = p;
    return kNormal;
  }
  Adesk::Boolean update() override {
    ++updates;
    return true;
  }
  AcDbEntity* entity() const override { return nullptr; }
  AcGePoint3d m_point;
  int updates = 0;
};

void Jig() {
  PointJig jig;
  CString result;
  for (int i = 0; i < 2; ++i) {
    jig.setDispPrompt(i == 0 ? L"Base point: " : L"Other point: ");
    AcEdJig::DragStatus s = jig.drag();
    if (s != AcEdJig::kNormal) {
      result += L"cancel";
      break;
    }
    CString p;
    p.Format(L"%g,%g", jig.m_point.x, jig.m_point.y);
    if (i > 0) result += L";";
    result += p;
  }
  WriteText(L"Jig", result);
}

void Slow() { std::this_thread::sleep_for(std::chrono::seconds(2)); }

void Ask() {
  // A question the host answers with its default button.
  int answer = acedGetAcadFrame()->MessageBox(L"Continue?", L"Test module", MB_YESNO | MB_DEFBUTTON2);
  WriteDword(L"Answer", static_cast<DWORD>(answer));
}

void OpenWithDesktop() { wxLaunchDefaultApplication(afx::GetTempFolder() + L"QorTest.txt"); }

class TestModuleApp final : public AcRxArxApp {
 public:
  TestModuleApp() {
    AddCommand(L"QORTEST", L"QTEST_HELLO", L"QTHELLO", ACRX_CMD_TRANSPARENT, Hello);
    AddCommand(L"QORTEST", L"QTEST_SELECT", L"QTSELECT", ACRX_CMD_TRANSPARENT, Select);
    AddCommand(L"QORTEST", L"QTEST_JIG", L"QTJIG", ACRX_CMD_TRANSPARENT, Jig);
    AddCommand(L"QORTEST", L"QTEST_SLOW", L"QTSLOW", ACRX_CMD_TRANSPARENT, Slow);
    AddCommand(L"QORTEST", L"QTEST_ASK", L"QTASK", ACRX_CMD_TRANSPARENT, Ask);
    AddCommand(L"QORTEST", L"QTEST_DESKTOP", L"QTDESKTOP", ACRX_CMD_TRANSPARENT, OpenWithDesktop);
  }
  AcRx::AppRetCode On_kInitAppMsg(void* pkt) override {
    AcRx::AppRetCode rc = AcRxArxApp::On_kInitAppMsg(pkt);
    ++g_loadCount;
    WriteDword(L"LoadCount", static_cast<DWORD>(g_loadCount));
    DWORD fail = 0;
    qreg::ReadDword(HKEY_CURRENT_USER, kKey, L"FailInit", fail);
    if (fail != 0) throw std::runtime_error("initialisation failed on purpose");
    m_reactor = new TestReactor;
    return rc;
  }
  AcRx::AppRetCode On_kUnloadAppMsg(void* pkt) override {
    AcRx::AppRetCode rc = AcRxArxApp::On_kUnloadAppMsg(pkt);
    delete m_reactor;
    m_reactor = nullptr;
    return rc;
  }

 private:
  TestReactor* m_reactor = nullptr;
};

}  // namespace

IMPLEMENT_ARX_ENTRYPOINT(TestModuleApp)
