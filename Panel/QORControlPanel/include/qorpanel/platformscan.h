// The CAD platforms installed on this computer, as their registrations
// under HKEY_LOCAL_MACHINE "Software" tell: AutoCAD, ZWCAD, HaoChen CAD and
// GstarCAD, in both registry views when the panel runs under WOW64.
#pragma once

#include <vector>

#include "afx/cstring.h"

// One row of the "平台" tab.
struct CPlatformRow {
  CString name;
  CString bits;  // "64" when found in the 64-bit view, else "32"
  CString version;
  CString language;
  CString folder;
  CString key;         // the product's key below "Software"
  CString executable;  // folder + the platform's program name
};

using CPlatformRows = std::vector<CPlatformRow>;

void AddAutoCADRows(CPlatformRows& rows, BOOL view64);
void AddZWCADRows(CPlatformRows& rows, BOOL view64);
void AddHaoChenCADRows(CPlatformRows& rows, BOOL view64);
void AddGstarCADRows(CPlatformRows& rows, BOOL view64);
void AddPlatformRow(CPlatformRows& rows, const CString& name, const CString& folder, const CString& language,
                    const CString& version, const CString& key, const CString& executable, BOOL view64);

// The whole scan: with wow64 the 64-bit view first, then the 32-bit one.
CPlatformRows ScanCadPlatforms(BOOL wow64);

// The known-build rules for an empty version.
CString ZwcadKnownBuild(const CString& versionKeyName);
CString GstarcadKnownBuild(const CString& productName);

// The icon file of a platform's program: the PNG of its base name beside
// it ("acad.exe" → "acad.png"); empty when there is none.
CString PlatformIconFile(const CString& executable);
