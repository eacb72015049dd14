#include "maincore/comcmdbase.h"

#include <ctime>

#include "afx/folders.h"
#include "maincore/installfolders.h"
#include "mainui/uiseams.h"
#include "registry/winreg.h"

namespace {

BOOL ReadMachineText(const wchar_t* name, CString& text) {
  CString read;
  if (!CQORRegeditBase::ReadKeyVal(HKEY_LOCAL_MACHINE, kQorProductKey, name, kRegText, &read)) return FALSE;
  text = read;
  return TRUE;
}

// The counterpart of the machine's common folders is the user's data
// folder; it is made when missing, the sub-folder under it is not.
void EnsureDataFolder() { afx::EnsureFolder(afx::GetDataFolder()); }

}  // namespace

BOOL CKWTComCmdBase::BeginFile(int, const CString& path) {
  qorui::SendOutputReport(qorui::kReportFile, path);
  return TRUE;
}

BOOL CKWTComCmdBase::EndFile(int, const CString& result, const CString* extra) {
  qorui::SendOutputReport(qorui::kReportResult, result);
  if (extra) {
    // Each line of the extra text is a line of its own.
    int start = 0;
    for (int end = extra->Find(L'\n'); end >= 0; start = end + 1, end = extra->Find(L'\n', start))
      qorui::SendOutputReport(qorui::kReportExtra, extra->Mid(start, end - start));
    qorui::SendOutputReport(qorui::kReportExtra, extra->Mid(start));
  }
  qorui::SendOutputReport(qorui::kReportSeparator, CString());
  return TRUE;
}

BOOL CKWTComCmdBase::EndCommand(const CString& summary) {
  CString line;
  line.Format(L"%s，结束时间：%s", summary, GetReportTime());
  qorui::SendOutputReport(qorui::kReportSummary, line);
  qorui::SendOutputReport(qorui::kReportSeparator, CString());
  qorui::SendOutputReport(qorui::kReportEmptyLine, CString());
  return TRUE;
}

BOOL CKWTComCmdBase::GetCommonFolder(CString& folder) {
  if (!ReadMachineText(L"CommonFile", folder)) {
    EnsureDataFolder();
    folder = GetDefaultCommonFileFolder();
  }
  return TRUE;
}

BOOL CKWTComCmdBase::GetDataFolder(CString& folder) {
  if (!ReadMachineText(L"CommonData", folder)) {
    EnsureDataFolder();
    folder = GetDefaultCommonDataFolder();
  }
  return TRUE;
}

BOOL CKWTComCmdBase::FindInstallLocation(CString& folder) { return ReadMachineText(L"Location", folder); }

CString CKWTComCmdBase::GetVersionText() {
  // Written in the C locale, whatever locale the GUI runs in.
  return CString(L"（V") + QORFormatFixed(kProgramVersion, 2) + L"）";
}

CString CKWTComCmdBase::GetReportTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[16];
  std::strftime(buffer, sizeof buffer, "%H:%M:%S", &local);
  return CString(buffer);
}
