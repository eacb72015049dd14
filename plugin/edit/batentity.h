// KVT_XGSTSX: finds the entities of the chosen spaces that pass up to five
// conditions (layer, colour, line type, line weight, line-type scale) and
// counts, changes (layer, colour, line-type scale, line type, line weight)
// or erases them. Leaves "TotalCount" and "EditCount" in its profile.
#pragma once

#include "afx/cstring.h"
#include "arx/db/db.h"
#include "module/kwtcmdbase.h"

class CBatEntity : public CKWTCmdBase {
 public:
  CBatEntity();
  ~CBatEntity() override;
  BOOL Execute();

  // The line type of that name, as the layer command finds or loads it.
  static AcDbObjectId GetLinetypeId(const CString& name);

 private:
  void ReadParams();
  void ScanBlock(AcDbBlockTableRecord* block);
  BOOL IsEntityMatch(const AcDbEntity* entity) const;
  BOOL ModifyEntity(AcDbObjectId id);

  int m_nHasModel = 1, m_nHasPaper = 0, m_nHasBlock = 1;
  int m_nHasLayer = 0, m_nLayerOperator = 0;
  CString m_strLayer;
  int m_nHasType = 0, m_nTypeOperator = 0;
  CString m_strType;
  int m_nHasColor = 0, m_nColorOperate = 0, m_nColor = 1, m_nMaxColor = 1, m_nMinColor = 6;
  int m_nHasWeight = 0, m_nWeightOperator = 0, m_nWeight = 0, m_nMaxWeight = 0, m_nMinWeight = 0;
  int m_nHasFactor = 0, m_nFactorOperator = 0;
  double m_dFactor = 0, m_dMaxFactor = 0, m_dMinFactor = 0;
  int m_nEntityOperator = 0;
  int m_nEditLayer = 0;
  CString m_strNewLayer;
  int m_nEditColor = 0, m_nNewColor = 1;
  int m_nEditFactor = 0;
  double m_dNewFactor = 1;
  int m_nEditType = 0;
  CString m_strNewType;
  int m_nEditWeight = 0, m_nNewWeight = 0;
  int m_nTotalCount = 0, m_nEditCount = 0;
};
