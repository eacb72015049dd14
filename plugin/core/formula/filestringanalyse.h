// A formula analyser with fourteen functions about one file that its user
// sets: filename(), filepath(), pathname(), filetitle(), fileext(),
// filetime(), fileyear(), filemonth(), fileday(), filehour(), fileminute(),
// filesecond(), fileweek(), filesize(), all without arguments (a built-in
// function of the same name is shadowed). The times are the file's last
// write time in local time.
#pragma once

#include "formula/basestringanalyse.h"

class CQORFileStringAnalyse : public CQORBaseStringAnalyse {
 public:
  CQORFileStringAnalyse();
  ~CQORFileStringAnalyse() override;

  void SetFileName(const CString& path) { m_strFileName = path; }

 protected:
  int GetExtendFunValue(CQOROperateVar& node) override;

  CString GetFileName() const;
  CString GetFilePath() const;
  CString GetPathName() const;
  // The file name without the part from its first "." on.
  CString GetFileTitle() const;
  // The part of the file name after its first "." (the whole name without).
  CString GetFileExt() const;
  // "%Y-%m-%d %H:%M:%S"; empty when the file is not found.
  CString GetFileTime() const;
  // 0 when the file is not found; the clock fields -1 when the time cannot
  // be converted, the date fields 0.
  int GetFileYear() const;
  int GetFileMonth() const;
  int GetFileDay() const;
  int GetFileHour() const;
  int GetFileMinute() const;
  int GetFileSecond() const;
  int GetFileWeek() const;
  // In kibibytes, rounded up; -1 when the file cannot be opened.
  int GetFilesize() const;

 private:
  // The local time of the last write; 0 not found, -1 not convertible, 1 ok.
  int LastWrite(struct tm& local) const;
  int TimeField(int (*field)(const struct tm&), int unconvertible) const;

  CString m_strFileName;
};
