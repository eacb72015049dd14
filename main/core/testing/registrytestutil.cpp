#include "registrytestutil.h"

#include "maincore/regsnapshot.h"

namespace qortest {

std::map<CString, std::string> KeyValues(const CString& path) {
  // The key's own values only, by name.
  std::map<CString, std::string> values;
  for (const auto& [name, value] : RegistrySnapshot(HKEY_CURRENT_USER, path)) {
    const CString rest = name.Mid(path.GetLength() + 1);
    if (rest.Find(L'\\') < 0) values[rest] = value;
  }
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

void ClearProductKey() { DeleteRegistryTree(HKEY_CURRENT_USER, kProductKey); }

}  // namespace qortest
