// The standard plot scales both plot sheets list, "1:1" to "100:1": each
// sheet's scale list puts its own entries around them ("自定义" and a fit
// entry before, the new plot's "按短边尺寸缩放" after).
#pragma once

#include <vector>

#include "afx/cstring.h"

const std::vector<CString>& StandardPlotScales();
// The position of the scale "mm:pu" among them, or -1.
int FindStandardPlotScale(const CString& mm, const CString& pu);
// A standard scale's millimetres (before its colon) and drawing units
// (after it).
void StandardPlotScaleTexts(int position, CString& mm, CString& pu);
// The list entries before, the standard scales, the entries after.
std::vector<CString> ScaleListAround(std::initializer_list<const wchar_t*> before,
                                     std::initializer_list<const wchar_t*> after);
