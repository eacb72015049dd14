#include "maincore/controltip.h"

CString ConvertControlTip(const CString& text) {
  CString tip = text;
  const int breaks = tip.Replace(L"\n", L"<br>");
  tip.Replace(L"$1", L"<ct=0xFF00FF><al_c>");
  tip.Replace(L"$2", breaks > 0 ? L"<br><ct=0xFF0000><hr=100%><br><ct=0x008000><al_l>注："
                                : L"<br><ct=0xFF0000><hr=100%><br><ct=0x008000>注：");
  return tip;
}
