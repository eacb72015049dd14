#include "mainplot/plotscales.h"

const std::vector<CString>& StandardPlotScales() {
  static const std::vector<CString> scales = {L"1:1",  L"1:2",  L"1:4",   L"1:8", L"1:10", L"1:16", L"1:20",
                                              L"1:30", L"1:40", L"1:50",  L"1:100", L"2:1", L"4:1",  L"8:1",
                                              L"10:1", L"100:1"};
  return scales;
}

int FindStandardPlotScale(const CString& mm, const CString& pu) {
  const CString ratio = mm + L":" + pu;
  const std::vector<CString>& scales = StandardPlotScales();
  for (size_t i = 0; i < scales.size(); ++i)
    if (scales[i] == ratio) return static_cast<int>(i);
  return -1;
}

void StandardPlotScaleTexts(int position, CString& mm, CString& pu) {
  const CString& scale = StandardPlotScales().at(static_cast<size_t>(position));
  const int colon = scale.Find(L':');
  mm = scale.Left(colon);
  pu = scale.Mid(colon + 1);
}

std::vector<CString> ScaleListAround(std::initializer_list<const wchar_t*> before,
                                     std::initializer_list<const wchar_t*> after) {
  std::vector<CString> entries(before.begin(), before.end());
  entries.insert(entries.end(), StandardPlotScales().begin(), StandardPlotScales().end());
  entries.insert(entries.end(), after.begin(), after.end());
  return entries;
}
