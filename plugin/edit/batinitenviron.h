// KVT_CJWDHJ (profile KVT_TZWDHJ): makes the drawing hold a given set of
// layers and text styles, creating the missing ones and, where an entry
// says so, bringing an existing one to the entry's properties. Leaves
// "NewLayerCount", "EditLayerCount", "NewStyleCount" and "EditStyleCount"
// in its profile.
#pragma once

#include <vector>

#include "afx/cstring.h"
#include "arx/db/db.h"
#include "module/kwtcmdbase.h"

class CBatInitEnviron : public CKWTCmdBase {
 public:
  CBatInitEnviron();
  ~CBatInitEnviron() override;
  BOOL Execute();

 private:
  struct LayerEntry {
    CString name, linetype;
    int color = 1, weight = 0, hide = 0, frozen = 0, lock = 0, notPlot = 0, change = 0;
  };
  struct StyleEntry {
    CString name, font, bigFont;
    double height = 0, angle = 0, factor = 1;
    int change = 0, vertical = 0, reverse = 0, mirror = 0;
  };
  BOOL ReadParams();
  BOOL CreateLayers();
  BOOL CreateTextStyles();
  // The entry's properties on the record; FALSE when one was refused.
  bool ApplyLayer(AcDbLayerTableRecord* layer, const LayerEntry& entry);
  bool ApplyStyle(AcDbTextStyleTableRecord* style, const StyleEntry& entry);
  void ClearLists();

  int m_nNewLayerCount = 0, m_nEditLayerCount = 0, m_nNewStyleCount = 0, m_nEditStyleCount = 0;
  std::vector<LayerEntry> m_layers;
  std::vector<StyleEntry> m_styles;
};
