#include "batentity.h"

#include "batlayer.h"
#include "editwalk.h"
#include "formula/matching.h"
#include "module/dbopen.h"
#include "module/xyzbasedraw.h"

CBatEntity::CBatEntity() {
  SetCommandName(L"KVT_XGSTSX");
  ReadParams();
}

CBatEntity::~CBatEntity() {
  SaveIValue(L"TotalCount", m_nTotalCount);
  SaveIValue(L"EditCount", m_nEditCount);
}

void CBatEntity::ReadParams() {
  ReadIValue(L"HasModel", m_nHasModel, 1);
  ReadIValue(L"HasPaper", m_nHasPaper, 0);
  ReadIValue(L"HasBlock", m_nHasBlock, 1);
  ReadIValue(L"HasLayer", m_nHasLayer, 0);
  ReadIValue(L"LayerOperator", m_nLayerOperator, 0);
  ReadSValue(L"Layer", m_strLayer, L"");
  ReadIValue(L"HasType", m_nHasType, 0);
  ReadIValue(L"TypeOperator", m_nTypeOperator, 0);
  ReadSValue(L"Type", m_strType, L"");
  ReadIValue(L"HasColor", m_nHasColor, 0);
  ReadIValue(L"ColorOperate", m_nColorOperate, 0);
  ReadIValue(L"Color", m_nColor, 1);
  ReadIValue(L"MaxColor", m_nMaxColor, 1);
  ReadIValue(L"MinColor", m_nMinColor, 6);
  ReadIValue(L"HasWeight", m_nHasWeight, 0);
  ReadIValue(L"WeightOperator", m_nWeightOperator, 0);
  ReadIValue(L"Weight", m_nWeight, 0);
  ReadIValue(L"MaxWeight", m_nMaxWeight, 0);
  ReadIValue(L"MinWeight", m_nMinWeight, 0);
  ReadIValue(L"HasFactor", m_nHasFactor, 0);
  ReadIValue(L"FactorOperator", m_nFactorOperator, 0);
  ReadDValue(L"Factor", m_dFactor, 0);
  ReadDValue(L"MaxFactor", m_dMaxFactor, 0);
  ReadDValue(L"MinFactor", m_dMinFactor, 0);
  ReadIValue(L"EntityOperator", m_nEntityOperator, 0);
  ReadIValue(L"EditLayer", m_nEditLayer, 0);
  ReadSValue(L"NewLayer", m_strNewLayer, L"");
  ReadIValue(L"EditColor", m_nEditColor, 0);
  ReadIValue(L"NewColor", m_nNewColor, 1);
  ReadIValue(L"EditFactor", m_nEditFactor, 0);
  ReadDValue(L"NewFactor", m_dNewFactor, 1);
  ReadIValue(L"EditType", m_nEditType, 0);
  ReadSValue(L"NewType", m_strNewType, L"");
  ReadIValue(L"EditWeight", m_nEditWeight, 0);
  ReadIValue(L"NewWeight", m_nNewWeight, 0);
}

AcDbObjectId CBatEntity::GetLinetypeId(const CString& name) { return CBatLayer::GetLinetypeId(name); }

BOOL CBatEntity::Execute() {
  kvtedit::FilterCodes codes;
  codes.Text(L"LayerOperator", m_nHasLayer != 0, m_nLayerOperator);
  codes.Text(L"TypeOperator", m_nHasType != 0, m_nTypeOperator);
  codes.Number(L"ColorOperate", m_nHasColor != 0, m_nColorOperate);
  codes.Number(L"WeightOperator", m_nHasWeight != 0, m_nWeightOperator);
  codes.Number(L"FactorOperator", m_nHasFactor != 0, m_nFactorOperator);
  if (!codes.CheckAll()) return FALSE;
  if (m_nEditType != 0) GetLinetypeId(m_strNewType);
  kvtedit::EditSpaces spaces;
  spaces.model = m_nHasModel != 0;
  spaces.paper = m_nHasPaper != 0;
  spaces.blocks = m_nHasBlock != 0;
  return kvtedit::WalkBlocks(m_pWorkDb, spaces, [this](AcDbBlockTableRecord* block) { ScanBlock(block); });
}

void CBatEntity::ScanBlock(AcDbBlockTableRecord* block) {
  for (const AcDbObjectId& id : block->entityIds()) {
    if (id.isErased()) continue;
    bool match = false;
    {
      kvt::Opened<AcDbEntity> entity;
      if (!entity.open(id, AcDb::kForRead)) continue;
      match = IsEntityMatch(entity.get());
    }
    if (!match) continue;
    ++m_nTotalCount;
    if (ModifyEntity(id)) ++m_nEditCount;
  }
}

BOOL CBatEntity::IsEntityMatch(const AcDbEntity* entity) const {
  if (m_nHasLayer != 0 &&
      !CINMatchingString::IsMatch(GetEntityLayer(entity, TRUE), m_strLayer, FALSE, m_nLayerOperator))
    return FALSE;
  if (m_nHasColor != 0 &&
      !CINMatchingInt::IsMatch(entity->colorIndex(), m_nColor, m_nMinColor, m_nMaxColor, m_nColorOperate))
    return FALSE;
  if (m_nHasType != 0) {
    CXYZBaseDraw draw;
    // An entity that never named its line type follows its layer.
    AcDbObjectId linetype = entity->linetypeId();
    if (linetype.isNull() && m_pWorkDb != nullptr) linetype = m_pWorkDb->byLayerLinetype();
    if (!CINMatchingString::IsMatch(draw.GetLinetypeName(linetype), m_strType, FALSE, m_nTypeOperator))
      return FALSE;
  }
  if (m_nHasWeight != 0 &&
      !CINMatchingInt::IsMatch(entity->lineWeight(), m_nWeight, m_nMinWeight, m_nMaxWeight, m_nWeightOperator))
    return FALSE;
  if (m_nHasFactor != 0 && !CINMatchingDouble::IsMatch(entity->linetypeScale(), m_dFactor, m_dMinFactor,
                                                       m_dMaxFactor, m_nFactorOperator))
    return FALSE;
  return TRUE;
}

BOOL CBatEntity::ModifyEntity(AcDbObjectId id) {
  if (m_nEntityOperator == 0) return TRUE;
  kvt::Opened<AcDbEntity> entity;
  if (!entity.open(id, AcDb::kForWrite)) return FALSE;
  if (m_nEntityOperator == 2) return entity->erase() == Acad::eOk ? TRUE : FALSE;
  // Every selected change is made; the entity counts when all of them took.
  bool applied = true;
  if (m_nEditLayer != 0) {
    CXYZBaseDraw draw;
    const AcDbObjectId layer = draw.GetLayerId(m_strNewLayer);
    applied = !layer.isNull() && entity->setLayer(layer, true, false) == Acad::eOk && applied;
  }
  if (m_nEditColor != 0)
    applied = entity->setColorIndex(static_cast<Adesk::UInt16>(m_nNewColor & 0xFFFF), true) == Acad::eOk && applied;
  if (m_nEditFactor != 0) applied = entity->setLinetypeScale(m_dNewFactor, true) == Acad::eOk && applied;
  if (m_nEditType != 0) {
    const AcDbObjectId linetype = GetLinetypeId(m_strNewType);
    applied = !linetype.isNull() && entity->setLinetype(linetype, true) == Acad::eOk && applied;
  }
  if (m_nEditWeight != 0)
    applied = entity->setLineWeight(static_cast<AcDb::LineWeight>(m_nNewWeight), true) == Acad::eOk && applied;
  return applied ? TRUE : FALSE;
}
