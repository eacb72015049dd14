// REG_SZ texts and whole-value reads for code of our own.
#include "registry/winreg.h"

namespace qreg {
namespace {

// The view flag that a caller's view argument adds to an access mask: 0
// keeps the process's own view.
REGSAM ViewFlag(REGSAM view) { return view & (KEY_WOW64_64KEY | KEY_WOW64_32KEY); }

// One value of the key at path, read whole.
LONG ReadValue(HKEY root, const wchar_t* path, const wchar_t* name, REGSAM view, DWORD& type, std::string& data) {
  HKEY key = nullptr;
  LONG rc = RegOpenKeyExW(root, path, 0, KEY_QUERY_VALUE | ViewFlag(view), &key);
  if (rc != ERROR_SUCCESS) return rc;
  rc = QueryValue(key, name, type, data);
  RegCloseKey(key);
  return rc;
}

// Writes one value; the key at path is made when it is missing.
LONG WriteValue(HKEY root, const wchar_t* path, const wchar_t* name, REGSAM view, DWORD type, const BYTE* data,
                DWORD size) {
  HKEY key = nullptr;
  LONG rc = RegCreateKeyExW(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE | ViewFlag(view), nullptr,
                            &key, nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  rc = RegSetValueExW(key, name, 0, type, data, size);
  RegCloseKey(key);
  return rc;
}

}  // namespace

CString DecodeRegSz(const BYTE* data, DWORD size) {
  std::u16string units;
  units.reserve(size / 2);
  for (DWORD i = 0; data && i + 1 < size; i += 2) {
    const char16_t unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (unit == 0) break;
    units += unit;
  }
  return CString::FromUtf16(units);
}

std::string EncodeRegSz(const wxString& text, bool withTerminator) {
  const std::u16string units = CString(text).ToUtf16();
  std::string bytes;
  bytes.reserve(units.size() * 2 + 2);
  for (char16_t unit : units) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  if (withTerminator) bytes.append(2, '\0');
  return bytes;
}

LONG QueryValue(HKEY key, const wchar_t* name, DWORD& type, std::string& data) {
  // The value may grow between the size query and the read (another
  // process writes it); ask again until the two agree.
  for (int attempt = 0; attempt < 16; ++attempt) {
    DWORD size = 0;
    LONG rc = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
    if (rc != ERROR_SUCCESS) return rc;
    data.assign(size, '\0');
    rc = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
    if (rc == ERROR_SUCCESS) {
      data.resize(size);
      return ERROR_SUCCESS;
    }
    if (rc != ERROR_MORE_DATA) return rc;
  }
  return ERROR_MORE_DATA;
}

LONG ReadString(HKEY root, const wchar_t* path, const wchar_t* name, CString& value, REGSAM view) {
  DWORD type = 0;
  std::string data;
  if (const LONG rc = ReadValue(root, path, name, view, type, data); rc != ERROR_SUCCESS) return rc;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return ERROR_UNSUPPORTED_TYPE;
  value = DecodeRegSz(data);
  return ERROR_SUCCESS;
}

LONG WriteString(HKEY root, const wchar_t* path, const wchar_t* name, const CString& value, REGSAM view) {
  const std::string data = EncodeRegSz(value, true);
  return WriteValue(root, path, name, view, REG_SZ, reinterpret_cast<const BYTE*>(data.data()),
                    static_cast<DWORD>(data.size()));
}

LONG ReadDword(HKEY root, const wchar_t* path, const wchar_t* name, DWORD& value, REGSAM view) {
  DWORD type = 0;
  std::string data;
  if (const LONG rc = ReadValue(root, path, name, view, type, data); rc != ERROR_SUCCESS) return rc;
  if (type != REG_DWORD || data.size() != 4) return ERROR_UNSUPPORTED_TYPE;
  const auto* b = reinterpret_cast<const BYTE*>(data.data());
  value = static_cast<DWORD>(b[0]) | (static_cast<DWORD>(b[1]) << 8) | (static_cast<DWORD>(b[2]) << 16) |
          (static_cast<DWORD>(b[3]) << 24);
  return ERROR_SUCCESS;
}

LONG WriteDword(HKEY root, const wchar_t* path, const wchar_t* name, DWORD value, REGSAM view) {
  const BYTE bytes[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
                         static_cast<BYTE>(value >> 24)};
  return WriteValue(root, path, name, view, REG_DWORD, bytes, 4);
}

}  // namespace qreg
