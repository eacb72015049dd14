#include "afx/archive.h"

#include <bit>
#include <cstring>

#include "afx/encoding.h"
#include "afx/filename.h"

CFile::~CFile() { Abort(); }

BOOL CFile::Open(const wchar_t* path, UINT flags, CString* error) {
  Abort();
  m_path = path;
  m_pos = 0;
  m_written = 0;
  m_data.clear();
  m_writing = (flags & (modeWrite | modeReadWrite)) != 0;
  std::string why;
  const std::string p = afx::FileNameToBytes(m_path);
  if (m_writing) {
    if (!m_out.Open(p, &why)) {
      if (error) *error = m_path + L": " + CString(why);
      return FALSE;
    }
  } else if (!afx::ReadWholeFile(p, m_data, &why)) {
    if (error) *error = m_path + L": " + CString(why);
    return FALSE;
  }
  m_open = true;
  return TRUE;
}

BOOL CFile::Close(CString* error) {
  if (!m_open) return TRUE;
  m_open = false;
  if (!m_writing) {
    m_data.clear();
    return TRUE;
  }
  std::string why;
  if (!m_out.Commit(&why)) {
    if (error) *error = m_path + L": " + CString(why);
    return FALSE;
  }
  return TRUE;
}

void CFile::Abort() {
  m_out.Abort();
  m_open = false;
}

UINT CFile::Read(void* buffer, UINT count) {
  const size_t n = std::min<size_t>(count, m_data.size() - m_pos);
  std::memcpy(buffer, m_data.data() + m_pos, n);
  m_pos += n;
  return static_cast<UINT>(n);
}

void CFile::Write(const void* buffer, UINT count) {
  m_out.Write(buffer, count);
  m_written += count;
}

ULONGLONG CFile::GetLength() const { return m_writing ? m_written : m_data.size(); }

CMemFile::CMemFile() {
  m_writing = true;
  m_open = true;
}

CMemFile::CMemFile(std::string bytes) {
  m_data = std::move(bytes);
  m_open = true;
}

void CMemFile::Write(const void* buffer, UINT count) { m_data.append(static_cast<const char*>(buffer), count); }

CArchiveException::CArchiveException(Cause cause, std::string message) : m_cause(cause), m_message(std::move(message)) {}

CArchive::CArchive(CFile* file, UINT mode) : m_file(file), m_loading(mode & load) {}

void CArchive::RequireLoading() const {
  if (!m_loading) throw CArchiveException(CArchiveException::writeOnly, "archive is storing, not loading");
}

void CArchive::RequireStoring() const {
  if (m_loading) throw CArchiveException(CArchiveException::readOnly, "archive is loading, not storing");
}

void CArchive::Read(void* buffer, UINT count) {
  RequireLoading();
  if (m_file->Remaining() < count)
    throw CArchiveException(CArchiveException::endOfFile,
                            "archive ends early: " + std::to_string(count) + " bytes wanted at offset " +
                                std::to_string(m_file->GetPosition()) + ", " +
                                std::to_string(m_file->Remaining()) + " left");
  m_file->Read(buffer, count);
}

void CArchive::Write(const void* buffer, UINT count) {
  RequireStoring();
  m_file->Write(buffer, count);
}

// Archives are little-endian, as is every machine this runs on; the byte
// copies below keep it so without caring about alignment.
static_assert(std::endian::native == std::endian::little, "archives are little-endian");

template <typename T>
void CArchive::Put(T v) {
  Write(&v, sizeof v);
}

template <typename T>
T CArchive::Get() {
  T v{};
  Read(&v, sizeof v);
  return v;
}

CArchive& CArchive::operator<<(BYTE v) { Put(v); return *this; }
CArchive& CArchive::operator<<(char v) { Put(v); return *this; }
CArchive& CArchive::operator<<(WORD v) { Put(v); return *this; }
CArchive& CArchive::operator<<(short v) { Put(v); return *this; }
CArchive& CArchive::operator<<(int v) { Put(v); return *this; }
CArchive& CArchive::operator<<(DWORD v) { Put(v); return *this; }
CArchive& CArchive::operator<<(LONGLONG v) { Put(v); return *this; }
CArchive& CArchive::operator<<(ULONGLONG v) { Put(v); return *this; }
CArchive& CArchive::operator<<(float v) { Put(v); return *this; }
CArchive& CArchive::operator<<(double v) { Put(v); return *this; }

CArchive& CArchive::operator>>(BYTE& v) { v = Get<BYTE>(); return *this; }
CArchive& CArchive::operator>>(char& v) { v = Get<char>(); return *this; }
CArchive& CArchive::operator>>(WORD& v) { v = Get<WORD>(); return *this; }
CArchive& CArchive::operator>>(short& v) { v = Get<short>(); return *this; }
CArchive& CArchive::operator>>(int& v) { v = Get<int>(); return *this; }
CArchive& CArchive::operator>>(DWORD& v) { v = Get<DWORD>(); return *this; }
CArchive& CArchive::operator>>(LONGLONG& v) { v = Get<LONGLONG>(); return *this; }
CArchive& CArchive::operator>>(ULONGLONG& v) { v = Get<ULONGLONG>(); return *this; }
CArchive& CArchive::operator>>(float& v) { v = Get<float>(); return *this; }
CArchive& CArchive::operator>>(double& v) { v = Get<double>(); return *this; }

void CArchive::WriteString(const CString& s) {
  const std::string units = afx::Utf16LeEncode(s);
  const DWORD length = static_cast<DWORD>(units.size() / 2);
  *this << BYTE{0xFF} << WORD{0xFFFE};
  if (length < 0xFF) {
    *this << static_cast<BYTE>(length);
  } else if (length < 0xFFFE) {
    *this << BYTE{0xFF} << static_cast<WORD>(length);
  } else {
    *this << BYTE{0xFF} << WORD{0xFFFF} << length;
  }
  Write(units.data(), static_cast<UINT>(units.size()));
}

CString CArchive::ReadCString() {
  // The length prefix: one byte below 255, else FF and a word below 0xFFFF,
  // else FF FF FF and a double word. A word 0xFFFE marks a Unicode string
  // whose own length prefix follows.
  bool unicode = false;
  ULONGLONG length = 0;
  for (;;) {
    const BYTE b = Get<BYTE>();
    if (b < 0xFF) {
      length = b;
      break;
    }
    const WORD w = Get<WORD>();
    if (w == 0xFFFE) {
      if (unicode) throw CArchiveException(CArchiveException::genericException, "archive string has two Unicode markers");
      unicode = true;
      continue;
    }
    if (w < 0xFFFF) {
      length = w;
      break;
    }
    const DWORD d = Get<DWORD>();
    if (d == 0xFFFFFFFFu) throw CArchiveException(CArchiveException::genericException, "archive string longer than 4 GB");
    length = d;
    break;
  }
  const ULONGLONG bytes = unicode ? length * 2 : length;
  if (bytes > m_file->Remaining())
    throw CArchiveException(CArchiveException::endOfFile,
                            "archive string of " + std::to_string(length) + " characters at offset " +
                                std::to_string(m_file->GetPosition()) + " runs past the end");
  std::string raw(static_cast<size_t>(bytes), '\0');
  Read(raw.data(), static_cast<UINT>(bytes));
  if (unicode) return afx::Utf16LeDecode(raw);
  CString text;
  size_t bad = 0;
  if (!afx::GbkDecode(raw, text, &bad))
    throw CArchiveException(CArchiveException::genericException,
                            "archive string is not valid GBK at byte " + std::to_string(bad));
  return text;
}
