/*
 * Answers formula functions about the one path in m_strFileName. GetExtendFunValue is the entry:
 * it asks the base class first, then looks the name up in a table of member pointers and stores
 * the getter's text or integer in the node. The date and clock getters share TimeField and
 * LastWrite, which tell a missing file from a time that cannot be converted. File data is not
 * cached, so two calls in one formula can see different states of the file.
 */
#include "formula/filestringanalyse.h"

#include <climits>
#include <ctime>

#include "formula/fileinfo.h"

CQORFileStringAnalyse::CQORFileStringAnalyse() : m_strFileName(L"c:\\qq.txt") {}

CQORFileStringAnalyse::~CQORFileStringAnalyse() = default;

CString CQORFileStringAnalyse::GetFileName() const { return qorformula::PathFileName(m_strFileName); }
CString CQORFileStringAnalyse::GetFilePath() const { return qorformula::PathFolder(m_strFileName); }
CString CQORFileStringAnalyse::GetPathName() const { return m_strFileName; }

CString CQORFileStringAnalyse::GetFileTitle() const {
  const CString name = GetFileName();
  // The first dot splits the name, not the last: "a.b.c" has the title "a" and the extension
  // "b.c". For ".cfg" the title is empty.
  const size_t dot = name.find(L'.');
  return dot == wxString::npos ? name : CString(name.substr(0, dot));
}

CString CQORFileStringAnalyse::GetFileExt() const {
  const CString name = GetFileName();
  const size_t dot = name.find(L'.');
  return dot == wxString::npos ? name : CString(name.substr(dot + 1));
}

int CQORFileStringAnalyse::LastWrite(struct tm& local) const {
  qorformula::FileTimes times;
  if (!qorformula::ReadFileTimes(m_strFileName, times)) return 0;
  const std::time_t t = static_cast<std::time_t>(times.modified);
  // localtime_r fills the caller's struct and gives null when the year does not fit an int.
  return localtime_r(&t, &local) ? 1 : -1;
}

CString CQORFileStringAnalyse::GetFileTime() const {
  struct tm local {};
  if (LastWrite(local) != 1) return CString();
  wchar_t buffer[64];
  // wcsftime answers 0 when the text does not fit, which makes the result empty; a four-digit year
  // needs 19 characters.
  const size_t n = std::wcsftime(buffer, 64, L"%Y-%m-%d %H:%M:%S", &local);
  return CString(buffer, static_cast<int>(n));
}

// field is a plain function pointer, so the lambdas passed in must not capture anything. A missing
// file gives 0 whatever `unconvertible` is, so an hour of 0 means either midnight or no file.
int CQORFileStringAnalyse::TimeField(int (*field)(const struct tm&), int unconvertible) const {
  struct tm local {};
  const int state = LastWrite(local);
  if (state == 0) return 0;
  return state < 0 ? unconvertible : field(local);
}

int CQORFileStringAnalyse::GetFileYear() const {
  // tm_year counts from 1900, so 2024 is stored as 124; tm_mon below counts from 0.
  return TimeField([](const struct tm& t) { return t.tm_year + 1900; }, 0);
}
int CQORFileStringAnalyse::GetFileMonth() const {
  return TimeField([](const struct tm& t) { return t.tm_mon + 1; }, 0);
}
int CQORFileStringAnalyse::GetFileDay() const {
  return TimeField([](const struct tm& t) { return t.tm_mday; }, 0);
}
int CQORFileStringAnalyse::GetFileHour() const {
  return TimeField([](const struct tm& t) { return t.tm_hour; }, -1);
}
int CQORFileStringAnalyse::GetFileMinute() const {
  return TimeField([](const struct tm& t) { return t.tm_min; }, -1);
}
int CQORFileStringAnalyse::GetFileSecond() const {
  return TimeField([](const struct tm& t) { return t.tm_sec; }, -1);
}
int CQORFileStringAnalyse::GetFileWeek() const {
  // Sunday is 1 and Saturday 7: a Thursday has tm_wday 4 and gives 5.
  return TimeField([](const struct tm& t) { return t.tm_wday + 1; }, 0);
}

int CQORFileStringAnalyse::GetFilesize() const {
  const long long bytes = qorformula::FileSizeBytes(m_strFileName);
  if (bytes < 0) return -1;
  // Adding 1023 rounds up without a special case for 0: 1024 gives 2047 / 1024 = 1, 1025 gives
  // 2048 / 1024 = 2, 0 stays 0.
  const long long kib = (bytes + 1023) / 1024;
  // Sizes from 2 TiB on do not fit an int in KiB and are capped.
  return kib > INT_MAX ? INT_MAX : static_cast<int>(kib);
}

int CQORFileStringAnalyse::GetExtendFunValue(CQOROperateVar& node) {
  const int code = CQORBaseStringAnalyse::GetExtendFunValue(node);
  // Any other code, success or error, is the base class's final answer.
  if (code != AEC_NOFUNCTION) return code;

  using TextGetter = CString (CQORFileStringAnalyse::*)() const;
  using IntGetter = int (CQORFileStringAnalyse::*)() const;
  // Each row sets exactly one of the two pointers. The loop below calls `integer` without a test
  // when `text` is null, so a row with neither would crash.
  static const struct {
    const wchar_t* name;
    TextGetter text;
    IntGetter integer;
  } kFunctions[] = {
      {L"filename", &CQORFileStringAnalyse::GetFileName, nullptr},
      {L"filepath", &CQORFileStringAnalyse::GetFilePath, nullptr},
      {L"pathname", &CQORFileStringAnalyse::GetPathName, nullptr},
      {L"filetitle", &CQORFileStringAnalyse::GetFileTitle, nullptr},
      {L"fileext", &CQORFileStringAnalyse::GetFileExt, nullptr},
      {L"filetime", &CQORFileStringAnalyse::GetFileTime, nullptr},
      {L"fileyear", nullptr, &CQORFileStringAnalyse::GetFileYear},
      {L"filemonth", nullptr, &CQORFileStringAnalyse::GetFileMonth},
      {L"fileday", nullptr, &CQORFileStringAnalyse::GetFileDay},
      {L"filehour", nullptr, &CQORFileStringAnalyse::GetFileHour},
      {L"fileminute", nullptr, &CQORFileStringAnalyse::GetFileMinute},
      {L"filesecond", nullptr, &CQORFileStringAnalyse::GetFileSecond},
      {L"fileweek", nullptr, &CQORFileStringAnalyse::GetFileWeek},
      {L"filesize", nullptr, &CQORFileStringAnalyse::GetFilesize},
  };
  for (const auto& f : kFunctions) {
    if (node.m_strOperate != f.name) continue;
    // The count is tested before the getter runs, so a wrong call does not touch the file.
    if (!CheckParamSize(node, 0)) return AEC_PARAMCOUNT;
    if (f.text)
      return StoreTextResult(node, (this->*f.text)());
    node.SetIntValue((this->*f.integer)());
    return AEC_SUCCESS;
  }
  return AEC_NOFUNCTION;
}
