// The drawing-editor installations and releases: the release table, the
// scan of the installations in both registry views, the running release,
// and the scoped redirection of the automation server's start command.
#pragma once

#include <string>

#include "afx/carray.h"
#include "afx/cstring.h"
#include "com/afxdisp.h"

// One row of the release table.
struct CAutoCADRelease {
  const wchar_t* key;       // release key name, "R21.0"
  const wchar_t* progId;    // "AutoCAD.Application.21"
  const wchar_t* year;      // product year, "2017"
  const wchar_t* listText;  // text of the platform list
  const wchar_t* plugIn64;  // plug-in file for a 64-bit editor, or null
  const wchar_t* plugIn32;  // plug-in file otherwise
};

inline constexpr int kAutoCADReleaseCount = 23;

// The class identifier of "AutoCAD.Application", whose LocalServer32 start
// command is redirected for the moment of a start.
inline constexpr const wchar_t* kAutoCADClsid = L"{1365A45F-0C8F-4806-A26A-6B22AD37EC66}";
inline constexpr const wchar_t* kAutoCADProgId = L"AutoCAD.Application";

class CGetAutoCADVerInfo {
 public:
  // Scans the installations (both registry views under WOW64).
  CGetAutoCADVerInfo();
  virtual ~CGetAutoCADVerInfo() = default;

  BOOL IsInstalled(const CString& release) const;
  BOOL Is64Bit(const CString& release) const;
  BOOL Is64BitByIndex(int index) const;
  CString GetLocation(const CString& release) const;

#define QOR_RELEASE_INSTALLED(name, key) \
  BOOL IsInstalled##name() const { return IsInstalled(key); }
#define QOR_RELEASE_LOCATION(name, key) \
  CString GetLocation##name() const { return GetLocation(key); }
  QOR_RELEASE_INSTALLED(R15_0, L"R15.0")
  QOR_RELEASE_INSTALLED(R16_0, L"R16.0")
  QOR_RELEASE_INSTALLED(R16_1, L"R16.1")
  QOR_RELEASE_INSTALLED(R16_2, L"R16.2")
  QOR_RELEASE_INSTALLED(R17_0, L"R17.0")
  QOR_RELEASE_INSTALLED(R17_1, L"R17.1")
  QOR_RELEASE_INSTALLED(R17_2, L"R17.2")
  QOR_RELEASE_INSTALLED(R18_0, L"R18.0")
  QOR_RELEASE_INSTALLED(R18_1, L"R18.1")
  QOR_RELEASE_INSTALLED(R18_2, L"R18.2")
  QOR_RELEASE_INSTALLED(R19_0, L"R19.0")
  QOR_RELEASE_INSTALLED(R19_1, L"R19.1")
  QOR_RELEASE_INSTALLED(R20_0, L"R20.0")
  QOR_RELEASE_INSTALLED(R20_1, L"R20.1")
  QOR_RELEASE_INSTALLED(R21_0, L"R21.0")
  QOR_RELEASE_INSTALLED(R22_0, L"R22.0")
  QOR_RELEASE_INSTALLED(R23_0, L"R23.0")
  QOR_RELEASE_INSTALLED(R23_1, L"R23.1")
  QOR_RELEASE_LOCATION(R15_0, L"R15.0")
  QOR_RELEASE_LOCATION(R16_0, L"R16.0")
  QOR_RELEASE_LOCATION(R16_1, L"R16.1")
  QOR_RELEASE_LOCATION(R16_2, L"R16.2")
  QOR_RELEASE_LOCATION(R17_0, L"R17.0")
  QOR_RELEASE_LOCATION(R17_1, L"R17.1")
  QOR_RELEASE_LOCATION(R17_2, L"R17.2")
  QOR_RELEASE_LOCATION(R18_0, L"R18.0")
  QOR_RELEASE_LOCATION(R18_1, L"R18.1")
  QOR_RELEASE_LOCATION(R18_2, L"R18.2")
  QOR_RELEASE_LOCATION(R19_0, L"R19.0")
  QOR_RELEASE_LOCATION(R19_1, L"R19.1")
  QOR_RELEASE_LOCATION(R20_0, L"R20.0")
  QOR_RELEASE_LOCATION(R20_1, L"R20.1")
  QOR_RELEASE_LOCATION(R21_0, L"R21.0")
  QOR_RELEASE_LOCATION(R22_0, L"R22.0")
  QOR_RELEASE_LOCATION(R23_0, L"R23.0")
  QOR_RELEASE_LOCATION(R23_1, L"R23.1")
  QOR_RELEASE_LOCATION(R24_0, L"R24.0")
  QOR_RELEASE_LOCATION(R24_1, L"R24.1")
  QOR_RELEASE_LOCATION(R24_2, L"R24.2")
  QOR_RELEASE_LOCATION(R24_3, L"R24.3")
  QOR_RELEASE_LOCATION(R25_0, L"R25.0")
#undef QOR_RELEASE_INSTALLED
#undef QOR_RELEASE_LOCATION

  // 1 to 23 (release index + 1) when an object of the class runs and its
  // version is in the table, else 0. A given driver is left attached to the
  // running object, also when its version is not in the table.
  static int GetRunningRelease(REFCLSID clsid, COleDispatchDriver* driver);
  static CString GetProgID(int index);
  static CString GetProductName(int index);
  // The plug-in file for the bitness of the installed editor.
  static CString GetPlugInFileName(int index);

  // The table's row, or null outside 0 to 22.
  static const CAutoCADRelease* GetRelease(int index);
  // The release key name ("R21.0"); empty outside the table.
  static CString GetReleaseKey(int index);
  // The list text up to its "（" ("AutoCAD2017"), the name the loading
  // balloon shows; empty outside the table.
  static CString GetLoadingName(int index);
  // The executable an "AcadLocation" names: the location itself when it
  // ends in ".exe", else the location's "acad.exe".
  static CString GetExecutablePath(const CString& location);

  CStringArray m_arrRelease;
  CStringArray m_arrProduct;
  CStringArray m_arrAcadPath;
  CArray<int, int> m_arrBitness;

 private:
  void ScanView(DWORD viewFlag, int bitness);
  void Sort();
  int FindFirst(const CString& release) const;
};

// Points the automation server's start command at one installation for as
// long as the object lives; the command that was there is written back,
// byte for byte, when it goes.
class CSetCurrentAutoCAD {
 public:
  explicit CSetCurrentAutoCAD(const CString& location);
  virtual ~CSetCurrentAutoCAD();
  CSetCurrentAutoCAD(const CSetCurrentAutoCAD&) = delete;
  CSetCurrentAutoCAD& operator=(const CSetCurrentAutoCAD&) = delete;

  // The start command for a location (an executable path or its folder).
  static CString GetStartCommand(const CString& location);

  CString m_strOldServer;

 private:
  bool m_bChanged = false;
  DWORD m_dwOldType = 0;
  std::string m_oldData;
};
