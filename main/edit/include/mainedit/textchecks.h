// The checks of OK of the single-line text sheet's change pages (修改参数一,
// 修改参数二): texts trimmed in place first, numbers read by their leading
// number, the first failure shown with its message.
#pragma once

#include "mainedit/editparams.h"

BOOL CheckTextLayerStyle(CTextParams& p);
BOOL CheckTextChanges(CTextParams& p);
