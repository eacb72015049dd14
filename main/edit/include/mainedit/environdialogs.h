// The environment sheet's entry dialogs (新建图层, 新建文本样式) as records,
// and the description its pages show beside the list for the selected entry.
#pragma once

#include <vector>

#include "mainedit/editparams.h"
#include "mainedit/editwindows.h"

// One layer entry, added or edited; the names it must not repeat are the
// page's other entries.
class CNewLayerDlg : public CEditWindowRecord {
 public:
  static constexpr int kTemplateId = 336;
  CNewLayerDlg() : CEditWindowRecord(kTemplateId) {}
  // The name and line type trimmed; an empty or repeated name (letter case
  // aside) or an empty line type keeps the dialog open after its message.
  BOOL CheckOk() override;

  CEnvironLayer m_layer;
  std::vector<CString> m_names;
};

class CNewStyleDlg : public CEditWindowRecord {
 public:
  static constexpr int kTemplateId = 15062;
  CNewStyleDlg() : CEditWindowRecord(kTemplateId) {}
  // Name and font trimmed and not empty, the name not repeated, height at
  // least 0, width factor above 0.
  BOOL CheckOk() override;

  CEnvironStyle m_style;
  std::vector<CString> m_names;
};

// The text beside the list for the selected entry.
CString DescribeLayer(const CEnvironLayer& layer);
CString DescribeStyle(const CEnvironStyle& style);
