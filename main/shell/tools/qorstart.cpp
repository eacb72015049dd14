// qorstart [drawing …]: starts the drawing editor as the main program does,
// until its main window exists: the newest installed release that the
// installation scan finds, started through its ProgID (or the running one
// attached), made visible, the plug-in loaded through automation; then the
// drawings opened in it. It waits until the editor ends; Ctrl+C tells the
// editor to quit.
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "afx/cmdline.h"
#include "afx/filename.h"
#include "afx/process.h"
#include "afx/terminal.h"
#include "maincore/autocadcombase.h"
#include "maincore/autocadinfo.h"
#include "mainshell/autocadconnection.h"
#include "mainui/uiseams.h"
#include "registry/winreg.h"

namespace {

constexpr const char* kUsage =
    "usage: qorstart [drawing ...]\n"
    "Starts the drawing editor as the main program does (the newest installed release the\n"
    "installation scan finds, made visible, the plug-in loaded through automation), opens\n"
    "the drawings in it and waits until the editor ends. Ctrl+C tells the editor to quit.\n";

std::atomic<bool> g_stop{false};

void Stop(int) { g_stop = true; }

// The main program's report lines, on standard error.
class ErrorStreamReports final : public qorui::IOutputReportSink {
 public:
  void OnOutputReport(int code, const CString& text) override {
    std::fputs(qorui::FormatOutputReportLine(code, text).ToUtf8String().c_str(), stderr);
  }
};

// The newest release the installation scan finds, or -1.
int NewestInstalledRelease() {
  const CGetAutoCADVerInfo scan;
  for (int index = 22; index >= 0; --index) {
    const CString key = CGetAutoCADVerInfo::GetReleaseKey(index);
    if (!key.IsEmpty() && scan.IsInstalled(key)) return index;
  }
  return -1;
}

bool OpenDrawing(COleDispatchDriver& app, const std::wstring& path) {
  try {
    LPDISPATCH docs = nullptr;
    app.InvokeHelper(acad::kAppDocuments, DISPATCH_PROPERTYGET, VT_DISPATCH, &docs, VTS_NONE);
    COleDispatchDriver documents(docs);
    LPDISPATCH doc = nullptr;
    documents.InvokeHelper(acad::kDocsOpen, DISPATCH_METHOD, VT_DISPATCH, &doc, VTS_BSTR VTS_VARIANT, path.c_str(),
                           COleVariant(0L));
    COleDispatchDriver document(doc);
    return doc != nullptr;
  } catch (const std::exception& error) {
    afx::PrintLine(stderr, L"qorstart: cannot open " + path + L": " + DescribeAutomationError(error).ToStdWstring());
    return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  afx::IgnoreFileSizeLimitSignal();
  if (afx::AsksForHelp(argc, argv)) return afx::ShowUsage(kUsage);
  // Drawing names are taken as the bytes they are, UTF-8 or not.
  std::vector<std::wstring> drawings;
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '-' && argv[i][1] != 0) return afx::UsageError("qorstart", std::string("unknown option ") + argv[i], kUsage);
    drawings.push_back(afx::FileNameToText(argv[i]));
  }
  // Ctrl+C from the start: one that comes while the editor starts ends it
  // as soon as it is up, rather than leaving it behind without its client.
  signal(SIGINT, Stop);
  signal(SIGTERM, Stop);
  // The main program is a 32-bit program under WOW64.
  SetProcessBitness(ProcessBitness::Wow64Process32);
  ErrorStreamReports reports;
  qorui::CScopedOutputReportSink sink(&reports);

  CPlatformChoice choice;
  choice.m_nPlatformMode = 0;
  choice.m_nAutoCADIndex = NewestInstalledRelease();
  if (choice.m_nAutoCADIndex < 0) {
    std::fprintf(stderr, "qorstart: no drawing editor is installed (run: draweditor --register)\n");
    return 1;
  }
  if (!CheckPlugInFile(choice.m_nAutoCADIndex, choice.m_strPlugInPath)) return 1;

  CAutoCADConnection connection(choice);
  connection.Open();
  if (!connection.m_bAttached) {
    std::fprintf(stderr, "qorstart: %s did not start\n",
                 CGetAutoCADVerInfo::GetProductName(choice.m_nAutoCADIndex).ToUtf8String().c_str());
    connection.Close(FALSE);
    return 1;
  }
  int failed = 0;
  for (const std::wstring& drawing : drawings) failed += OpenDrawing(connection.m_AutoCADApp, drawing) ? 0 : 1;

  // The editor runs until the user closes its window (or Ctrl+C here). Its
  // entry in the running object table says so without a call, which a
  // command waiting for the user would turn away.
  CLSID clsid{};
  CLSIDFromProgID(CGetAutoCADVerInfo::GetProgID(choice.m_nAutoCADIndex).wc_str(), &clsid);
  while (!g_stop && com::IsClassRunning(clsid)) std::this_thread::sleep_for(std::chrono::milliseconds(250));
  connection.Close(g_stop ? TRUE : FALSE);
  return failed == 0 ? 0 : 1;
}
