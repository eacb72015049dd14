// KVT_QLTXWJ: purges the drawing's unreferenced named objects through the
// editor's -PURGE: once for every kind, or "PurgeCount" + 1 passes over the
// kinds asked for (a pass can free what the one before still used).
#pragma once

#include "module/kwtcmdbase.h"

class CBatPurge : public CKWTCmdBase {
 public:
  CBatPurge();
  BOOL Execute();

 private:
  // The kinds in the order they are purged, each with its answer to
  // -PURGE's kind question.
  struct Kind {
    const wchar_t* valueName;
    const wchar_t* answer;
    int flag = 1;
  };
  Kind m_kinds[8] = {{L"HasBlock", L"B"},    {L"HasDimStyle", L"D"}, {L"HasLayer", L"LA"},
                     {L"HasLineType", L"LT"}, {L"HasPlotType", L"P"}, {L"HasShape", L"SH"},
                     {L"HasTextStyle", L"ST"}, {L"HasMLineType", L"M"}};
  int m_nPurgeCount = 0;
};
