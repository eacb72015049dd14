// KVT_XGTCCS: takes the drawing's layers that pass up to nine conditions
// (name, line type, colour, line weight, on, frozen, locked, plotted, in
// use), or every layer, and counts, changes (name, colour, line type, line
// weight, on, frozen, locked, plotted) or erases them. Leaves "TotalCount"
// and "EditCount" in its profile.
#pragma once

#include "afx/cstring.h"
#include "arx/db/db.h"
#include "module/kwtcmdbase.h"

class CBatLayer : public CKWTCmdBase {
 public:
  CBatLayer();
  ~CBatLayer() override;
  BOOL Execute();

  // The line type of that name in the working drawing, loaded from the
  // line-type files of the control options (LineFile1, then LineFile2) when
  // the drawing has none of that name that is not erased; null when neither
  // file has it.
  static AcDbObjectId GetLinetypeId(const CString& name);

 private:
  // A condition on a number: whether it is used, its code and values.
  struct NumberCondition {
    int has = 0, code = 0, value = 0, high = 0, low = 0;
  };
  void ReadParams();
  void ReadCondition(const wchar_t* has, const wchar_t* code, const wchar_t* value, NumberCondition& condition,
                     int valueDefault, const wchar_t* high = nullptr, const wchar_t* low = nullptr, int highDefault = 0,
                     int lowDefault = 0);
  BOOL ModifyLayers();
  BOOL IsLayerMatch(AcDbLayerTableRecord* layer);
  BOOL ModifyLayer(AcDbLayerTableRecord* layer);
  static bool IsMatch(int value, const NumberCondition& condition);

  int m_nLayerFind = 0;
  int m_nHasLayerName = 0, m_nLayerNameOperator = 0;
  CString m_strLayerName;
  int m_nHasLayerType = 0, m_nLayerTypeOperator = 0;
  CString m_strLayerType;
  NumberCondition m_color, m_weight, m_show, m_frozen, m_lock, m_plot, m_use;
  int m_nLayerOperator = 0;
  int m_nEditLayerName = 0;
  CString m_strNewLayerName;
  int m_nEditLayerColor = 0, m_nNewLayerColor = 1;
  int m_nEditLayerShow = 0, m_nNewLayerShow = 0;
  int m_nEditLayerType = 0;
  CString m_strNewLayerType;
  int m_nEditLayerWeight = 0, m_nNewLayerWeight = 0;
  int m_nEditLayerFrozen = 0, m_nNewLayerFrozen = 0;
  int m_nEditLayerLock = 0, m_nNewLayerLock = 0;
  int m_nEditLayerPlot = 0, m_nNewLayerPlot = 0;
  int m_nTotalCount = 0, m_nEditCount = 0;
};
