/*
 * Finds installed CAD platforms in the registry and turns them into rows for display.
 * ScanCadPlatforms calls one function per maker for each registry view; each walks its maker's key
 * with ForEachSubkey, reads the values through CKey and hands them to AddPlatformRow. An
 * installation that lacks a required value is left out without an error. The view flag has to go
 * along with every key opened, subkeys included, so that one pass stays in one view.
 */
#include "qorpanel/platformscan.h"

#include <unistd.h>

#include <functional>

#include "afx/filename.h"
#include "qorpanel/sysinfo.h"
#include "registry/winreg.h"

namespace {

// FALSE adds no flag and so means the default view of the process, which is the 32-bit one under
// WOW64.
REGSAM Access(BOOL view64) { return KEY_READ | (view64 ? KEY_WOW64_64KEY : 0); }

// An open key, closed with its scope.
class CKey {
 public:
  // A null parent, or a key that can't be opened, leaves the object empty; Text then returns FALSE
  // and ForEachSubkey does nothing.
  CKey(HKEY parent, const CString& path, BOOL view64) {
    if (parent && RegOpenKeyExW(parent, path, 0, Access(view64), &m_key) != ERROR_SUCCESS) m_key = nullptr;
  }
  ~CKey() {
    if (m_key) RegCloseKey(m_key);
  }
  // A copy would close the same handle a second time.
  CKey(const CKey&) = delete;
  CKey& operator=(const CKey&) = delete;
  explicit operator bool() const { return m_key != nullptr; }
  HKEY get() const { return m_key; }
  // A text value whole; FALSE when it is missing or no text.
  BOOL Text(const wchar_t* name, CString& value) const {
    DWORD type = 0;
    std::string data;
    if (!m_key || qreg::QueryValue(m_key, name, type, data) != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
      return FALSE;
    value = qreg::DecodeRegSz(data);
    return TRUE;
  }

 private:
  HKEY m_key = nullptr;
};

// Each subkey of root that opens, with its name.
void ForEachSubkey(const CKey& root, BOOL view64, const std::function<void(const CString&, const CKey&)>& visit) {
  if (!root) return;
  for (const CString& name : qreg::SubKeyNames(root.get())) {
    // Open only while visit runs, so a visitor must not keep the key or its handle.
    CKey key(root.get(), name, view64);
    if (key) visit(name, key);
  }
}

// Strips all trailing slashes of either kind first: "/opt/hc/" and "icad.exe" give
// "/opt/hc/icad.exe".
CString Joined(const CString& folder, const wchar_t* program) {
  CString path = folder;
  while (path.EndsWith(L"/") || path.EndsWith(L"\\")) path.RemoveLast();
  return path + L"/" + program;
}

}  // namespace

// The checks run in order and a later match overwrites an earlier one, so "2012-2015" gives the
// 2015 build. No match returns an empty text.
CString ZwcadKnownBuild(const CString& versionKeyName) {
  CString version;
  if (versionKeyName.Find(L"2012") != -1) version = L"12.11.29.8448";
  if (versionKeyName.Find(L"2014") != -1) version = L"14.0.3.1237";
  if (versionKeyName.Find(L"2015") != -1) version = L"15.0.2015.1116";
  return version;
}

// Any name without "2015" gets the second build, so the result is never empty.
CString GstarcadKnownBuild(const CString& productName) {
  return productName.Find(L"2015") != -1 ? L"15.2.0.1" : L"13.1.2.0";
}

// The folder is stored as it was read; only the program's path is cleaned of trailing slashes.
void AddPlatformRow(CPlatformRows& rows, const CString& name, const CString& folder, const CString& language,
                    const CString& version, const CString& key, const CString& executable, BOOL view64) {
  rows.push_back({name, view64 ? L"64" : L"32", version, language, folder, key, Joined(folder, executable)});
}

void AddAutoCADRows(CPlatformRows& rows, BOOL view64) {
  const CKey root(HKEY_LOCAL_MACHINE, L"Software\\Autodesk\\AutoCAD", view64);
  ForEachSubkey(root, view64, [&](const CString& release, const CKey& releaseKey) {
    ForEachSubkey(releaseKey, view64, [&](const CString& product, const CKey& key) {
      CString location, name, releaseText, language;
      // All four values must exist as text, though an empty one is accepted.
      if (!key.Text(L"AcadLocation", location) || !key.Text(L"ProductName", name) || !key.Text(L"Release", releaseText) ||
          !key.Text(L"Language", language))
        return;
      AddPlatformRow(rows, name, location, language, releaseText, L"Autodesk\\AutoCAD\\" + release + L"\\" + product,
                     L"acad.exe", view64);
    });
  });
}

void AddZWCADRows(CPlatformRows& rows, BOOL view64) {
  const CKey root(HKEY_LOCAL_MACHINE, L"Software\\ZWSoft\\ZWCAD", view64);
  ForEachSubkey(root, view64, [&](const CString& version, const CKey& versionKey) {
    CString core;
    // The result is ignored on purpose: a missing value leaves core empty, and the next line
    // treats both cases alike.
    versionKey.Text(L"Core.Version", core);
    if (core.IsEmpty()) core = ZwcadKnownBuild(version);
    ForEachSubkey(versionKey, view64, [&](const CString& product, const CKey& key) {
      CString location;
      if (!key.Text(L"Location", location)) return;
      // The language column takes the subkey's own name, such as "zh-CN", since no language value
      // is read.
      AddPlatformRow(rows, L"ZWCAD " + version, location, product, core, L"ZWSOFT\\ZWCAD\\" + version + L"\\" + product,
                     L"zwcad.exe", view64);
    });
  });
}

void AddHaoChenCADRows(CPlatformRows& rows, BOOL view64) {
  const CKey root(HKEY_LOCAL_MACHINE, L"Software\\HaoChenC", view64);
  // Products lie directly below the maker's key here, one level less than with the other makers.
  ForEachSubkey(root, view64, [&](const CString& product, const CKey& key) {
    CString location, name, version;
    if (!key.Text(L"Location", location) || !key.Text(L"ProductName", name) || !key.Text(L"FullVersion", version)) return;
    CString path = L"HaoChenC\\" + product;
    path.TrimLeft(L'\\');
    AddPlatformRow(rows, name, location, L"简体中文", version, path, L"icad.exe", view64);
  });
}

void AddGstarCADRows(CPlatformRows& rows, BOOL view64) {
  const CKey root(HKEY_LOCAL_MACHINE, L"Software\\Gstarsoft\\GstarCAD", view64);
  ForEachSubkey(root, view64, [&](const CString& version, const CKey& versionKey) {
    ForEachSubkey(versionKey, view64, [&](const CString& product, const CKey& key) {
      CString location, name, versionText;
      if (!key.Text(L"Location", location) || !key.Text(L"ProductName", name) || !key.Text(L"Version", versionText)) return;
      // Only an empty Version gets here; a missing one has already dropped the row.
      if (versionText.IsEmpty()) versionText = GstarcadKnownBuild(name);
      AddPlatformRow(rows, name, location, L"简体中文", versionText,
                     L"Gstarsoft\\GstarCAD\\" + version + L"\\" + product, L"gcad.exe", view64);
    });
  });
}

CPlatformRows ScanCadPlatforms(BOOL wow64) {
  CPlatformRows rows;
  // Under WOW64 the 64-bit view is read first and its rows come first. Otherwise a single pass
  // over the default view is enough.
  for (const BOOL view64 : wow64 ? std::vector<BOOL>{TRUE, FALSE} : std::vector<BOOL>{FALSE}) {
    AddAutoCADRows(rows, view64);
    AddZWCADRows(rows, view64);
    AddHaoChenCADRows(rows, view64);
    AddGstarCADRows(rows, view64);
  }
  return rows;
}

CString PlatformIconFile(const CString& executable) {
  CString icon = executable;
  const int slash = icon.ReverseFind(L'/');
  const int dot = icon.ReverseFind(L'.');
  // A dot counts as the start of an extension only after the last slash, so "/opt/v1.2/acad"
  // becomes "/opt/v1.2/acad.png" and the folder name stays whole.
  if (dot > slash) icon = icon.Left(dot);
  icon += L".png";
  return ::access(afx::FileNameToBytes(icon).c_str(), R_OK) == 0 ? icon : CString();
}
