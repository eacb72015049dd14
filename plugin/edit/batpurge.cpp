#include "batpurge.h"

#include <algorithm>

#include "arx/services/aced.h"

CBatPurge::CBatPurge() {
  SetCommandName(L"KVT_QLTXWJ");
  // The profile's order of the values, which is not the order of purging.
  for (const wchar_t* name : {L"HasBlock", L"HasDimStyle", L"HasLineType", L"HasLayer", L"HasMLineType", L"HasPlotType",
                              L"HasShape", L"HasTextStyle"}) {
    Kind* kind = std::find_if(std::begin(m_kinds), std::end(m_kinds),
                              [name](const Kind& k) { return CString(k.valueName) == name; });
    ReadIValue(name, kind->flag, 1);
  }
  ReadIValue(L"PurgeCount", m_nPurgeCount, 0);
}

BOOL CBatPurge::Execute() {
  const bool all = std::all_of(std::begin(m_kinds), std::end(m_kinds), [](const Kind& k) { return k.flag != 0; });
  if (all) {
    acedCommandS(RTSTR, L"-PURGE", RTSTR, L"A", RTSTR, L"", RTSTR, L"N", RTNONE);
    return TRUE;
  }
  for (long pass = 0; pass < static_cast<long>(m_nPurgeCount) + 1; ++pass) {
    for (const Kind& kind : m_kinds) {
      if (kind.flag != 0) acedCommandS(RTSTR, L"-PURGE", RTSTR, kind.answer, RTSTR, L"", RTSTR, L"N", RTNONE);
    }
  }
  return TRUE;
}
