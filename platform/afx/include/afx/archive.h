// CFile and CArchive: binary files in the MFC archive byte format that the
// system's settings, list and exchange files use (little-endian integers and
// doubles, length-prefixed strings).
//
// Differences from MFC, on purpose:
// - A CFile opened for writing writes a new version beside the target and
//   replaces the target only on Close (atomically); a file never closed, or
//   whose writes failed, leaves the old content whole.
// - A CFile opened for reading loads the file at Open, so that a length read
//   from the file can be checked against the bytes really there before
//   anything is allocated.
// - Errors while loading throw CArchiveException by value.
#pragma once

#include <exception>
#include <memory>
#include <string>

#include "afx/atomicfile.h"
#include "afx/cstring.h"

class CFile {
 public:
  enum OpenFlags : UINT {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareDenyNone = 0x0040,
    shareDenyWrite = 0x0020,
    shareExclusive = 0x0010,
    modeCreate = 0x1000,
    modeNoTruncate = 0x2000,
    typeBinary = 0x8000,
  };

  CFile() = default;
  virtual ~CFile();
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  // modeRead loads the file; modeWrite|modeCreate starts a new version.
  virtual BOOL Open(const wchar_t* path, UINT flags, CString* error = nullptr);
  // Ends the file; for a written file this is where the target is replaced.
  // False when the new version could not be written (the old one stays).
  virtual BOOL Close(CString* error = nullptr);
  virtual void Abort();

  virtual UINT Read(void* buffer, UINT count);
  virtual void Write(const void* buffer, UINT count);
  virtual ULONGLONG GetLength() const;
  virtual ULONGLONG GetPosition() const { return m_pos; }
  ULONGLONG Remaining() const { return GetLength() - GetPosition(); }
  bool IsWriting() const { return m_writing; }
  const CString& GetFilePath() const { return m_path; }

 protected:
  std::string m_data;  // the loaded content (read) or nothing (write)
  size_t m_pos = 0;
  bool m_writing = false;
  bool m_open = false;
  ULONGLONG m_written = 0;
  CString m_path;
  afx::CAtomicFile m_out;
};

// An archive kept in memory: what tests and in-memory exchanges use.
class CMemFile : public CFile {
 public:
  CMemFile();  // empty, for writing
  explicit CMemFile(std::string bytes);  // for reading
  BOOL Open(const wchar_t*, UINT, CString* = nullptr) override { return FALSE; }
  BOOL Close(CString* = nullptr) override { return TRUE; }
  void Abort() override {}
  void Write(const void* buffer, UINT count) override;
  ULONGLONG GetLength() const override { return m_data.size(); }
  const std::string& Bytes() const { return m_data; }
};

class CArchiveException : public std::exception {
 public:
  enum Cause { none = 0, genericException = 1, readOnly = 2, endOfFile = 3, writeOnly = 4, badIndex = 5, badClass = 6, badSchema = 7 };
  CArchiveException(Cause cause, std::string message);
  const char* what() const noexcept override { return m_message.c_str(); }
  Cause m_cause;

 private:
  std::string m_message;
};

class CArchive {
 public:
  enum Mode { store = 0, load = 1 };

  CArchive(CFile* file, UINT mode);
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;

  BOOL IsLoading() const { return m_loading; }
  BOOL IsStoring() const { return !m_loading; }
  CFile* GetFile() const { return m_file; }
  void Close() {}
  void Flush() {}

  // Raw bytes; a load that cannot be filled throws endOfFile.
  void Read(void* buffer, UINT count);
  void Write(const void* buffer, UINT count);

  CArchive& operator<<(BYTE v);
  CArchive& operator<<(char v);
  CArchive& operator<<(WORD v);
  CArchive& operator<<(short v);
  CArchive& operator<<(int v);
  CArchive& operator<<(DWORD v);
  CArchive& operator<<(LONGLONG v);
  CArchive& operator<<(ULONGLONG v);
  CArchive& operator<<(float v);
  CArchive& operator<<(double v);

  CArchive& operator>>(BYTE& v);
  CArchive& operator>>(char& v);
  CArchive& operator>>(WORD& v);
  CArchive& operator>>(short& v);
  CArchive& operator>>(int& v);
  CArchive& operator>>(DWORD& v);
  CArchive& operator>>(LONGLONG& v);
  CArchive& operator>>(ULONGLONG& v);
  CArchive& operator>>(float& v);
  CArchive& operator>>(double& v);

  // Strings: written in the Unicode form (FF FE FF, a length in UTF-16 units,
  // UTF-16LE); read in that form or the old ANSI (GBK) form.
  void WriteString(const CString& s);
  CString ReadCString();

 private:
  void RequireLoading() const;
  void RequireStoring() const;
  template <typename T>
  void Put(T v);
  template <typename T>
  T Get();

  CFile* m_file;
  bool m_loading;
};

inline CArchive& operator<<(CArchive& ar, const CString& s) {
  ar.WriteString(s);
  return ar;
}
inline CArchive& operator>>(CArchive& ar, CString& s) {
  s = ar.ReadCString();
  return ar;
}
