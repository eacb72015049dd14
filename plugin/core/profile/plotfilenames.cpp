#include "profile/plotfilenames.h"

#include <unistd.h>

#include <string>
#include <string_view>

#include "afx/filename.h"

CString PlotFileNameSafe(const CString& text) {
  static constexpr std::wstring_view kRefused = L"\\/:*?\"<>|";
  CString safe;
  for (wchar_t c : text) {
    const bool refused = c < 0x20 || c == 0x7F || kRefused.find(c) != std::wstring_view::npos;
    safe += refused ? L'_' : c;
  }
  return safe;
}

CString FormatPlotTime(const std::tm& time) {
  CString text;
  text.Format(L"%d-%d-%d-%d-%d", time.tm_mon + 1, time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
  return text;
}

CString FormatPlotTimeStamp(const std::tm& time) { return L"(" + FormatPlotTime(time) + L")"; }

int PlotExtensionAt(const CString& name) {
  const int slash = afx::LastPathSeparator(name);
  const int dot = name.ReverseFind(L'.');
  return dot > slash ? dot : name.GetLength();
}

CString StampedPlotFileName(const CString& name, const std::tm& time) {
  const int at = PlotExtensionAt(name);
  const CString stem = name.Left(at) + FormatPlotTimeStamp(time);
  const CString extension = name.Mid(at);
  CString candidate = stem + extension;
  for (int n = 2; afx::Exists(candidate); ++n) {
    CString counter;
    counter.Format(L"-%d", n);
    candidate = stem + counter + extension;
  }
  return candidate;
}

CString FitPlotFileName(const CString& path) {
  const int slash = afx::LastPathSeparator(path);
  const CString folder = path.Left(slash + 1);
  const std::wstring leaf = path.Mid(slash + 1).ToStdWstring();
  const std::string folderBytes = afx::FileNameToBytes(folder);
  const long limit = pathconf(folderBytes.empty() ? "." : folderBytes.c_str(), _PC_NAME_MAX);
  const size_t most = limit > 0 ? static_cast<size_t>(limit) : 255;
  auto bytes = [](const std::wstring& text) { return afx::FileNameToBytes(text).size(); };
  if (bytes(leaf) <= most) return path;
  size_t at = leaf.rfind(L'.');
  // A "extension" as long as a name is part of the name.
  if (at == std::wstring::npos || leaf.size() - at > 16) at = leaf.size();
  const std::wstring extension = leaf.substr(at);
  for (int n = 1;; ++n) {
    const std::wstring tail = L"~" + std::to_wstring(n) + extension;
    std::wstring start = leaf.substr(0, at);
    while (!start.empty() && bytes(start) + bytes(tail) > most) start.pop_back();
    const CString candidate = folder + CString(start + tail);
    if (!afx::Exists(candidate)) return candidate;
  }
}

std::tm PlotLocalTime() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  return t;
}
