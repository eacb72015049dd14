// What the main frame and its output pane decide without windows: the
// clock text, the close question, the recent lists, dropped list files,
// the path in a report line, the welcome text and the release names.
#pragma once

#include <ctime>
#include <vector>

#include "afx/cstring.h"

// The clock pane: with total, "启动时间：h:mm:ss" of the seconds since start
// (hours not limited to two digits); otherwise the local time now as
// "当前时间：%H:%M:%S".
CString FormatClockText(long long seconds, BOOL total, const std::tm& now);

// Whether closing asks "确实需要退出…" by the option AskQuit: 1 when the list
// has files, 2 when a row has no result yet, 3 always, otherwise never.
BOOL NeedsQuitQuestion(int askQuit, int rowCount, BOOL allRowsHaveResult);

// Whether written list files use paths relative to their folder, by the
// options AbsolutePath (0 relative, 1 absolute, 2 by Relative; any other
// value absolute) and Relative.
BOOL RelativePathsByOptions(int absolutePath, int relative);

// The recently used list files, oldest first, at most 16; the same path
// (exactly) is kept once, as the newest.
class CRecentLists {
 public:
  void Add(const CString& path);
  // The newest entries, newest first, at most count.
  std::vector<CString> Newest(int count) const;
  const std::vector<CString>& Entries() const { return m_entries; }

 private:
  std::vector<CString> m_entries;
};

// The dropped names that are list files: at least 6 characters, ending in
// ".kwp" in any letter case.
std::vector<CString> DroppedListFiles(const std::vector<CString>& names);

// The file path of a report line ("执行文件：/图纸/A.dwg" gives
// "/图纸/A.dwg"): the text after the first "文件：", trimmed, when it is an
// absolute path. FALSE otherwise.
BOOL ExtractReportPath(const CString& line, CString& path);

// The year of a release index (0 → 2002, i → 2003 + i), and the name the
// status bar shows for it ("2002", "2004", … "2025").
int ReleaseYear(int index);
CString ReleaseName(int index);

// The welcome lines of the output pane (without the separator): the
// contact line, the welcome with the release in use (index -1: unknown),
// and the compatibility note when the plug-in is left to the user.
std::vector<CString> WelcomeLines(int aliveIndex, BOOL compatOfAcad);

// "QOR批量处理系统5.50 - [未命名]" or with the list file's path.
CString FrameTitle(const CString& listFile);
