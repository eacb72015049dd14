#include "settings/multthreadregedit.h"

#include "settings/productkey.h"

namespace {

template <typename T>
BOOL ReadWithDefault(const CString& name, RegValueType type, T& value, const T& def) {
  value = def;
  const BOOL ok = CQORRegeditBase::ReadKeyVal(HKEY_CURRENT_USER, CMultThreadRegedit::GetKeyPath(), name, type, &value);
  if (!ok) value = def;
  return ok;
}

template <typename T>
BOOL Write(const CString& name, RegValueType type, const T& value) {
  return CQORRegeditBase::WriteKeyVal(HKEY_CURRENT_USER, CMultThreadRegedit::GetKeyPath(), name, type, &value, 1);
}

int ReadProgress(const wchar_t* name) {
  int value = 0;
  ReadWithDefault(name, kRegInteger, value, 0);
  return value;
}

}  // namespace

CMultThreadRegedit::~CMultThreadRegedit() = default;

CString CMultThreadRegedit::GetKeyPath() {
  CString key;
  key.Format(L"SOFTWARE\\%s\\%s\\MultThread", kQorCompanyName, kQorProductName);
  return key;
}

int CMultThreadRegedit::GetFileIndex() { return ReadProgress(L"FileIndex"); }
int CMultThreadRegedit::GetDoStatic() { return ReadProgress(L"DoStatic"); }
int CMultThreadRegedit::GetPageCount() { return ReadProgress(L"PageCount"); }
int CMultThreadRegedit::GetPageIndex() { return ReadProgress(L"PageIndex"); }
BOOL CMultThreadRegedit::SetFileIndex(int value) { return Write(L"FileIndex", kRegInteger, value); }
BOOL CMultThreadRegedit::SetDoStatic(int value) { return Write(L"DoStatic", kRegInteger, value); }
BOOL CMultThreadRegedit::SetPageCount(int value) { return Write(L"PageCount", kRegInteger, value); }
BOOL CMultThreadRegedit::SetPageIndex(int value) { return Write(L"PageIndex", kRegInteger, value); }

BOOL CMultThreadRegedit::ReadIValue(const CString& name, int& value, int def) {
  return ReadWithDefault(name, kRegInteger, value, def);
}
BOOL CMultThreadRegedit::ReadDValue(const CString& name, double& value, double def) {
  return ReadWithDefault(name, kRegDouble, value, def);
}
BOOL CMultThreadRegedit::ReadSValue(const CString& name, CString& value, const CString& def) {
  return ReadWithDefault(name, kRegText, value, def);
}
BOOL CMultThreadRegedit::WriteIValue(const CString& name, int value) { return Write(name, kRegInteger, value); }
BOOL CMultThreadRegedit::WriteDValue(const CString& name, double value) { return Write(name, kRegDouble, value); }
BOOL CMultThreadRegedit::WriteSValue(const CString& name, const CString& value) { return Write(name, kRegText, value); }
