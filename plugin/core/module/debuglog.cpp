#include "debuglog.h"

#include <wx/utils.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "afx/encoding.h"
#include "afx/filename.h"
#include "afx/folders.h"
#include "arx/db/db.h"
#include "kwtcmdbase.h"
#include "profile/commandprofile.h"
#include "settings/commandcontrol.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using LogFile = std::unique_ptr<std::FILE, FileCloser>;

// The open log (null when closed) and the CmdDebug value the last
// OpenDebugLog read. Closed with the module at the latest.
LogFile g_log;
int g_debugFlag = 0;

bool HasDesktop() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

bool OpenWithDesktop(const CString& path) {
  if (!HasDesktop()) return false;
  return wxLaunchDefaultApplication(path);
}

kvt::DebugLogViewer g_viewer = nullptr;

struct LocalTime {
  int year = -1, month = -1, day = -1, hour = -1, minute = -1, second = -1;
};

LocalTime Now() {
  LocalTime t;
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  if (now != static_cast<std::time_t>(-1) && localtime_r(&now, &tm) != nullptr) {
    t = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
  }
  return t;
}

void WriteLine(const LocalTime& t, const wxString& text, int indent) {
  if (!g_log) return;
  wxString line(L'\t', static_cast<size_t>(indent > 0 ? indent : 0));
  line += wxString::Format(L"%d:%d:%d  ", t.hour, t.minute, t.second);
  line += text;
  std::string bytes = afx::GbkEncodeLossy(line);
  bytes += "\r\n";
  std::fwrite(bytes.data(), 1, bytes.size(), g_log.get());
  std::fflush(g_log.get());
}

}  // namespace

CString GetDebugLogPath() {
  const CString folder = afx::GetTempFolder();
  return folder.IsEmpty() ? CString() : folder + L"KVTDebug.txt";
}

bool IsDebugLogOpen() { return static_cast<bool>(g_log); }

int OpenDebugLog(int newFile, const CString& commandName) {
  g_debugFlag = CCommandControl().GetCmdDebug();
  if (g_debugFlag == 0) return 1;
  g_log.reset();
  const CString path = GetDebugLogPath();
  if (path.IsEmpty()) return 0;
  LogFile file(std::fopen(afx::FileNameToBytes(path).c_str(), newFile ? "wb" : "ab"));
  if (!file) return 0;
  g_log = std::move(file);
  const LocalTime t = Now();
  WriteLine(t, wxString::Format(L"**调试时间：%d年%d月%d日 %d:%d:%d", t.year, t.month, t.day, t.hour, t.minute, t.second),
            0);
  WriteLine(t, wxString::Format(L"**文件名称：%s", CKWTCmdBase::CurrentDrawingName()), 0);
  const AcDbHostApplicationServices* host = acdbHostApplicationServices();
  WriteLine(t, wxString::Format(L"**图形平台：%s，%s", host->product(), host->companyName()), 0);
  WriteLine(t, wxString::Format(L"**批量处理：%s（%s）", QORFormatFixed(5.5, 2), L"0225"), 0);
  WriteLine(t, wxString::Format(L"**命令名称：%s", commandName), 0);
  WriteLine(t, wxString(), 0);
  WriteLine(t, L"**以下是清单：", 0);
  WriteLine(t, wxString(), 0);
  return 1;
}

int WriteDebugLog(const CString& text, int indent) {
  if (g_log) WriteLine(Now(), text, indent);
  return 1;
}

int CloseDebugLog(int show) {
  if (!g_log) return 1;
  g_log.reset();
  if (show) ShowDebugLog();
  return 1;
}

int ShowDebugLog() {
  const CString path = GetDebugLogPath();
  if (g_debugFlag != 0 && !path.IsEmpty()) (g_viewer != nullptr ? g_viewer : &OpenWithDesktop)(path);
  return 1;
}

namespace kvt {
DebugLogViewer SetDebugLogViewer(DebugLogViewer viewer) {
  DebugLogViewer previous = g_viewer;
  g_viewer = viewer;
  return previous;
}
}  // namespace kvt
