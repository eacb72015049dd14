#include "maincore/autocadinfo.h"

#include "afx/filename.h"
#include "maincore/automationids.h"
#include "registry/winreg.h"

namespace {

const CAutoCADRelease kReleases[kAutoCADReleaseCount] = {
    {L"R15.0", L"AutoCAD.Application.15", L"2002", L"AutoCAD2000/2002（R15.0,32位）", nullptr, L"KVTools2000N.arx"},
    {L"R16.0", L"AutoCAD.Application.16", L"2004", L"AutoCAD2004（R16.0,32位）", nullptr, L"KVTools2004N.arx"},
    {L"R16.1", L"AutoCAD.Application.16.1", L"2005", L"AutoCAD2005（R16.1,32位）", nullptr, L"KVTools2004N.arx"},
    {L"R16.2", L"AutoCAD.Application.16.2", L"2006", L"AutoCAD2006（R16.2,32位）", nullptr, L"KVTools2004N.arx"},
    {L"R17.0", L"AutoCAD.Application.17", L"2007", L"AutoCAD2007（R17.0,32位）", nullptr, L"KVTools2007N.arx"},
    {L"R17.1", L"AutoCAD.Application.17.1", L"2008", L"AutoCAD2008（R17.1,32/64位）", L"KVTools2007X.arx",
     L"KVTools2007N.arx"},
    {L"R17.2", L"AutoCAD.Application.17.2", L"2009", L"AutoCAD2009（R17.2,32/64位）", L"KVTools2007X.arx",
     L"KVTools2007N.arx"},
    {L"R18.0", L"AutoCAD.Application.18", L"2010", L"AutoCAD2010（R18.0,32/64位）", L"KVTools2010X.arx",
     L"KVTools2010N.arx"},
    {L"R18.1", L"AutoCAD.Application.18.1", L"2011", L"AutoCAD2011（R18.1,32/64位）", L"KVTools2010X.arx",
     L"KVTools2010N.arx"},
    {L"R18.2", L"AutoCAD.Application.18.2", L"2012", L"AutoCAD2012（R18.2,32/64位）", L"KVTools2010X.arx",
     L"KVTools2010N.arx"},
    {L"R19.0", L"AutoCAD.Application.19", L"2013", L"AutoCAD2013（R19.0,32/64位）", L"KVTools2013X.arx",
     L"KVTools2013N.arx"},
    {L"R19.1", L"AutoCAD.Application.19.1", L"2014", L"AutoCAD2014（R19.1,32/64位）", L"KVTools2013X.arx",
     L"KVTools2013N.arx"},
    {L"R20.0", L"AutoCAD.Application.20", L"2015", L"AutoCAD2015（R20.0,32/64位）", L"KVTools2015X.arx",
     L"KVTools2015N.arx"},
    {L"R20.1", L"AutoCAD.Application.20.1", L"2016", L"AutoCAD2016（R20.1,32/64位）", L"KVTools2015X.arx",
     L"KVTools2015N.arx"},
    {L"R21.0", L"AutoCAD.Application.21", L"2017", L"AutoCAD2017（R21.0,32/64位）", L"KVTools2017X.arx",
     L"KVTools2017N.arx"},
    {L"R22.0", L"AutoCAD.Application.22", L"2018", L"AutoCAD2018（R22.0,32/64位）", L"KVTools2018X.arx",
     L"KVTools2018N.arx"},
    {L"R23.0", L"AutoCAD.Application.23", L"2019", L"AutoCAD2019（R23.0,32/64位）", L"KVTools2019X.arx",
     L"KVTools2019N.arx"},
    {L"R23.1", L"AutoCAD.Application.23.1", L"2020", L"AutoCAD2020（R23.1,仅64位）", L"KVTools2019X.arx",
     L"KVTools2019N.arx"},
    {L"R24.0", L"AutoCAD.Application.24", L"2021", L"AutoCAD2021（R24.0,仅64位）", L"KVTools2021X.arx",
     L"KVTools2021N.arx"},
    {L"R24.1", L"AutoCAD.Application.24.1", L"2022", L"AutoCAD2022（R24.1,仅64位）", L"KVTools2021X.arx",
     L"KVTools2021N.arx"},
    {L"R24.2", L"AutoCAD.Application.24.2", L"2023", L"AutoCAD2023（R24.2,仅64位）", L"KVTools2021X.arx",
     L"KVTools2021N.arx"},
    {L"R24.3", L"AutoCAD.Application.24.3", L"2024", L"AutoCAD2024（R24.3,仅64位）", L"KVTools2021X.arx",
     L"KVTools2021N.arx"},
    {L"R25.0", L"AutoCAD.Application.25.0", L"2025", L"AutoCAD2025（R25.0,仅64位）", L"KVTools2025X.arx",
     L"KVTools2025N.arx"},
};

const wchar_t kAutoCADKey[] = L"Software\\Autodesk\\AutoCAD";

CString LocalServerKey() { return CString(L"CLSID\\") + kAutoCADClsid + L"\\LocalServer32"; }

bool EndsWithNoCase(const CString& text, const wchar_t* tail) {
  CString upper = text;
  upper.MakeUpper();
  return upper.EndsWith(tail);
}

// Closes a key handle when the scope ends.
class CKeyHandle {
 public:
  CKeyHandle() = default;
  ~CKeyHandle() {
    if (m_key) RegCloseKey(m_key);
  }
  CKeyHandle(const CKeyHandle&) = delete;
  CKeyHandle& operator=(const CKeyHandle&) = delete;
  HKEY* operator&() { return &m_key; }
  operator HKEY() const { return m_key; }

 private:
  HKEY m_key = nullptr;
};

// Subkey i of an open key; ERROR_NO_MORE_ITEMS ends the enumeration.
LONG EnumSubkey(HKEY key, DWORD index, CString& name) {
  wchar_t buffer[256];
  DWORD size = static_cast<DWORD>(std::size(buffer));
  const LONG rc = RegEnumKeyExW(key, index, buffer, &size, nullptr, nullptr, nullptr, nullptr);
  if (rc == ERROR_SUCCESS) name = CString(buffer, static_cast<int>(size));
  return rc;
}

bool ReadText(HKEY key, const wchar_t* valueName, CString& text) {
  DWORD type = 0;
  std::string data;
  if (qreg::QueryValue(key, valueName, type, data) != ERROR_SUCCESS) return false;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
  text = qreg::DecodeRegSz(data);
  return true;
}

bool IsWow64() {
  BOOL wow64 = FALSE;
  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

// Release key names, product key names: UTF-16 code unit order, as the
// lists are sorted in.
int CompareUtf16(const CString& a, const CString& b) { return a.ToUtf16().compare(b.ToUtf16()); }

}  // namespace

CGetAutoCADVerInfo::CGetAutoCADVerInfo() {
  ScanView(0, 32);
  if (IsWow64()) ScanView(KEY_WOW64_64KEY, 64);
  Sort();
}

CString CGetAutoCADVerInfo::GetExecutablePath(const CString& location) {
  if (EndsWithNoCase(location, L".EXE")) return location;
  if (location.EndsWith(L"/")) return location + L"acad.exe";
  return location + L"/acad.exe";
}

void CGetAutoCADVerInfo::ScanView(DWORD viewFlag, int bitness) {
  CKeyHandle root;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kAutoCADKey, 0, KEY_READ | viewFlag, &root) != ERROR_SUCCESS) return;
  for (DWORD r = 0;; ++r) {
    CString release;
    const LONG rc = EnumSubkey(root, r, release);
    if (rc == ERROR_MORE_DATA) continue;  // a name longer than any key name: not a release
    if (rc != ERROR_SUCCESS) break;
    CKeyHandle releaseKey;
    if (RegOpenKeyExW(root, release, 0, KEY_READ | viewFlag, &releaseKey) != ERROR_SUCCESS) continue;
    for (DWORD p = 0;; ++p) {
      CString product;
      const LONG prc = EnumSubkey(releaseKey, p, product);
      if (prc == ERROR_MORE_DATA) continue;
      if (prc != ERROR_SUCCESS) break;
      CString location;
      {
        CKeyHandle productKey;
        if (RegOpenKeyExW(releaseKey, product, 0, KEY_READ | viewFlag, &productKey) != ERROR_SUCCESS) continue;
        if (!ReadText(productKey, L"AcadLocation", location)) continue;
      }
      const CString exe = GetExecutablePath(location);
      if (!afx::IsFile(exe)) continue;
      m_arrRelease.Add(release);
      m_arrProduct.Add(product);
      m_arrAcadPath.Add(exe);
      m_arrBitness.Add(bitness);
    }
  }
}

void CGetAutoCADVerInfo::Sort() {
  const int n = m_arrRelease.GetSize();
  for (int i = 0; i + 1 < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      const int byRelease = CompareUtf16(m_arrRelease[j], m_arrRelease[i]);
      if (byRelease < 0 || (byRelease == 0 && CompareUtf16(m_arrProduct[j], m_arrProduct[i]) < 0)) {
        std::swap(m_arrRelease[i], m_arrRelease[j]);
        std::swap(m_arrProduct[i], m_arrProduct[j]);
        std::swap(m_arrAcadPath[i], m_arrAcadPath[j]);
        std::swap(m_arrBitness[i], m_arrBitness[j]);
      }
    }
  }
}

int CGetAutoCADVerInfo::FindFirst(const CString& release) const {
  for (int i = 0; i < m_arrRelease.GetSize(); ++i) {
    if (m_arrRelease[i] == release) return i;
  }
  return -1;
}

BOOL CGetAutoCADVerInfo::IsInstalled(const CString& release) const { return FindFirst(release) >= 0; }

BOOL CGetAutoCADVerInfo::Is64Bit(const CString& release) const {
  const int i = FindFirst(release);
  return i >= 0 && m_arrBitness[i] == 64;
}

BOOL CGetAutoCADVerInfo::Is64BitByIndex(int index) const {
  const CAutoCADRelease* row = GetRelease(index);
  return row && Is64Bit(row->key);
}

CString CGetAutoCADVerInfo::GetLocation(const CString& release) const {
  const int i = FindFirst(release);
  return i >= 0 ? m_arrAcadPath[i] : CString();
}

const CAutoCADRelease* CGetAutoCADVerInfo::GetRelease(int index) {
  return index >= 0 && index < kAutoCADReleaseCount ? &kReleases[index] : nullptr;
}

CString CGetAutoCADVerInfo::GetReleaseKey(int index) {
  const CAutoCADRelease* row = GetRelease(index);
  return row ? CString(row->key) : CString();
}

CString CGetAutoCADVerInfo::GetProgID(int index) {
  const CAutoCADRelease* row = GetRelease(index);
  return row ? CString(row->progId) : CString();
}

CString CGetAutoCADVerInfo::GetProductName(int index) {
  const CAutoCADRelease* row = GetRelease(index);
  CString name;
  if (row) name.Format(L"%s%s", L"AutoCAD", row->year);
  else name.Format(L"E%d", index);
  return name;
}

CString CGetAutoCADVerInfo::GetLoadingName(int index) {
  const CAutoCADRelease* row = GetRelease(index);
  if (!row) return CString();
  const CString text(row->listText);
  const int bracket = text.Find(L'（');
  return bracket < 0 ? text : text.Left(bracket);
}

CString CGetAutoCADVerInfo::GetPlugInFileName(int index) {
  const CAutoCADRelease* row = GetRelease(index);
  if (!row) return CString();
  BOOL is64 = FALSE;
  if (IsWow64()) {
    const CGetAutoCADVerInfo scan;
    is64 = scan.Is64BitByIndex(index);
  }
  return CString(is64 && row->plugIn64 ? row->plugIn64 : row->plugIn32);
}

int CGetAutoCADVerInfo::GetRunningRelease(REFCLSID clsid, COleDispatchDriver* driver) {
  IUnknown* unknown = nullptr;
  if (FAILED(GetActiveObject(clsid, nullptr, &unknown)) || !unknown) return 0;
  IDispatch* dispatch = nullptr;
  const HRESULT hr = unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
  unknown->Release();
  if (FAILED(hr) || !dispatch) return 0;

  COleDispatchDriver local;
  COleDispatchDriver& app = driver ? *driver : local;
  app.AttachDispatch(dispatch);
  CString version;
  try {
    app.InvokeHelper(acad::kAppVersion, DISPATCH_PROPERTYGET, VT_BSTR, &version, VTS_NONE);
  } catch (const std::exception&) {
    // An editor that cannot tell its version cannot be used.
    return 0;
  }
  version.Trim();
  const CString number = version.Left(4);
  for (int i = 0; i < kAutoCADReleaseCount; ++i) {
    if (number == CString(kReleases[i].key + 1)) return i + 1;
  }
  return 0;
}

CString CSetCurrentAutoCAD::GetStartCommand(const CString& location) {
  CString command;
  if (EndsWithNoCase(location, L".EXE")) command.Format(L"%s /Automation", location);
  else if (location.EndsWith(L"/")) command.Format(L"%sacad.exe /Automation", location);
  else command.Format(L"%s/acad.exe /Automation", location);
  return command;
}

CSetCurrentAutoCAD::CSetCurrentAutoCAD(const CString& location) {
  if (location.GetLength() < 10) return;
  const CString command = GetStartCommand(location);
  CKeyHandle key;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, LocalServerKey(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  if (qreg::QueryValue(key, L"", m_dwOldType, m_oldData) != ERROR_SUCCESS) return;
  if (m_dwOldType == REG_SZ || m_dwOldType == REG_EXPAND_SZ) m_strOldServer = qreg::DecodeRegSz(m_oldData);
  const std::string data = qreg::EncodeRegSz(command, true);
  if (RegSetValueExW(key, L"", 0, REG_SZ, reinterpret_cast<const BYTE*>(data.data()),
                     static_cast<DWORD>(data.size())) != ERROR_SUCCESS) {
    return;
  }
  m_bChanged = true;
}

CSetCurrentAutoCAD::~CSetCurrentAutoCAD() {
  // Whatever was there goes back exactly, an empty command included.
  if (!m_bChanged) return;
  CKeyHandle key;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, LocalServerKey(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  RegSetValueExW(key, L"", 0, m_dwOldType, reinterpret_cast<const BYTE*>(m_oldData.data()),
                 static_cast<DWORD>(m_oldData.size()));
}
