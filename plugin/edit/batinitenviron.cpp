#include "batinitenviron.h"

#include <cmath>

#include "arx/services/adslib.h"
#include "batlayer.h"
#include "editwalk.h"
#include "module/dbopen.h"
#include "module/kvtgeom.h"

namespace {

CString Entry(const wchar_t* kind, int n, const wchar_t* field) {
  return wxString::Format(L"%ls%d-%ls", kind, n, field);
}

}  // namespace

CBatInitEnviron::CBatInitEnviron() { SetCommandName(L"KVT_TZWDHJ"); }

CBatInitEnviron::~CBatInitEnviron() {
  ClearLists();
  SaveIValue(L"NewLayerCount", m_nNewLayerCount);
  SaveIValue(L"EditLayerCount", m_nEditLayerCount);
  SaveIValue(L"NewStyleCount", m_nNewStyleCount);
  SaveIValue(L"EditStyleCount", m_nEditStyleCount);
}

void CBatInitEnviron::ClearLists() {
  m_layers.clear();
  m_styles.clear();
}

BOOL CBatInitEnviron::Execute() {
  ReadParams();
  CreateLayers();
  CreateTextStyles();
  return TRUE;
}

BOOL CBatInitEnviron::ReadParams() {
  ClearLists();
  int count = 0;
  ReadIValue(L"LayerCount", count, 0);
  // The lists end at the first entry without a name, whatever the counts say.
  for (int n = 0; n < count; ++n) {
    LayerEntry e;
    if (!ReadSValue(Entry(L"Layer", n, L"Name"), e.name, L"")) break;
    ReadSValue(Entry(L"Layer", n, L"Type"), e.linetype, L"Continuous");
    ReadIValue(Entry(L"Layer", n, L"Color"), e.color, 1);
    ReadIValue(Entry(L"Layer", n, L"Weight"), e.weight, 0);
    ReadIValue(Entry(L"Layer", n, L"Hide"), e.hide, 0);
    ReadIValue(Entry(L"Layer", n, L"Frozen"), e.frozen, 0);
    ReadIValue(Entry(L"Layer", n, L"Lock"), e.lock, 0);
    ReadIValue(Entry(L"Layer", n, L"NotPlot"), e.notPlot, 0);
    ReadIValue(Entry(L"Layer", n, L"Operator"), e.change, 0);
    m_layers.push_back(e);
  }
  count = 0;
  ReadIValue(L"StyleCount", count, 0);
  for (int n = 0; n < count; ++n) {
    StyleEntry e;
    if (!ReadSValue(Entry(L"Style", n, L"Name"), e.name, L"")) break;
    ReadSValue(Entry(L"Style", n, L"Font"), e.font, L"宋体");
    ReadSValue(Entry(L"Style", n, L"Big"), e.bigFont, L"");
    ReadDValue(Entry(L"Style", n, L"Height"), e.height, 0);
    ReadDValue(Entry(L"Style", n, L"Angle"), e.angle, 0);
    ReadDValue(Entry(L"Style", n, L"Factor"), e.factor, 1);
    ReadIValue(Entry(L"Style", n, L"Operator"), e.change, 0);
    ReadIValue(Entry(L"Style", n, L"Vertical"), e.vertical, 0);
    ReadIValue(Entry(L"Style", n, L"Reverse"), e.reverse, 0);
    ReadIValue(Entry(L"Style", n, L"Mirror"), e.mirror, 0);
    m_styles.push_back(e);
  }
  return TRUE;
}

bool CBatInitEnviron::ApplyLayer(AcDbLayerTableRecord* layer, const LayerEntry& entry) {
  bool applied = true;
  if (entry.color >= 1 && entry.color <= 255) {
    AcCmColor color;
    color.setColorIndex(static_cast<Adesk::UInt16>(entry.color));
    applied = layer->setColor(color) == Acad::eOk && applied;
  }
  if (!entry.linetype.IsEmpty()) {
    const AcDbObjectId linetype = CBatLayer::GetLinetypeId(entry.linetype);
    applied = !linetype.isNull() && layer->setLinetypeObjectId(linetype) == Acad::eOk && applied;
  }
  applied = layer->setLineWeight(static_cast<AcDb::LineWeight>(entry.weight)) == Acad::eOk && applied;
  applied = layer->setIsOff(entry.hide != 0) == Acad::eOk && applied;
  applied = layer->setIsFrozen(entry.frozen != 0) == Acad::eOk && applied;
  applied = layer->setIsLocked(entry.lock != 0) == Acad::eOk && applied;
  applied = layer->setIsPlottable(entry.notPlot == 0) == Acad::eOk && applied;
  if (!applied) acutPrintf(L"\n图层%ls的部分特性无法设置。", entry.name.GetString());
  return applied;
}

BOOL CBatInitEnviron::CreateLayers() {
  if (m_layers.empty() || m_pWorkDb == nullptr) return FALSE;
  kvt::Opened<AcDbLayerTable> table;
  if (m_pWorkDb->getLayerTable(table.out(), AcDb::kForWrite) != Acad::eOk || !table) return FALSE;
  for (const LayerEntry& entry : m_layers) {
    kvt::Opened<AcDbLayerTableRecord> layer;
    bool created = false;
    if (table->has(entry.name.wc_str())) {
      AcDbObjectId id;
      if (entry.change == 0 || table->getAt(entry.name.wc_str(), id) != Acad::eOk || !layer.open(id, AcDb::kForWrite))
        continue;
    } else {
      auto* record = new AcDbLayerTableRecord;
      if (record->setName(entry.name.wc_str()) != Acad::eOk || table->add(record) != Acad::eOk) {
        delete record;
        continue;
      }
      layer.out() = record;
      created = true;
    }
    // A new layer is in the drawing whatever its properties; an entry
    // counts when every property it asks for was applied.
    if (ApplyLayer(layer.get(), entry)) ++(created ? m_nNewLayerCount : m_nEditLayerCount);
  }
  return TRUE;
}

bool CBatInitEnviron::ApplyStyle(AcDbTextStyleTableRecord* style, const StyleEntry& entry) {
  if (!kvtedit::SetStyleFont(style, entry.font)) return false;
  // A TrueType face is no shape file (and so never vertical).
  if (!kvtedit::EndsWithShx(entry.font)) style->setIsShapeFile(false);
  CString bigFont = entry.bigFont;
  bigFont.MakeUpper();
  if (kvtedit::EndsWithShx(bigFont)) style->setBigFontFileName(bigFont.wc_str());
  if (entry.height >= 0) style->setTextSize(entry.height);
  if (entry.factor >= 0.01) style->setXScale(entry.factor);
  const double oblique = CKWTGeom::DegreeToRadian(entry.angle);
  if (std::fabs(oblique) <= 1.4835) style->setObliquingAngle(oblique);
  if (style->isShapeFile()) style->setIsVertical(entry.vertical != 0);
  style->setTextGenerationFlags(static_cast<Adesk::UInt8>((entry.mirror != 0 ? 2 : 0) | (entry.reverse != 0 ? 4 : 0)));
  return true;
}

BOOL CBatInitEnviron::CreateTextStyles() {
  if (m_styles.empty() || m_pWorkDb == nullptr) return FALSE;
  kvt::Opened<AcDbTextStyleTable> table;
  if (m_pWorkDb->getTextStyleTable(table.out(), AcDb::kForWrite) != Acad::eOk || !table) return FALSE;
  for (const StyleEntry& entry : m_styles) {
    kvt::Opened<AcDbTextStyleTableRecord> style;
    bool created = false;
    if (table->has(entry.name.wc_str())) {
      AcDbObjectId id;
      if (entry.change == 0 || table->getAt(entry.name.wc_str(), id) != Acad::eOk || !style.open(id, AcDb::kForWrite))
        continue;
    } else {
      auto* record = new AcDbTextStyleTableRecord;
      if (record->setName(entry.name.wc_str()) != Acad::eOk || table->add(record) != Acad::eOk) {
        delete record;
        continue;
      }
      style.out() = record;
      created = true;
    }
    if (ApplyStyle(style.get(), entry)) ++(created ? m_nNewStyleCount : m_nEditStyleCount);
    else acutPrintf(L"\n文字样式%ls的字体无法读取，没有修改。", entry.name.GetString());
  }
  return TRUE;
}
