#include "maincore/namecheck.h"

#include "mainui/uiseams.h"

BOOL CheckInfoName(CString& name, const std::vector<CString>* items, int ownIndex) {
  name.Trim();
  if (name.IsEmpty()) {
    qorui::MessageBox(L"名称不能为空，请重新输入信息名称！", L"名称为空", MB_OK | MB_ICONINFORMATION);
    return FALSE;
  }
  if (items) {
    for (int i = 0; i < static_cast<int>(items->size()); ++i) {
      if (i == ownIndex || (*items)[i] != name) continue;
      qorui::MessageBox(L"指定名称已经存在，请重新输入信息名称！", L"名称重复", MB_OK | MB_ICONINFORMATION);
      return FALSE;
    }
  }
  return TRUE;
}
