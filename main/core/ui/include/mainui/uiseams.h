// The main program's modal user interface as the non-window code sees it:
// message boxes and the output-pane report channel. The GUI installs window
// implementations at start; without them every batch run still works
// headless (message boxes answer their default button, reports go nowhere),
// and tests install scripted ones that answer and record.
#pragma once

#include <deque>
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

 private:
  std::deque<int> m_answers;
  std::vector<Shown> m_shown;
};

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
