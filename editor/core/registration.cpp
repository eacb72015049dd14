#include "registration.h"

#include "registry/winreg.h"

namespace editor {

namespace {

struct Value {
  HKEY root;
  wxString key;
  const wchar_t* name;  // nullptr: the key's default value
  wxString data;
  REGSAM view;
};

}  // namespace

bool RegisterHost(const wxString& folder, wxString* why) {
  wxString location = folder;
  while (location.length() > 1 && location.EndsWith(L"/")) location.RemoveLast();
  using namespace qarx;
  const wxString product = kProductRegistryKey;
  const wxString classKey = wxString(L"CLSID\\") + kApplicationClsid;
  const wxString server = location + L"/acad.exe /Automation";
  const Value values[] = {
      {HKEY_LOCAL_MACHINE, product, L"AcadLocation", location, KEY_WOW64_64KEY},
      {HKEY_LOCAL_MACHINE, product, L"ProductName", kProductName, KEY_WOW64_64KEY},
      {HKEY_LOCAL_MACHINE, product, L"Release", kRelease, KEY_WOW64_64KEY},
      {HKEY_LOCAL_MACHINE, product, L"Language", kLanguage, KEY_WOW64_64KEY},
      {HKEY_CLASSES_ROOT, kProgId, nullptr, L"AutoCAD Application", 0},
      {HKEY_CLASSES_ROOT, wxString(kProgId) + L"\\CLSID", nullptr, kApplicationClsid, 0},
      {HKEY_CLASSES_ROOT, wxString(kProgId) + L"\\CurVer", nullptr, kVersionedProgId, 0},
      {HKEY_CLASSES_ROOT, kVersionedProgId, nullptr, L"AutoCAD Application", 0},
      {HKEY_CLASSES_ROOT, wxString(kVersionedProgId) + L"\\CLSID", nullptr, kApplicationClsid, 0},
      {HKEY_CLASSES_ROOT, classKey, nullptr, L"AutoCAD Application", 0},
      {HKEY_CLASSES_ROOT, classKey + L"\\ProgID", nullptr, kVersionedProgId, 0},
      {HKEY_CLASSES_ROOT, classKey + L"\\VersionIndependentProgID", nullptr, kProgId, 0},
      {HKEY_CLASSES_ROOT, classKey + L"\\LocalServer32", nullptr, server, 0},
  };
  for (const Value& v : values) {
    LONG rc = qreg::WriteString(v.root, v.key.wc_str(), v.name, CString(v.data), v.view);
    if (rc != ERROR_SUCCESS) {
      if (why) *why = wxString::Format(L"cannot write %s (error %d)", v.key, static_cast<int>(rc));
      return false;
    }
  }
  return true;
}

}  // namespace editor
