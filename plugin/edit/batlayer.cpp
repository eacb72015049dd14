#include "batlayer.h"

#include "arx/services/aced.h"
#include "arx/services/adslib.h"
#include "editwalk.h"
#include "formula/matching.h"
#include "module/dbopen.h"
#include "module/xyzbasedraw.h"
#include "settings/commandcontrol.h"

namespace {

// The layer name as a selection filter's pattern: its wildcard characters
// taken as they are.
CString LiteralPattern(const CString& name) {
  CString out;
  for (int i = 0; i < name.GetLength(); ++i) {
    if (std::wcschr(L"#@.*?~[]-,`", name[i]) != nullptr) out += L'`';
    out += name[i];
  }
  return out;
}

// Whether any entity of model space or a layout lies on the layer.
bool LayerInUse(const CString& name) {
  const CString pattern = LiteralPattern(name);
  resbuf* filter = acutBuildList(8, pattern.wc_str(), 0);
  ads_name set;
  Adesk::Int32 length = 0;
  if (acedSSGet(L"X", nullptr, nullptr, filter, set) == RTNORM) {
    if (acedSSLength(set, &length) != RTNORM) length = 0;
    acedSSFree(set);
  }
  acutRelRb(filter);
  return length > 0;
}

}  // namespace

CBatLayer::CBatLayer() {
  SetCommandName(L"KVT_XGTCCS");
  ReadParams();
}

CBatLayer::~CBatLayer() {
  SaveIValue(L"TotalCount", m_nTotalCount);
  SaveIValue(L"EditCount", m_nEditCount);
}

void CBatLayer::ReadCondition(const wchar_t* has, const wchar_t* code, const wchar_t* value, NumberCondition& condition,
                              int valueDefault, const wchar_t* high, const wchar_t* low, int highDefault,
                              int lowDefault) {
  ReadIValue(has, condition.has, 0);
  ReadIValue(code, condition.code, 0);
  ReadIValue(value, condition.value, valueDefault);
  if (high != nullptr) {
    ReadIValue(high, condition.high, highDefault);
    ReadIValue(low, condition.low, lowDefault);
  } else {
    // A truth value stands for both ends of a range.
    condition.high = condition.low = condition.value;
  }
}

void CBatLayer::ReadParams() {
  ReadIValue(L"LayerFind", m_nLayerFind, 0);
  ReadIValue(L"HasLayerName", m_nHasLayerName, 0);
  ReadIValue(L"LayerNameOperator", m_nLayerNameOperator, 0);
  ReadSValue(L"LayerName", m_strLayerName, L"");
  ReadIValue(L"HasLayerType", m_nHasLayerType, 0);
  ReadIValue(L"LayerTypeOperator", m_nLayerTypeOperator, 0);
  ReadSValue(L"LayerType", m_strLayerType, L"");
  ReadCondition(L"HasLayerColor", L"LayerColorOperate", L"LayerColor", m_color, 1, L"MaxLayerColor", L"MinLayerColor", 1, 6);
  ReadCondition(L"HasLayerWeight", L"LayerWeightOperator", L"LayerWeight", m_weight, 0, L"MaxLayerWeight",
                L"MinLayerWeight", 0, 0);
  ReadCondition(L"HasLayerShow", L"LayerShowOperator", L"LayerShow", m_show, 0);
  ReadCondition(L"HasLayerFrozen", L"LayerFrozenOperator", L"LayerFrozen", m_frozen, 0);
  ReadCondition(L"HasLayerLock", L"LayerLockOperator", L"LayerLock", m_lock, 0);
  ReadCondition(L"HasLayerPlot", L"LayerPlotOperator", L"LayerPlot", m_plot, 0);
  ReadCondition(L"HasLayerUse", L"LayerUseOperator", L"LayerUse", m_use, 0);
  ReadIValue(L"LayerOperator", m_nLayerOperator, 0);
  ReadIValue(L"EditLayerName", m_nEditLayerName, 0);
  ReadSValue(L"NewLayerName", m_strNewLayerName, L"");
  ReadIValue(L"EditLayerColor", m_nEditLayerColor, 0);
  ReadIValue(L"NewLayerColor", m_nNewLayerColor, 1);
  ReadIValue(L"EditLayerShow", m_nEditLayerShow, 0);
  ReadIValue(L"NewLayerShow", m_nNewLayerShow, 0);
  ReadIValue(L"EditLayerType", m_nEditLayerType, 0);
  ReadSValue(L"NewLayerType", m_strNewLayerType, L"");
  ReadIValue(L"EditLayerWeight", m_nEditLayerWeight, 0);
  ReadIValue(L"NewLayerWeight", m_nNewLayerWeight, 0);
  ReadIValue(L"EditLayerFrozen", m_nEditLayerFrozen, 0);
  ReadIValue(L"NewLayerFrozen", m_nNewLayerFrozen, 0);
  ReadIValue(L"EditLayerLock", m_nEditLayerLock, 0);
  ReadIValue(L"NewLayerLock", m_nNewLayerLock, 0);
  ReadIValue(L"EditLayerPlot", m_nEditLayerPlot, 0);
  ReadIValue(L"NewLayerPlot", m_nNewLayerPlot, 0);
}

AcDbObjectId CBatLayer::GetLinetypeId(const CString& name) {
  AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
  if (db == nullptr) return AcDbObjectId();
  auto lookUp = [db, &name] {
    kvt::Opened<AcDbLinetypeTable> table;
    AcDbObjectId id;
    // An erased record is as good as none: giving it out would leave a
    // reference to nothing.
    if (db->getLinetypeTable(table.out(), AcDb::kForRead) != Acad::eOk || !table ||
        table->getAt(name.wc_str(), id, false) != Acad::eOk)
      return AcDbObjectId();
    return id;
  };
  if (AcDbObjectId id = lookUp(); !id.isNull()) return id;
  CCommandControl control;
  if (db->loadLineTypeFile(name.wc_str(), control.GetLineFile(1).wc_str()) != Acad::eOk &&
      db->loadLineTypeFile(name.wc_str(), control.GetLineFile(2).wc_str()) != Acad::eOk)
    return AcDbObjectId();
  return lookUp();
}

BOOL CBatLayer::Execute() {
  SuppressLayerNotify(1);
  if (m_nLayerFind != 1) {
    kvtedit::FilterCodes codes;
    codes.Text(L"LayerNameOperator", m_nHasLayerName != 0, m_nLayerNameOperator);
    codes.Text(L"LayerTypeOperator", m_nHasLayerType != 0, m_nLayerTypeOperator);
    codes.Number(L"LayerColorOperate", m_color.has != 0, m_color.code);
    codes.Number(L"LayerWeightOperator", m_weight.has != 0, m_weight.code);
    codes.Number(L"LayerShowOperator", m_show.has != 0, m_show.code);
    codes.Number(L"LayerFrozenOperator", m_frozen.has != 0, m_frozen.code);
    codes.Number(L"LayerLockOperator", m_lock.has != 0, m_lock.code);
    codes.Number(L"LayerPlotOperator", m_plot.has != 0, m_plot.code);
    codes.Number(L"LayerUseOperator", m_use.has != 0, m_use.code);
    if (!codes.CheckAll()) return FALSE;
  }
  return ModifyLayers();
}

BOOL CBatLayer::ModifyLayers() {
  if (m_nEditLayerType != 0) GetLinetypeId(m_strNewLayerType);
  if (m_pWorkDb == nullptr) return FALSE;
  std::vector<AcDbObjectId> ids;
  {
    kvt::Opened<AcDbLayerTable> table;
    if (m_pWorkDb->getLayerTable(table.out(), AcDb::kForRead) != Acad::eOk || !table) return FALSE;
    for (const AcDbObjectId& id : table->recordIds())
      if (!id.isErased()) ids.push_back(id);
  }
  for (const AcDbObjectId& id : ids) {
    kvt::Opened<AcDbLayerTableRecord> layer;
    if (!layer.open(id, AcDb::kForWrite)) continue;
    if (!IsLayerMatch(layer.get())) continue;
    ++m_nTotalCount;
    if (ModifyLayer(layer.get())) ++m_nEditCount;
  }
  return TRUE;
}

bool CBatLayer::IsMatch(int value, const NumberCondition& condition) {
  return condition.has == 0 ||
         CINMatchingInt::IsMatch(value, condition.value, condition.low, condition.high, condition.code);
}

BOOL CBatLayer::IsLayerMatch(AcDbLayerTableRecord* layer) {
  if (m_nLayerFind == 1) return TRUE;
  const CString name = layer->name();
  if (m_nHasLayerName != 0 && !CINMatchingString::IsMatch(name, m_strLayerName, FALSE, m_nLayerNameOperator))
    return FALSE;
  if (m_nHasLayerType != 0) {
    CXYZBaseDraw draw;
    if (!CINMatchingString::IsMatch(draw.GetLinetypeName(layer->linetypeObjectId()), m_strLayerType, FALSE,
                                    m_nLayerTypeOperator))
      return FALSE;
  }
  if (!IsMatch(static_cast<Adesk::UInt16>(layer->color().colorIndex()), m_color)) return FALSE;
  if (!IsMatch(layer->lineWeight(), m_weight)) return FALSE;
  if (!IsMatch(layer->isOff() ? 0 : 1, m_show)) return FALSE;
  if (!IsMatch(layer->isFrozen() ? 1 : 0, m_frozen)) return FALSE;
  if (!IsMatch(layer->isLocked() ? 1 : 0, m_lock)) return FALSE;
  if (!IsMatch(layer->isPlottable() ? 1 : 0, m_plot)) return FALSE;
  if (m_use.has != 0 && !IsMatch(LayerInUse(name) ? 1 : 0, m_use)) return FALSE;
  return TRUE;
}

BOOL CBatLayer::ModifyLayer(AcDbLayerTableRecord* layer) {
  if (m_nLayerOperator == 0) return FALSE;
  if (m_nLayerOperator == 2) return layer->erase() == Acad::eOk ? TRUE : FALSE;
  const CString name = layer->name();
  if (m_nEditLayerName != 0 && layer->setName(m_strNewLayerName.wc_str()) != Acad::eOk) return FALSE;
  if (m_nEditLayerColor != 0) {
    AcCmColor color;
    color.setColorIndex(static_cast<Adesk::UInt16>(m_nNewLayerColor & 0xFFFF));
    layer->setColor(color);
  }
  if (m_nEditLayerType != 0) {
    const AcDbObjectId linetype = GetLinetypeId(m_strNewLayerType);
    if (linetype.isNull()) return FALSE;
    layer->setLinetypeObjectId(linetype);
  }
  if (m_nEditLayerWeight != 0 &&
      layer->setLineWeight(static_cast<AcDb::LineWeight>(m_nNewLayerWeight)) != Acad::eOk)
    return FALSE;
  if (m_nEditLayerShow != 0) layer->setIsOff(m_nNewLayerShow == 0);
  // A refused freeze (the current layer) or plot change is a failure too.
  bool applied = true;
  if (m_nEditLayerFrozen != 0) applied = layer->setIsFrozen(m_nNewLayerFrozen != 0) == Acad::eOk && applied;
  if (m_nEditLayerLock != 0) layer->setIsLocked(m_nNewLayerLock != 0);
  if (m_nEditLayerPlot != 0) applied = layer->setIsPlottable(m_nNewLayerPlot != 0) == Acad::eOk && applied;
  if (!applied) acutPrintf(L"\n图层%ls的冻结或打印状态无法修改。", name.GetString());
  return applied ? TRUE : FALSE;
}
