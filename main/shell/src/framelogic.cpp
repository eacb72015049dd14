/*
 * Holds decisions and texts for a main window, kept apart from the window itself: values come in
 * as arguments and a flag, a list or a finished string goes back. The free functions keep no state
 * between calls. Only CRecentLists remembers something, a bounded list of paths with the newest at
 * the end.
 */
#include "mainshell/framelogic.h"

#include <algorithm>

#include "maincore/comcmdbase.h"
#include "mainshell/producttexts.h"

namespace {

// "5.50", in the C locale whatever the GUI's locale is.
CString Version() { return QORFormatFixed(kProgramVersion, 2); }

}  // namespace

// With total set, seconds is a duration and now is ignored; otherwise only now counts. Hours do
// not wrap at a day: 90061 seconds show as 25:01:01.
CString FormatClockText(long long seconds, BOOL total, const std::tm& now) {
  CString text;
  if (total) {
    auto two = [](long long v) {
      CString s;
      s.Format(v >= 10 ? L"%lld" : L"0%lld", v);
      return s;
    };
    text = L"启动时间：" + two(seconds / 3600) + L":" + two(seconds % 3600 / 60) + L":" + two(seconds % 60);
  } else {
    char buffer[32] = "";
    std::strftime(buffer, sizeof buffer, "%H:%M:%S", &now);
    text = L"当前时间：" + CString(buffer);
  }
  return text;
}

BOOL NeedsQuitQuestion(int askQuit, int rowCount, BOOL allRowsHaveResult) {
  switch (askQuit) {
    case 1: return rowCount > 0;
    // An empty table counts as having all results, so this mode then asks nothing.
    case 2: return !allRowsHaveResult;
    case 3: return TRUE;
    default: return FALSE;
  }
}

// The relative argument matters only when absolutePath is 2.
BOOL RelativePathsByOptions(int absolutePath, int relative) {
  switch (absolutePath) {
    case 0: return TRUE;
    case 2: return relative != 0;
    default: return FALSE;
  }
}

void CRecentLists::Add(const CString& path) {
  // An equal path is removed first, so adding it again moves it to the newest place instead of
  // listing it twice.
  m_entries.erase(std::remove(m_entries.begin(), m_entries.end(), path), m_entries.end());
  m_entries.push_back(path);
  // Drops the oldest entries from the front until 16 remain.
  if (m_entries.size() > 16) m_entries.erase(m_entries.begin(), m_entries.end() - 16);
}

std::vector<CString> CRecentLists::Newest(int count) const {
  std::vector<CString> newest;
  for (auto it = m_entries.rbegin(); it != m_entries.rend() && static_cast<int>(newest.size()) < count; ++it)
    newest.push_back(*it);
  return newest;
}

std::vector<CString> DroppedListFiles(const std::vector<CString>& names) {
  std::vector<CString> lists;
  for (const CString& name : names) {
    CString tail = name.Right(4);
    tail.MakeUpper();
    // Six characters means at least two before the ending: "/a.kwp" passes, "a.kwp" does not.
    if (name.GetLength() >= 6 && tail == L".KWP") lists.push_back(name);
  }
  return lists;
}

// Leaves path untouched when it returns FALSE. Only an absolute path after the marker is accepted.
BOOL ExtractReportPath(const CString& lineIn, CString& path) {
  CString line = lineIn;
  line.Trim();
  const int at = line.Find(L"文件：");
  if (line.GetLength() <= 4 || at < 0) return FALSE;
  // Skips the three characters of the marker.
  CString rest = line.Mid(at + 3);
  rest.Trim();
  if (rest.GetLength() < 2 || rest.GetAt(0) != L'/') return FALSE;
  path = rest;
  return TRUE;
}

// Leaves out 2003: index 0 is 2002, 1 is 2004 and 22 is 2025.
int ReleaseYear(int index) { return index == 0 ? 2002 : 2003 + index; }

// An index outside 0 to 22 gives an empty name.
CString ReleaseName(int index) {
  CString name;
  if (index >= 0 && index <= 22) name.Format(L"%d", ReleaseYear(index));
  return name;
}

std::vector<CString> WelcomeLines(int aliveIndex, BOOL compatOfAcad) {
  std::vector<CString> lines{product::kContactLine};
  CString welcome;
  if (aliveIndex >= 0 && aliveIndex <= 22) {
    welcome.Format(L"欢迎使用%s%s（%s平台版），支持%s%d～%d（当前启动：%s%d）......", product::kName, Version(),
                   L"AutoCAD", L"AutoCAD", 2000, 2025, L"AutoCAD", ReleaseYear(aliveIndex));
  } else {
    welcome.Format(L"欢迎使用%s%s（%s平台版），支持%s%d～%d（当前启动：未知）......", product::kName, Version(),
                   L"AutoCAD", L"AutoCAD", 2000, 2025);
  }
  lines.push_back(welcome);
  if (compatOfAcad) lines.push_back(product::kCompatLine);
  return lines;
}

CString FrameTitle(const CString& listFile) {
  CString title;
  if (listFile.IsEmpty()) {
    title.Format(L"QOR批量处理系统%s - [未命名]", Version());
  } else {
    title.Format(L"QOR批量处理系统%s - [%s]", Version(), listFile);
  }
  return title;
}
