// The version-information file the updater downloads: the released versions
// of one product with their change notes, in GBK text lines. CKWTFileBase
// reads line-oriented data files with comment lines and a "VER" header;
// CKWTFileVersion knows this file's sections.
#pragma once

#include <string>

#include "afx/cstring.h"

class CKWTFileBase {
 public:
  CKWTFileBase();
  virtual ~CKWTFileBase();
  CKWTFileBase(const CKWTFileBase&) = delete;
  CKWTFileBase& operator=(const CKWTFileBase&) = delete;

  void SetFileName(const CString& path) { m_strFileName = path; }
  // Reading: the whole file is taken in and the line counter reset.
  // Writing: the file is created (empty).
  BOOL Open(BOOL forReading = TRUE);
  void Close();

  // The next data line, trimmed, past empty and comment lines. FALSE at the
  // end of the file, and also when a line does not decode as GBK (the error
  // box names the line, HasFailed() tells the two apart).
  BOOL ReadNextLine(CString& line);
  BOOL HasFailed() const { return m_bFailed; }

  // An optional minus sign, then digits with at most one decimal point; an
  // empty text passes.
  static BOOL IsNumeric(const CString& text);

  BOOL ReadFileHeader();
  void ShowFileError(const CString& description, const CString& offending);

  double GetFileVersion() const { return m_dFileVersion; }
  long GetLineNumber() const { return m_nLine; }
  BOOL IsEndOfFile() const { return m_bEndOfFile; }

  CString m_strErrorCaption = L"文件操作时出现错误";

 protected:
  CString m_strCommentPrefix = L"//";
  double m_dFileVersion = 0.0;
  CString m_strFileName;

 private:
  std::string m_body;
  size_t m_nPosition = 0;
  bool m_bOpen = false;
  long m_nLine = 0;
  BOOL m_bEndOfFile = FALSE;
  BOOL m_bFailed = FALSE;
};

class CKWTFileVersion : public CKWTFileBase {
 public:
  explicit CKWTFileVersion(double installedVersion);

  BOOL ReadVersionFile();
  BOOL ReadVersionSections();

  // "%.2f" of the installed version.
  CString m_strInstalledVersion;
  // The newest section at or above the installed version; empty when none.
  CString m_strLatestVersion;
  // The notes of every section newer than the installed version, each
  // headed by "Ver " and its version, sections apart by a "\r\n" element.
  CStringArray m_arrNotes;

 private:
  // A section line's version; FALSE (after its error box) when the text
  // between the brackets is no number.
  BOOL SectionVersion(const CString& line, CString& version);
  // Collects one newer section's notes: "Len:", "Not:", "Can:", then the
  // note lines up to "###". done is set when the file ended.
  BOOL CollectSection(const CString& version, BOOL& done);
};

// A section line: "[" first, "]" last.
bool IsSectionLine(const CString& line);
