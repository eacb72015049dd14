// The main program's modal user interface as the non-window code sees it:
// message boxes and the output-pane report channel. The GUI installs window
// implementations at start; without them every batch run still works
// headless (message boxes answer their default button, reports go nowhere),
// and tests install scripted ones that answer and record.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "afx/cstring.h"

// Message-box styles and answers, with the Windows values.
#ifndef MB_OK
#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_ICONHAND 0x00000010u
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONINFORMATION 0x00000040u
#define MB_DEFBUTTON1 0x00000000u
#define MB_DEFBUTTON2 0x00000100u
#define MB_DEFBUTTON3 0x00000200u
#define MB_TYPEMASK 0x0000000Fu
#define MB_ICONMASK 0x000000F0u
#define MB_DEFMASK 0x00000F00u
#endif
#ifndef IDOK
#define IDOK 1
#define IDCANCEL 2
#define IDYES 6
#define IDNO 7
#endif

namespace qorui {

// Shows one message box and answers the button pressed (IDOK, IDYES …).
class IMessageBoxUi {
 public:
  virtual ~IMessageBoxUi() = default;
  virtual int ShowMessageBox(const CString& text, const CString& caption, UINT type) = 0;
};

// Installs the message-box implementation (null: the headless default);
// answers the one installed before.
IMessageBoxUi* SetMessageBoxUi(IMessageBoxUi* ui);

// A message box through the installed implementation. The headless default
// prints caption and text to standard error and answers the default button.
int MessageBox(const CString& text, const CString& caption, UINT type);

// The button a message box of this type answers when nobody presses one.
int DefaultButton(UINT type);

// Scripted answers for tests and headless runs: each box takes the next
// queued answer, or its default button when the queue is empty; every box
// is recorded.
class CScriptedMessageBoxUi : public IMessageBoxUi {
 public:
  struct Shown {
    CString text;
    CString caption;
    UINT type = 0;
    int answer = 0;
  };
  int ShowMessageBox(const CString& text, const CString& caption, UINT type) override;
  void QueueAnswer(int answer) { m_answers.push_back(answer); }
  const std::vector<Shown>& Boxes() const { return m_shown; }
  void Clear() {
    m_shown.clear();
    m_answers.clear();
  }
  // "text / caption" of the only box shown since the last Clear, "" for
  // none, "several" for more; then Clear. For tests' tables of messages.
  std::string TakeOnlyBox() {
    std::string text;
    if (m_shown.size() == 1) text = m_shown[0].text.utf8_string() + " / " + m_shown[0].caption.utf8_string();
    else if (!m_shown.empty()) text = "several";
    Clear();
    return text;
  }

 private:
  std::deque<int> m_answers;
  std::vector<Shown> m_shown;
};

// The open and save file dialogs: answers TRUE with the chosen path, FALSE
// when the user cancels. filter is in the MFC form ("文本(*.txt)|*.txt||"),
// flags the OPENFILENAME options (OFN_FILEMUSTEXIST …).
class IFileDialogUi {
 public:
  virtual ~IFileDialogUi() = default;
  virtual BOOL ChooseFile(BOOL open, const CString& defaultExt, const CString& fileName, DWORD flags,
                          const CString& filter, const CString& title, CString& path) = 0;
  // An open dialog with multiple selection: every chosen path, in the
  // dialog's order. The default takes the one file ChooseFile gives.
  virtual BOOL ChooseFiles(const CString& defaultExt, DWORD flags, const CString& filter, const CString& title,
                           std::vector<CString>& paths);
  // The folder chooser; the default cancels.
  virtual BOOL ChooseFolder(const CString& title, CString& folder);
};

// Installs the file-dialog implementation (null: the headless default,
// which cancels); answers the one installed before.
IFileDialogUi* SetFileDialogUi(IFileDialogUi* ui);
BOOL ChooseFile(BOOL open, const CString& defaultExt, const CString& fileName, DWORD flags,
                const CString& filter, const CString& title, CString& path);
BOOL ChooseFiles(const CString& defaultExt, DWORD flags, const CString& filter, const CString& title,
                 std::vector<CString>& paths);
BOOL ChooseFolder(const CString& title, CString& folder);

// Scripted file dialogs: each takes the next queued path (an empty one
// cancels), or cancels when the queue is empty; every request is recorded.
// A multiple selection takes the next queued entry's lines ("\n"), the
// folder chooser the next queued path (its request has no filter).
class CScriptedFileDialogUi : public IFileDialogUi {
 public:
  struct Request {
    BOOL open = FALSE;
    CString defaultExt;
    DWORD flags = 0;
    CString filter;
    CString title;
  };
  BOOL ChooseFile(BOOL open, const CString& defaultExt, const CString& fileName, DWORD flags,
                  const CString& filter, const CString& title, CString& path) override;
  BOOL ChooseFiles(const CString& defaultExt, DWORD flags, const CString& filter, const CString& title,
                   std::vector<CString>& paths) override;
  BOOL ChooseFolder(const CString& title, CString& folder) override;
  void QueuePath(const CString& path) { m_paths.push_back(path); }
  const std::vector<Request>& Requests() const { return m_requests; }

 private:
  std::deque<CString> m_paths;
  std::vector<Request> m_requests;
};

class CScopedFileDialogUi {
 public:
  explicit CScopedFileDialogUi(IFileDialogUi* ui) : m_previous(SetFileDialogUi(ui)) {}
  ~CScopedFileDialogUi() { SetFileDialogUi(m_previous); }
  CScopedFileDialogUi(const CScopedFileDialogUi&) = delete;
  CScopedFileDialogUi& operator=(const CScopedFileDialogUi&) = delete;

 private:
  IFileDialogUi* m_previous;
};

// The balloon that tells which release of the drawing editor is loading
// while it starts: a rich tip near the middle of the screen (the GUI);
// nothing headless.
class ILoadingBalloonUi {
 public:
  virtual ~ILoadingBalloonUi() = default;
  virtual void Create(const CString& markup) = 0;
  virtual void Show() = 0;
  virtual void Destroy() = 0;
};
ILoadingBalloonUi* SetLoadingBalloonUi(ILoadingBalloonUi* ui);
ILoadingBalloonUi* GetLoadingBalloonUi();

// The display settings the application object caches (the list view and
// the status bar read them), refreshed when the options sheet is confirmed.
struct CDisplaySettings {
  BOOL m_bStatusTimeTotal = TRUE;
  BOOL m_bListStagger = TRUE;
  BOOL m_bListTip = TRUE;
  COLORREF m_crListNormBk = 0xFFFFFF;
  COLORREF m_crListNormTx = 0x000000;
  COLORREF m_crListOddBk = 0xFFFFFF;
  COLORREF m_crListOddTx = 0x000000;
  COLORREF m_crListEvenBk = 0xFFFFFF;
  COLORREF m_crListEvenTx = 0x000000;
  bool operator==(const CDisplaySettings&) const = default;
};

// The running window's side of the options sheet: after OK has written the
// values, the cached copies are refreshed and the panes, status bar and list
// take the new settings at once. The main frame implements it.
class IDisplaySettingsUi {
 public:
  virtual ~IDisplaySettingsUi() = default;
  virtual void RefreshDisplaySettings(const CDisplaySettings& settings) = 0;
  virtual void ApplyDisplaySettings(BOOL bStatusPanes) = 0;
};

// Installs the running window's display side (null: none, as headless);
// answers the one installed before.
IDisplaySettingsUi* SetDisplaySettingsUi(IDisplaySettingsUi* ui);
IDisplaySettingsUi* GetDisplaySettingsUi();

// Output-pane report codes: the wParam of WM_OUTPUT_REPORT (WM_USER+205).
enum OutputReportCode : int {
  kReportClear = 0,      // the pane is cleared
  kReportEmptyLine = 1,  // an empty line
  kReportText = 2,       // the text unchanged
  kReportSeparator = 3,  // a separator line of 95 "-"
  kReportFile = 4,       // "执行文件：%s"
  kReportResult = 5,     // "执行结果：%s"
  kReportSummary = 6,    // "执行报告：%s"
  kReportExtra = 8,      // "%s"
};
inline constexpr UINT WM_OUTPUT_REPORT = 0x0400 + 205;

// Receives every report line synchronously, in order (the main frame's
// output pane in the GUI).
class IOutputReportSink {
 public:
  virtual ~IOutputReportSink() = default;
  virtual void OnOutputReport(int code, const CString& text) = 0;
};

// Installs the report receiver (null: reports go nowhere); answers the one
// installed before.
IOutputReportSink* SetOutputReportSink(IOutputReportSink* sink);

// Sends one report line; returns when the receiver has taken it.
void SendOutputReport(int code, const CString& text);

// The line the output pane shows for a report (code 0 gives an empty text).
CString FormatOutputReportLine(int code, const CString& text);

// Keeps every report, for tests and for printing a headless run's report.
class CRecordedOutputReport : public IOutputReportSink {
 public:
  struct Report {
    int code = 0;
    CString text;
  };
  void OnOutputReport(int code, const CString& text) override { m_reports.push_back({code, text}); }
  const std::vector<Report>& Reports() const { return m_reports; }
  std::vector<int> Codes() const;
  // The pane's text: every line as FormatOutputReportLine gives it, a clear
  // dropping what came before.
  CString PaneText() const;
  void Clear() { m_reports.clear(); }

 private:
  std::vector<Report> m_reports;
};

// Installs a sink for the life of a scope and puts the previous one back.
class CScopedOutputReportSink {
 public:
  explicit CScopedOutputReportSink(IOutputReportSink* sink) : m_previous(SetOutputReportSink(sink)) {}
  ~CScopedOutputReportSink() { SetOutputReportSink(m_previous); }
  CScopedOutputReportSink(const CScopedOutputReportSink&) = delete;
  CScopedOutputReportSink& operator=(const CScopedOutputReportSink&) = delete;

 private:
  IOutputReportSink* m_previous;
};

class CScopedMessageBoxUi {
 public:
  explicit CScopedMessageBoxUi(IMessageBoxUi* ui) : m_previous(SetMessageBoxUi(ui)) {}
  ~CScopedMessageBoxUi() { SetMessageBoxUi(m_previous); }
  CScopedMessageBoxUi(const CScopedMessageBoxUi&) = delete;
  CScopedMessageBoxUi& operator=(const CScopedMessageBoxUi&) = delete;

 private:
  IMessageBoxUi* m_previous;
};

}  // namespace qorui
