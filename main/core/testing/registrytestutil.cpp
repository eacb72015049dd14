#include "registrytestutil.h"

#include <vector>

namespace qortest {

std::map<CString, std::string> KeyValues(const CString& path) {
  std::map<CString, std::string> values;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) return values;
  for (DWORD i = 0;; ++i) {
    wchar_t name[512];
    DWORD size = 512;
    if (RegEnumValueW(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    DWORD type = 0;
    std::string data;
    qreg::QueryValue(key, name, type, data);
    std::string text;
    if (type == REG_DWORD && data.size() == 4) {
      DWORD v = 0;
      for (int b = 3; b >= 0; --b) v = (v << 8) | static_cast<unsigned char>(data[b]);
      text = "dword:" + std::to_string(v);
    } else {
      text = "sz:" + qreg::DecodeRegSz(reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(data.size())).ToUtf8String();
    }
    values[CString(name)] = text;
  }
  RegCloseKey(key);
  return values;
}

void ClearKeyValues(const CString& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) return;
  for (;;) {
    wchar_t name[512];
    DWORD size = 512;
    if (RegEnumValueW(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    RegDeleteValueW(key, name);
  }
  RegCloseKey(key);
}

namespace {

void DeleteTree(HKEY root, const CString& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) return;
  std::vector<CString> children;
  for (DWORD i = 0;; ++i) {
    wchar_t name[512];
    DWORD size = 512;
    if (RegEnumKeyExW(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    children.push_back(name);
  }
  RegCloseKey(key);
  for (const CString& child : children) DeleteTree(root, path + L"\\" + child);
  RegDeleteKeyExW(root, path, KEY_WOW64_64KEY, 0);
}

}  // namespace

void ClearProductKey() { DeleteTree(HKEY_CURRENT_USER, kProductKey); }

}  // namespace qortest
