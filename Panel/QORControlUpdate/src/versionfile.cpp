/*
 * Reads a list of program versions and gathers the newest one together with the notes of the
 * versions above the installed one. The base class loads the whole file on Open and hands out
 * decoded, trimmed lines through ReadNextLine, skipping blanks and comments. The derived class
 * checks the "VER" header and then walks sections such as "[5.60]", whose notes end at "###". When
 * ReadNextLine returns FALSE, m_bFailed tells undecodable text from the end of the file; the
 * former has already been shown to the user.
 */
#include "qorupdate/versionfile.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "afx/encoding.h"
#include "afx/filename.h"
#include "mainui/uiseams.h"

namespace {

// Numbers in the file are written in the C locale whatever the user's is.
double ParseNumber(const CString& text) { return std::strtod(text.ToUtf8String().c_str(), nullptr); }

}  // namespace

// "[]" counts as a section line too; SectionVersion then rejects its empty version.
bool IsSectionLine(const CString& line) {
  return line.GetLength() >= 2 && line[0] == L'[' && line[line.GetLength() - 1] == L']';
}

CKWTFileBase::CKWTFileBase() = default;
CKWTFileBase::~CKWTFileBase() { Close(); }

// Reading copies the whole file into m_body, so the file may be deleted afterwards. Opening for
// writing only creates or empties it.
BOOL CKWTFileBase::Open(BOOL forReading) {
  Close();
  const std::string path = afx::FileNameToBytes(m_strFileName);
  m_nLine = 0;
  m_nPosition = 0;
  m_bEndOfFile = FALSE;
  m_bFailed = FALSE;
  m_body.clear();
  if (forReading) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return FALSE;
    std::ostringstream body;
    // An empty file sets the fail bit on body, not on in, so it opens normally with no lines.
    body << in.rdbuf();
    if (in.bad()) return FALSE;
    m_body = body.str();
  } else {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return FALSE;
  }
  m_bOpen = true;
  return TRUE;
}

// m_nLine is left alone, so an error shown after closing still names the last line read.
void CKWTFileBase::Close() {
  m_bOpen = false;
  m_body.clear();
  m_body.shrink_to_fit();
  m_nPosition = 0;
}

BOOL CKWTFileBase::ReadNextLine(CString& line) {
  while (m_bOpen && !m_bFailed && m_nPosition < m_body.size()) {
    size_t end = m_body.find('\n', m_nPosition);
    if (end == std::string::npos) end = m_body.size();
    std::string_view bytes(m_body.data() + m_nPosition, end - m_nPosition);
    // The last line may lack a newline; the position then stops at the end of the body and not
    // beyond it.
    m_nPosition = end < m_body.size() ? end + 1 : end;
    // Skipped lines count as well, so the number matches what a text editor shows.
    ++m_nLine;
    if (!bytes.empty() && bytes.back() == '\r') bytes.remove_suffix(1);
    CString text;
    size_t bad = 0;
    if (!afx::GbkDecode(bytes, text, &bad)) {
      // The flag stays set until the next Open, so later calls return FALSE without a second
      // message.
      m_bFailed = TRUE;
      CString where;
      where.Format(L"第%d个字节起不是有效的GBK文本", static_cast<int>(bad) + 1);
      ShowFileError(where, CString());
      return FALSE;
    }
    text.Trim();
    if (text.IsEmpty() || text.StartsWith(m_strCommentPrefix)) continue;
    line = text;
    return TRUE;
  }
  return FALSE;
}

// Only the characters are checked, not that a digit is there: empty text, "-" and "." pass, and
// callers must refuse them. A plus sign or an exponent does not pass.
BOOL CKWTFileBase::IsNumeric(const CString& text) {
  int points = 0;
  for (int i = 0; i < text.GetLength(); ++i) {
    const wchar_t c = text[i];
    if (c == L'-' && i == 0) continue;
    if (c == L'.') {
      if (++points > 1) return FALSE;
      continue;
    }
    if (c < L'0' || c > L'9') return FALSE;
  }
  return TRUE;
}

BOOL CKWTFileBase::ReadFileHeader() {
  CString line;
  if (!ReadNextLine(line)) {
    // A file with no header line at all ends here without a message.
    if (!m_bFailed) m_bEndOfFile = TRUE;
    return FALSE;
  }
  CString upper = line;
  upper.MakeUpper();
  if (!upper.StartsWith(L"VER")) {
    ShowFileError(L"文件头没有版本信息或版本信息错误！", line);
    return FALSE;
  }
  // "VER 1.0" leaves "1.0", while "VERSION 1" leaves "SION 1" and fails the number check.
  CString rest = line.Mid(3);
  rest.TrimLeft();
  // A lone "VER" carries no number: IsNumeric lets the empty text pass, the
  // header does not.
  if (rest.IsEmpty() || rest == L"-" || rest == L"." || !IsNumeric(rest)) {
    ShowFileError(L"版本信息错误，版本应由VER和实数(一位小数)构成！", line);
    return FALSE;
  }
  m_dFileVersion = ParseNumber(rest);
  return TRUE;
}

void CKWTFileBase::ShowFileError(const CString& description, const CString& offending) {
  CString text;
  text.Format(L"%s，无法继续进行，请按以下错误信息描述检查该文件：\n\n文件名称：%s\n文件版本：Ver%.2f\n错误位置：第%ld行\n错误描述：",
              m_strErrorCaption, m_strFileName, m_dFileVersion, m_nLine);
  text += description;
  if (!offending.IsEmpty()) text += L"\n错误文本：" + offending;
  qorui::MessageBox(text, L"文件操作时出现错误", MB_OK | MB_ICONINFORMATION);
}

CKWTFileVersion::CKWTFileVersion(double installedVersion) {
  // Sections are compared with this rounded text, so 5.5 is held as "5.50".
  m_strInstalledVersion = CString(wxString::FromCDouble(installedVersion, 2));
}

// TRUE with an empty m_strLatestVersion is possible: the file was readable but lists nothing at or
// above the installed version.
BOOL CKWTFileVersion::ReadVersionFile() {
  if (!Open(TRUE)) {
    ShowFileError(L"获取新版本信息时出现异常，重试请稍后！", CString());
    return FALSE;
  }
  if (!ReadFileHeader()) {
    Close();
    return FALSE;
  }
  if (m_dFileVersion > 1.0) {
    Close();
    ShowFileError(L"版本信息文件版本高于当前系统能够读取版本，无法读取文件！", CString());
    return FALSE;
  }
  const BOOL ok = ReadVersionSections();
  Close();
  return ok;
}

BOOL CKWTFileVersion::SectionVersion(const CString& line, CString& version) {
  version = line.Mid(1, line.GetLength() - 2);
  version.Trim();
  if (version.IsEmpty() || !IsNumeric(version)) {
    ShowFileError(L"版本号应是实数", line);
    return FALSE;
  }
  return TRUE;
}

BOOL CKWTFileVersion::ReadVersionSections() {
  m_strLatestVersion.Empty();
  m_arrNotes.RemoveAll();
  const double installed = ParseNumber(m_strInstalledVersion);
  CString line, version;
  // The first section at or above the installed version.
  for (;;) {
    if (!ReadNextLine(line)) return !HasFailed();
    if (!IsSectionLine(line)) continue;
    if (!SectionVersion(line, version)) return FALSE;
    // Sections below the installed version are passed over; their notes are no section lines, so
    // the loop skips them.
    if (ParseNumber(version) >= installed) break;
  }
  BOOL done = FALSE;
  if (ParseNumber(version) > installed) {
    // No section of the installed version itself: this one is already new,
    // and its notes belong to what the user gets.
    if (!CollectSection(version, done)) return FALSE;
  } else {
    // The installed version's own notes are not collected; the loop below skips them up to the
    // next section line.
    m_strLatestVersion = version;
  }
  // Numbers are not compared from here on and the last section becomes the latest version, so the
  // file must list versions in rising order.
  while (!done) {
    if (!ReadNextLine(line)) return !HasFailed();
    if (!IsSectionLine(line)) continue;
    if (!SectionVersion(line, version)) return FALSE;
    if (!CollectSection(version, done)) return FALSE;
  }
  return TRUE;
}

// Len, Not and Can lines are optional but recognised only in that order; after Not, a Len line is
// taken as a note. If the file ends before the notes the result is FALSE, except after Can, where
// it ends the list normally through done.
BOOL CKWTFileVersion::CollectSection(const CString& version, BOOL& done) {
  m_strLatestVersion = version;
  if (m_arrNotes.GetSize() > 0) m_arrNotes.Add(L"\r\n");
  m_arrNotes.Add(L"Ver " + version);
  CString line;
  if (!ReadNextLine(line)) return FALSE;
  if (line.StartsWith(L"Len:") && !ReadNextLine(line)) return FALSE;
  if (line.StartsWith(L"Not:") && !ReadNextLine(line)) return FALSE;
  if (line.StartsWith(L"Can:") && !ReadNextLine(line)) {
    done = TRUE;
    return !HasFailed();
  }
  // The count also rises for notes that bring their own number: x, （9）y, z become （1）x, （9）y,
  // （3）z.
  for (int count = 1; !line.StartsWith(L"###"); ++count) {
    CString note = line;
    if (!note.StartsWith(L"（")) note = CString(wxString::Format(L"（%d）", count)) + note;
    m_arrNotes.Add(note);
    if (!ReadNextLine(line)) {
      done = TRUE;
      return !HasFailed();
    }
  }
  return TRUE;
}
