/*
 * Reads and writes program options as registry values below the product key's SystemParam subkey,
 * with a default given at each integer read. The work file path is the exception: it sits directly
 * under the product key.
 */
#include "maincore/systemvariable.h"

#include <algorithm>

#include "registry/winreg.h"
#include "settings/productkey.h"

CSystemVariable::CSystemVariable() { m_strKeyPath.Format(L"%s\\SystemParam", kQorProductKey); }

CSystemVariable::~CSystemVariable() = default;

// The clamp runs after the default is applied: 0 reads as 1 and 61 as 60, but a stored -1 reads as
// 5.
int CSystemVariable::GetTryAgain() const { return std::clamp(GetIValue(L"TryAgain", 5), 1, 60); }

CRect CSystemVariable::GetWindowRect() const {
  CRect rect;
  rect.left = GetIValue(L"WindowPosx", 0);
  // The odd spelling is the stored name; changing it on one side only would lose the position.
  rect.top = GetIValue(L"GetWindowPosy", 0);
  rect.right = rect.left + GetIValue(L"WindowWidth", 0);
  rect.bottom = rect.top + GetIValue(L"WindowHeigh", 0);
  return rect;
}

void CSystemVariable::SetWindowRect(LONG left, LONG top, LONG right, LONG bottom) {
  SetIValue(L"WindowPosx", left);
  SetIValue(L"GetWindowPosy", top);
  SetIValue(L"WindowWidth", right - left);
  SetIValue(L"WindowHeigh", bottom - top);
}

int CSystemVariable::GetColumnWidth(int column) const {
  static const int kDefaults[] = {150, 500, 100};
  CString name;
  name.Format(L"ColumnWidth%d", column);
  // The range test keeps other column numbers from indexing past the array.
  return GetIValue(name, column >= 0 && column < 3 ? kDefaults[column] : 100);
}

int CSystemVariable::GetCmdShow(const CString& command) const { return GetIValue(CString(L"CmdShow-") + command, 0); }

void CSystemVariable::SetCmdShow(const CString& command, int value) { SetIValue(CString(L"CmdShow-") + command, value); }

CString CSystemVariable::GetWorkFile() const {
  CString file;
  if (!CQORRegeditBase::ReadKeyVal(HKEY_CURRENT_USER, kQorProductKey, L"WorkFile", kRegText, &file)) return CString();
  return file;
}

void CSystemVariable::SetWorkFile(const CString& file) {
  CQORRegeditBase::WriteKeyVal(HKEY_CURRENT_USER, kQorProductKey, L"WorkFile", kRegText, &file, 1);
}
