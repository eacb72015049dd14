#include "mainui/uiseams.h"

#include <cstdio>

#include "afx/terminal.h"

namespace qorui {
namespace {

IMessageBoxUi* g_messageBoxUi = nullptr;
IOutputReportSink* g_reportSink = nullptr;
IFileDialogUi* g_fileDialogUi = nullptr;
IDisplaySettingsUi* g_displaySettingsUi = nullptr;
ILoadingBalloonUi* g_balloonUi = nullptr;

}  // namespace

IMessageBoxUi* SetMessageBoxUi(IMessageBoxUi* ui) {
  IMessageBoxUi* previous = g_messageBoxUi;
  g_messageBoxUi = ui;
  return previous;
}

int DefaultButton(UINT type) {
  const UINT def = type & MB_DEFMASK;
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return def == MB_DEFBUTTON2 ? IDCANCEL : IDOK;
    case MB_YESNO:
      return def == MB_DEFBUTTON2 ? IDNO : IDYES;
    case MB_YESNOCANCEL:
      return def == MB_DEFBUTTON2 ? IDNO : def == MB_DEFBUTTON3 ? IDCANCEL : IDYES;
    default:
      return IDOK;
  }
}

int MessageBox(const CString& text, const CString& caption, UINT type) {
  if (g_messageBoxUi) return g_messageBoxUi->ShowMessageBox(text, caption, type);
  // Nobody can press a button: say what the box said and take its default.
  afx::PrintLine(stderr, L"[" + caption.ToStdWstring() + L"] " + text.ToStdWstring());
  return DefaultButton(type);
}

int CScriptedMessageBoxUi::ShowMessageBox(const CString& text, const CString& caption, UINT type) {
  int answer = DefaultButton(type);
  if (!m_answers.empty()) {
    answer = m_answers.front();
    m_answers.pop_front();
  }
  m_shown.push_back({text, caption, type, answer});
  return answer;
}

IFileDialogUi* SetFileDialogUi(IFileDialogUi* ui) {
  IFileDialogUi* previous = g_fileDialogUi;
  g_fileDialogUi = ui;
  return previous;
}

BOOL ChooseFile(BOOL open, const CString& defaultExt, const CString& fileName, DWORD flags, const CString& filter,
                const CString& title, CString& path) {
  if (g_fileDialogUi) return g_fileDialogUi->ChooseFile(open, defaultExt, fileName, flags, filter, title, path);
  return FALSE;  // nobody can choose a file
}

BOOL IFileDialogUi::ChooseFiles(const CString& defaultExt, DWORD flags, const CString& filter, const CString& title,
                                std::vector<CString>& paths) {
  CString path;
  if (!ChooseFile(TRUE, defaultExt, CString(), flags, filter, title, path)) return FALSE;
  paths.assign(1, path);
  return TRUE;
}

BOOL IFileDialogUi::ChooseFolder(const CString&, CString&) { return FALSE; }

BOOL ChooseFiles(const CString& defaultExt, DWORD flags, const CString& filter, const CString& title,
                 std::vector<CString>& paths) {
  if (g_fileDialogUi) return g_fileDialogUi->ChooseFiles(defaultExt, flags, filter, title, paths);
  return FALSE;
}

BOOL ChooseFolder(const CString& title, CString& folder) {
  if (g_fileDialogUi) return g_fileDialogUi->ChooseFolder(title, folder);
  return FALSE;
}

BOOL CScriptedFileDialogUi::ChooseFiles(const CString& defaultExt, DWORD flags, const CString& filter,
                                        const CString& title, std::vector<CString>& paths) {
  CString joined;
  if (!ChooseFile(TRUE, defaultExt, CString(), flags, filter, title, joined)) return FALSE;
  paths.clear();
  int start = 0;
  for (int end = joined.Find(L'\n'); ; end = joined.Find(L'\n', start)) {
    const CString line = end < 0 ? joined.Mid(start) : joined.Mid(start, end - start);
    if (!line.IsEmpty()) paths.push_back(line);
    if (end < 0) break;
    start = end + 1;
  }
  return TRUE;
}

BOOL CScriptedFileDialogUi::ChooseFolder(const CString& title, CString& folder) {
  return ChooseFile(TRUE, CString(), CString(), 0, CString(), title, folder);
}

BOOL CScriptedFileDialogUi::ChooseFile(BOOL open, const CString& defaultExt, const CString&, DWORD flags,
                                       const CString& filter, const CString& title, CString& path) {
  m_requests.push_back({open, defaultExt, flags, filter, title});
  if (m_paths.empty()) return FALSE;
  const CString next = m_paths.front();
  m_paths.pop_front();
  if (next.IsEmpty()) return FALSE;
  path = next;
  return TRUE;
}

ILoadingBalloonUi* SetLoadingBalloonUi(ILoadingBalloonUi* ui) {
  ILoadingBalloonUi* previous = g_balloonUi;
  g_balloonUi = ui;
  return previous;
}

ILoadingBalloonUi* GetLoadingBalloonUi() { return g_balloonUi; }

IDisplaySettingsUi* SetDisplaySettingsUi(IDisplaySettingsUi* ui) {
  IDisplaySettingsUi* previous = g_displaySettingsUi;
  g_displaySettingsUi = ui;
  return previous;
}

IDisplaySettingsUi* GetDisplaySettingsUi() { return g_displaySettingsUi; }

IOutputReportSink* SetOutputReportSink(IOutputReportSink* sink) {
  IOutputReportSink* previous = g_reportSink;
  g_reportSink = sink;
  return previous;
}

void SendOutputReport(int code, const CString& text) {
  if (g_reportSink) g_reportSink->OnOutputReport(code, text);
}

CString FormatOutputReportLine(int code, const CString& text) {
  CString line;
  switch (code) {
    case kReportClear:
      break;
    case kReportEmptyLine:
      line = L"\n";
      break;
    case kReportSeparator:
      line = CString(L'-', 95) + L"\n";
      break;
    case kReportFile:
      line.Format(L"执行文件：%s\n", text);
      break;
    case kReportResult:
      line.Format(L"执行结果：%s\n", text);
      break;
    case kReportSummary:
      line.Format(L"执行报告：%s\n", text);
      break;
    case kReportExtra:
      line.Format(L"%s\n", text);
      break;
    default:  // code 2 and any other: the text as sent
      line = text;
      if (!line.EndsWith(L"\n")) line += L"\n";
      break;
  }
  return line;
}

std::vector<int> CRecordedOutputReport::Codes() const {
  std::vector<int> codes;
  for (const Report& r : m_reports) codes.push_back(r.code);
  return codes;
}

CString CRecordedOutputReport::PaneText() const {
  CString pane;
  for (const Report& r : m_reports) {
    if (r.code == kReportClear) pane.Empty();
    pane += FormatOutputReportLine(r.code, r.text);
  }
  return pane;
}

}  // namespace qorui
