#include <wx/app.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/menu.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "KVTGlobeFunction.h"
#include "afx/crt.h"
#include "maincore/autocadinfo.h"
#include "maincore/comcmdbase.h"
#include "plenarsdkhost.h"
#include "settings/productkey.h"
#include "settings/regeditbase.h"

namespace {

IPlenarSdkHost* g_host = nullptr;

// A new narrow buffer with the text in UTF-8 and a terminating zero.
void NewBuffer(const CString& text, char*& out) {
  const std::string bytes = text.ToUtf8String();
  char* buffer = new char[bytes.size() + 1];
  std::memcpy(buffer, bytes.data(), bytes.size());
  buffer[bytes.size()] = '\0';
  out = buffer;
}

std::vector<long> SelectedRowsFromTheEnd(wxListCtrl* list) {
  std::vector<long> rows;
  for (long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
       row = list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    rows.push_back(row);
  std::sort(rows.rbegin(), rows.rend());
  return rows;
}

int ReleaseIndex() { return g_host ? g_host->GetAutoCADIndex() : 0; }

}  // namespace

void SetPlenarSdkHost(IPlenarSdkHost* host) { g_host = host; }

CKVTGlobeFunction::CKVTGlobeFunction() = default;
CKVTGlobeFunction::CKVTGlobeFunction(const CKVTGlobeFunction&) = default;
CKVTGlobeFunction& CKVTGlobeFunction::operator=(const CKVTGlobeFunction&) = default;
CKVTGlobeFunction::~CKVTGlobeFunction() = default;

wxFrame* CKVTGlobeFunction::GetMainWnd() { return g_host ? g_host->GetMainWnd() : nullptr; }

wxApp* CKVTGlobeFunction::GetWinApp() { return g_host ? g_host->GetWinApp() : nullptr; }

wxMenuBar* CKVTGlobeFunction::GetMainMenu() {
  wxFrame* frame = GetMainWnd();
  return frame ? frame->GetMenuBar() : nullptr;
}

wxListCtrl* CKVTGlobeFunction::GetMainList() { return g_host ? g_host->GetMainList() : nullptr; }

wxToolBar* CKVTGlobeFunction::GetToolBar() { return nullptr; }
wxStatusBar* CKVTGlobeFunction::GetMainStatusBar() { return nullptr; }
IDispatch* CKVTGlobeFunction::GetAutoCADApplication() { return nullptr; }

int CKVTGlobeFunction::GetFileCount() {
  wxListCtrl* list = GetMainList();
  return list ? list->GetItemCount() : 0;
}

int CKVTGlobeFunction::GetFileName(int row, char*& out) {
  wxListCtrl* list = GetMainList();
  if (!list || row < 0 || row >= list->GetItemCount()) return 0;
  // The folder ("文件路径") and the file name ("文件名称"), joined by one "/".
  CString folder = list->GetItemText(row, 1);
  const CString name = list->GetItemText(row, 0);
  if (!folder.EndsWith(L"/")) folder += L"/";
  NewBuffer(folder + name, out);
  return 1;
}

int CKVTGlobeFunction::GetSelectFileCount() {
  wxListCtrl* list = GetMainList();
  return list ? list->GetSelectedItemCount() : 0;
}

int CKVTGlobeFunction::GetSelectFileName(int position, char*& out) {
  wxListCtrl* list = GetMainList();
  if (!list) return 0;
  const std::vector<long> rows = SelectedRowsFromTheEnd(list);
  if (position < 0 || position >= static_cast<int>(rows.size())) return 0;
  return GetFileName(static_cast<int>(rows[position]), out);
}

double CKVTGlobeFunction::GetApplicationVersion() { return kProgramVersion; }

int CKVTGlobeFunction::GetApplicationLocation(char*& out) {
  const CString key = CGetAutoCADVerInfo::GetReleaseKey(ReleaseIndex());
  CString location;
  if (!key.IsEmpty()) location = CGetAutoCADVerInfo().GetLocation(key);
  NewBuffer(location, out);
  return 1;
}

double CKVTGlobeFunction::GetCurrentAutoCADVersion() {
  // The release key of the table ("R21.0" for index 14); an index outside
  // it answers the oldest release.
  const CString key = CGetAutoCADVerInfo::GetReleaseKey(ReleaseIndex());
  return key.IsEmpty() ? 15.0 : _wtof(key.Mid(1));
}

void CKVTGlobeFunction::CopyString(const CString& text, char*& out) { NewBuffer(text, out); }

// ---------------------------------------------------------------------------

CParamReadAndSave::CParamReadAndSave() { m_strKeyPath.Format(L"SOFTWARE\\%s\\%s\\QORSoftProf\\", kQorCompanyName, kQorProductName); }
CParamReadAndSave::CParamReadAndSave(const CParamReadAndSave&) = default;
CParamReadAndSave& CParamReadAndSave::operator=(const CParamReadAndSave&) = default;
CParamReadAndSave::~CParamReadAndSave() = default;

int CParamReadAndSave::SaveSValue(const CString& name, const CString& value) {
  return CQORRegeditBase::WriteKeyVal(HKEY_CURRENT_USER, m_strKeyPath, name, kRegText, &value, 1);
}

int CParamReadAndSave::SaveIValue(const CString& name, const int& value) {
  return CQORRegeditBase::WriteKeyVal(HKEY_CURRENT_USER, m_strKeyPath, name, kRegInteger, &value, 1);
}

int CParamReadAndSave::SaveDValue(const CString& name, const double& value) {
  return CQORRegeditBase::WriteKeyVal(HKEY_CURRENT_USER, m_strKeyPath, name, kRegDouble, &value, 1);
}

int CParamReadAndSave::ReadSValue(const CString& name, CString& out, const CString& def) {
  if (CQORRegeditBase::ReadKeyVal(HKEY_CURRENT_USER, m_strKeyPath, name, kRegText, &out)) return TRUE;
  out = def;
  return FALSE;
}

int CParamReadAndSave::ReadIValue(const CString& name, int& out, const int& def) {
  if (CQORRegeditBase::ReadKeyVal(HKEY_CURRENT_USER, m_strKeyPath, name, kRegInteger, &out)) return TRUE;
  out = def;
  return FALSE;
}

int CParamReadAndSave::ReadDValue(const CString& name, double& out, const double& def) {
  if (CQORRegeditBase::ReadKeyVal(HKEY_CURRENT_USER, m_strKeyPath, name, kRegDouble, &out)) return TRUE;
  out = def;
  return FALSE;
}
