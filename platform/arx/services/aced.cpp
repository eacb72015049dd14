#include "arx/services/aced.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "afx/terminal.h"
#include "arx/services/editorhost.h"
#include "arx/services/product.h"

struct HICON__ {
  std::string bytes;
};

namespace qarx {

namespace {
EditorHost* g_host = nullptr;
}  // namespace

EditorHost::~EditorHost() = default;

void InstallEditorHost(EditorHost* host) { g_host = host; }
EditorHost* GetEditorHost() { return g_host; }

namespace {
// The innermost recorder of this thread; each knows the one it hides.
thread_local CommandLineRecord* t_record = nullptr;
}  // namespace

CommandLineRecord::CommandLineRecord() : m_outer(t_record) { t_record = this; }
CommandLineRecord::~CommandLineRecord() { t_record = m_outer; }

wxString CommandLineRecord::LastLine() const {
  for (auto text = m_texts.rbegin(); text != m_texts.rend(); ++text) {
    wxString line = *text;
    line.Trim(true);
    if (const int cut = line.Find(L'\n', true); cut != wxNOT_FOUND) line = line.Mid(static_cast<size_t>(cut) + 1);
    line.Trim(false);
    if (!line.empty()) return line;
  }
  return wxString();
}

void PrintToCommandLine(const wxString& text) {
  for (CommandLineRecord* r = t_record; r != nullptr; r = r->m_outer) r->m_texts.push_back(text);
  if (g_host != nullptr) {
    g_host->Print(text);
  } else {
    std::fputs(afx::DisplayText(text.ToStdWstring(), true).c_str(), stdout);
  }
}

const std::string& IconImageData(HICON icon) {
  static const std::string none;
  return icon != nullptr ? icon->bytes : none;
}

}  // namespace qarx

using qarx::g_host;

namespace {

// Copies a text into a caller's buffer of bufferLength characters;
// RTINPUTTRUNCATED (with the cut text) when it does not fit.
int CopyOut(const wxString& text, ACHAR* out, std::size_t bufferLength) {
  if (out == nullptr || bufferLength == 0) return RTERROR;
  std::wstring w = text.ToStdWstring();
  if (w.size() + 1 > bufferLength) {
    std::wmemcpy(out, w.data(), bufferLength - 1);
    out[bufferLength - 1] = 0;
    return RTINPUTTRUNCATED;
  }
  std::wmemcpy(out, w.c_str(), w.size() + 1);
  return RTNORM;
}

wxString Text(const ACHAR* s) { return s != nullptr ? wxString(s) : wxString(); }

}  // namespace

int acedGetVar(const ACHAR* name, resbuf* result) {
  if (g_host == nullptr || name == nullptr || result == nullptr) return RTERROR;
  return g_host->GetVar(name, result);
}

int acedSetVar(const ACHAR* name, const resbuf* value) {
  if (g_host == nullptr || name == nullptr || value == nullptr) return RTERROR;
  return g_host->SetVar(name, value);
}

int acedCmdS(const resbuf* args) {
  if (g_host == nullptr) return RTERROR;
  return g_host->CommandS(args);
}

int acedCommandS(int rtype, ...) {
  // The arguments as acutBuildList takes them; points by pointer.
  resbuf* head = nullptr;
  resbuf* tail = nullptr;
  va_list args;
  va_start(args, rtype);
  bool bad = false;
  for (int type = rtype; type != 0 && type != RTNONE; type = va_arg(args, int)) {
    resbuf* rb = nullptr;
    switch (type) {
      case RTSTR: {
        rb = acutNewRb(RTSTR);
        acutNewStringRb(rb, va_arg(args, const ACHAR*));
        break;
      }
      case RTREAL:
      case RTANG:
        rb = acutNewRb(type);
        rb->resval.rreal = va_arg(args, double);
        break;
      case RTSHORT:
        rb = acutNewRb(RTSHORT);
        rb->resval.rint = static_cast<short>(va_arg(args, int));
        break;
      case RTLONG:
        rb = acutNewRb(RTLONG);
        rb->resval.rlong = va_arg(args, Adesk::Int32);
        break;
      case RTPOINT:
      case RT3DPOINT: {
        rb = acutNewRb(type);
        const ads_real* p = va_arg(args, const ads_real*);
        if (p != nullptr) acdbPointSet(p, rb->resval.rpoint);
        break;
      }
      case RTENAME:
      case RTPICKS: {
        rb = acutNewRb(type);
        const Adesk::LongPtr* n = va_arg(args, const Adesk::LongPtr*);
        if (n != nullptr) acdbNameSet(n, rb->resval.rlname);
        break;
      }
      case RTLB:
      case RTLE:
      case RTNIL:
      case RTT:
        rb = acutNewRb(type);
        break;
      default:
        bad = true;
        break;
    }
    if (bad || rb == nullptr) break;
    if (tail == nullptr) {
      head = rb;
    } else {
      tail->rbnext = rb;
    }
    tail = rb;
  }
  va_end(args);
  int result = bad ? RTERROR : acedCmdS(head);
  acutRelRb(head);
  return result;
}

int acedTrans(const ads_point pt, const resbuf* from, const resbuf* to, int disp, ads_point result) {
  if (g_host == nullptr || pt == nullptr || from == nullptr || to == nullptr || result == nullptr) return RTERROR;
  return g_host->Trans(pt, from, to, disp != 0, result);
}

int acedUsrBrk() { return g_host != nullptr && g_host->UserBreak() ? 1 : 0; }

int acedSetStatusBarProgressMeter(const ACHAR* label, int minPos, int maxPos) {
  return g_host != nullptr ? g_host->SetProgressMeter(Text(label), minPos, maxPos) : -1;
}

int acedSetStatusBarProgressMeterPos(int pos) {
  return g_host != nullptr ? g_host->SetProgressMeterPos(pos) : -1;
}

void acedRestoreStatusBar() {
  if (g_host != nullptr) g_host->RestoreStatusBar();
}

int acedAlert(const ACHAR* message) {
  if (g_host == nullptr) return RTERROR;
  g_host->MessageBox(Text(message), wxString(), MB_OK | MB_ICONEXCLAMATION);
  return RTNORM;
}

void acedUpdateDisplay() {
  if (g_host != nullptr) g_host->UpdateDisplay();
}

void AcApProfileManager::ProfileRegistryKey(CString& key, const ACHAR* profileName) const {
  key = CString(qarx::kProductRegistryKey) + L"\\Profiles\\" + Text(profileName);
}

AcApProfileManager* acProfileManagerPtr() {
  static AcApProfileManager manager;
  return &manager;
}

int acedPrompt(const ACHAR* message) {
  qarx::PrintToCommandLine(Text(message));
  return RTNORM;
}

std::vector<int> qarxMessageBoxButtons(unsigned type) {
  switch (type & 0x0Fu) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
  }
}

int qarxDefaultMessageBoxAnswer(unsigned type) {
  const std::vector<int> buttons = qarxMessageBoxButtons(type);
  const size_t which = (type & 0x0F00u) >> 8;
  return which < buttons.size() ? buttons[which] : buttons.back();
}

int acedMessageBox(const ACHAR* text, const ACHAR* caption, unsigned type) {
  if (g_host == nullptr) return qarxDefaultMessageBoxAnswer(type);
  return g_host->MessageBox(Text(text), Text(caption), type);
}

HICON acedCreateIcon(const void* imageData, std::size_t size) {
  if (imageData == nullptr || size == 0) return nullptr;
  auto* icon = new HICON__;
  icon->bytes.assign(static_cast<const char*>(imageData), size);
  return icon;
}

void acedDestroyIcon(HICON icon) { delete icon; }

CAcadMainFrame::~CAcadMainFrame() = default;

CAcadMainFrame* acedGetAcadFrame() { return g_host != nullptr ? g_host->MainFrame() : nullptr; }

int acedInitGet(int flags, const ACHAR* keywords) {
  return g_host != nullptr ? g_host->InitGet(flags, Text(keywords)) : RTERROR;
}

int acedGetPoint(const ads_point base, const ACHAR* prompt, ads_point result) {
  if (g_host == nullptr || result == nullptr) return RTERROR;
  return g_host->GetPoint(base, Text(prompt), false, result);
}

int acedGetCorner(const ads_point base, const ACHAR* prompt, ads_point result) {
  if (g_host == nullptr || result == nullptr || base == nullptr) return RTERROR;
  return g_host->GetPoint(base, Text(prompt), true, result);
}

int acedGetInt(const ACHAR* prompt, int* result) {
  if (g_host == nullptr || result == nullptr) return RTERROR;
  return g_host->GetInt(Text(prompt), result);
}

int acedGetReal(const ACHAR* prompt, ads_real* result) {
  if (g_host == nullptr || result == nullptr) return RTERROR;
  return g_host->GetReal(Text(prompt), result);
}

int acedGetString(int cronly, const ACHAR* prompt, ACHAR* result, std::size_t bufferLength) {
  if (g_host == nullptr || result == nullptr) return RTERROR;
  wxString text;
  int rc = g_host->GetString(cronly != 0, Text(prompt), text);
  if (rc != RTNORM) return rc;
  return CopyOut(text, result, bufferLength);
}

int acedGetKword(const ACHAR* prompt, ACHAR* result, std::size_t bufferLength) {
  if (g_host == nullptr || result == nullptr) return RTERROR;
  wxString text;
  int rc = g_host->GetKword(Text(prompt), text);
  if (rc != RTNORM) return rc;
  return CopyOut(text, result, bufferLength);
}

int acedGetInput(ACHAR* result, std::size_t bufferLength) {
  if (g_host == nullptr || result == nullptr) return RTERROR;
  wxString text;
  int rc = g_host->GetInput(text);
  if (rc != RTNORM) return rc;
  return CopyOut(text, result, bufferLength);
}

int acedEntSel(const ACHAR* prompt, ads_name entity, ads_point point) {
  if (g_host == nullptr || entity == nullptr || point == nullptr) return RTERROR;
  return g_host->EntSel(Text(prompt), entity, point);
}

int acedSSGet(const ACHAR* mode, const void* pt1, const void* pt2, const resbuf* filter, ads_name ss) {
  if (g_host == nullptr || ss == nullptr) return RTERROR;
  return g_host->SSGet(Text(mode), pt1, pt2, filter, ss);
}

int acedSSFree(const ads_name ss) { return g_host != nullptr && ss != nullptr ? g_host->SSFree(ss) : RTERROR; }

int acedSSLength(const ads_name ss, Adesk::Int32* length) {
  if (g_host == nullptr || ss == nullptr || length == nullptr) return RTERROR;
  return g_host->SSLength(ss, length);
}

int acedSSName(const ads_name ss, Adesk::Int32 index, ads_name entity) {
  if (g_host == nullptr || ss == nullptr || entity == nullptr) return RTERROR;
  return g_host->SSName(ss, index, entity);
}

int acedSSAdd(const ads_name entity, const ads_name ss, ads_name result) {
  if (g_host == nullptr || result == nullptr) return RTERROR;
  return g_host->SSAdd(entity, ss, result);
}

int acedSSDel(const ads_name entity, const ads_name ss) {
  if (g_host == nullptr || entity == nullptr || ss == nullptr) return RTERROR;
  return g_host->SSDel(entity, ss);
}
