#include "maincore/regsnapshot.h"

#include <vector>

namespace {

std::string ValueText(DWORD type, const std::string& data) {
  if (type == REG_DWORD && data.size() == 4) {
    DWORD v = 0;
    for (int b = 3; b >= 0; --b) v = (v << 8) | static_cast<unsigned char>(data[b]);
    return "dword:" + std::to_string(v);
  }
  if (type == REG_SZ) return "sz:" + qreg::DecodeRegSz(data).ToUtf8String();
  return "type " + std::to_string(type) + ", " + std::to_string(data.size()) + " bytes";
}

void Walk(HKEY root, const CString& path, std::map<CString, std::string>& out) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path, 0, KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) return;
  for (DWORD i = 0;; ++i) {
    wchar_t name[512];
    DWORD size = 512;
    if (RegEnumValueW(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    DWORD type = 0;
    std::string data;
    qreg::QueryValue(key, name, type, data);
    out[path + L"\\" + name] = ValueText(type, data);
  }
  const std::vector<CString> children = qreg::SubKeyNames(key);
  RegCloseKey(key);
  for (const CString& child : children) Walk(root, path + L"\\" + child, out);
}

}  // namespace

std::map<CString, std::string> RegistrySnapshot(HKEY root, const CString& path) {
  std::map<CString, std::string> out;
  Walk(root, path, out);
  return out;
}

BOOL DeleteRegistryTree(HKEY root, const CString& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) return TRUE;
  const std::vector<CString> children = qreg::SubKeyNames(key);
  RegCloseKey(key);
  for (const CString& child : children) DeleteRegistryTree(root, path + L"\\" + child);
  return RegDeleteKeyExW(root, path, KEY_WOW64_64KEY, 0) == ERROR_SUCCESS;
}

std::string RegistryChanges(const std::map<CString, std::string>& before, const std::map<CString, std::string>& after) {
  std::string lines;
  for (const auto& [name, value] : after) {
    const auto it = before.find(name);
    if (it == before.end() || it->second != value) lines += name.ToUtf8String() + "=" + value + "\n";
  }
  for (const auto& [name, value] : before)
    if (!after.count(name)) lines += "-" + name.ToUtf8String() + "\n";
  return lines;
}
