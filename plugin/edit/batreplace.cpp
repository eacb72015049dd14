#include "batreplace.h"

#include "arx/services/adslib.h"
#include "module/dbopen.h"
#include "editwalk.h"
#include "textlayout/textlayout.h"
#include "module/xyzbasedraw.h"

CBatReplace::CBatReplace() {
  SetCommandName(L"KVT_THWBNR");
  ReadParams();
}

CBatReplace::~CBatReplace() { SaveIValue(L"Count", m_nCount); }

void CBatReplace::ReadParams() {
  ReadIValue(L"HASTEXT", m_nHasText, 1);
  ReadIValue(L"HASMTEXT", m_nHasMText, 1);
  ReadIValue(L"HASDIMS", m_nHasDims, 1);
  ReadIValue(L"HASATTRIBUTE", m_nHasAttribute, 1);
  ReadIValue(L"HASDEFINE", m_nHasDefine, 1);
  for (int k = 0; k < 3; ++k) ReadSValue(wxString::Format(L"OSTR%d", k + 1), m_strOld[k], L"");
  for (int k = 0; k < 3; ++k) ReadSValue(wxString::Format(L"NSTR%d", k + 1), m_strNew[k], L"");
  ReadIValue(L"Alpha", m_nAlpha, 1);
  ReadIValue(L"Case", m_nCase, 1);
  ReadIValue(L"Block", m_nBlock, 1);
  ReadIValue(L"HasColor", m_nHasColor, 0);
  ReadIValue(L"ColorIndex", m_nColorIndex, 256);
  ReadIValue(L"HasLayer", m_nHasLayer, 0);
  ReadSValue(L"Layer", m_strLayer, L"0");
  ReadIValue(L"HasTextHeigh", m_nHasTextHeigh, 0);
  ReadDValue(L"TextHeigh", m_dTextHeigh, 3.5);
  ReadIValue(L"HasTextStyle", m_nHasTextStyle, 0);
  ReadSValue(L"TextStyle", m_strTextStyle, L"standard");
  ReadIValue(L"ModeSpace", m_nModeSpace, 1);
  ReadIValue(L"Mult", m_nMult, 0);
  int count = 0;
  ReadIValue(L"MCount", count, 0);
  // The list ends at its first missing entry, whatever the count says.
  for (int n = 1; n <= count; ++n) {
    Rule rule;
    if (!ReadSValue(wxString::Format(L"OSTR-%d", n), rule.oldText, L"")) break;
    ReadSValue(wxString::Format(L"NSTR-%d", n), rule.newText, L"");
    ReadIValue(wxString::Format(L"CHECK-%d", n), rule.enabled, 0);
    m_rules.push_back(rule);
  }
  if (m_nAlpha == 0) {
    for (CString& text : m_strOld) text.MakeUpper();
    for (Rule& rule : m_rules) rule.oldText.MakeUpper();
  }
  m_strLayer.MakeUpper();
  m_strTextStyle.MakeUpper();
}

BOOL CBatReplace::Execute() {
  kvtedit::EditSpaces spaces;
  spaces.model = m_nModeSpace != 0 && m_nModeSpace != 2;
  spaces.paper = m_nModeSpace >= 2;
  spaces.blocks = m_nBlock != 0;
  kvtedit::WalkBlocks(m_pWorkDb, spaces, [this](AcDbBlockTableRecord* block) { ReplaceInBlock(block); });
  acutPrintf(L"共完成替换%d个", m_nCount);
  return TRUE;
}

void CBatReplace::ReplaceInBlock(AcDbBlockTableRecord* block) {
  for (const AcDbObjectId& id : block->entityIds()) {
    if (id.isErased()) continue;
    // One opening serves every step: a step takes the entity only when it
    // is of its kind, and an entity that cannot be opened for writing (on a
    // locked layer) is taken by none.
    kvt::Opened<AcDbEntity> entity;
    if (!entity.open(id, AcDb::kForWrite)) continue;
    ReplaceInEntity(entity.get());
  }
}

void CBatReplace::ReplaceInEntity(AcDbEntity* entity) {
  if (m_nHasText != 0) {
    if (auto* text = AcDbText::cast(entity); text != nullptr && PassesFilters(text, text->textStyle(), text->height())) {
      CString value = GetTextString(text);
      if (Replace(value, false)) text->setTextString(value);
    }
  }
  if (m_nHasMText != 0) {
    if (auto* mtext = AcDbMText::cast(entity);
        mtext != nullptr && PassesFilters(mtext, mtext->textStyle(), mtext->textHeight())) {
      AcString contents;
      mtext->contents(contents);
      CString value(contents.constPtr());
      if (Replace(value, true)) mtext->setContents(value);
    }
  }
  if (m_nHasAttribute != 0) {
    if (auto* reference = AcDbBlockReference::cast(entity)) {
      std::unique_ptr<AcDbObjectIterator> it(reference->attributeIterator());
      for (; it && !it->done(); it->step()) {
        kvt::Opened<AcDbAttribute> attribute;
        if (!attribute.open(it->objectId(), AcDb::kForWrite)) continue;
        if (!PassesFilters(attribute.get(), attribute->textStyle(), attribute->height())) continue;
        CString value = GetTextString(attribute.get());
        if (Replace(value, false)) attribute->setTextString(value);
      }
    }
  }
  if (m_nHasDims != 0) {
    if (auto* dimension = AcDbDimension::cast(entity);
        dimension != nullptr && PassesFilters(dimension, dimension->effectiveTextStyle(), dimension->effectiveTextHeight())) {
      ACHAR* raw = dimension->dimensionText();
      CString value(raw);
      acutDelString(raw);
      if (Replace(value, false)) dimension->setDimensionText(value);
    }
  }
  if (m_nHasDefine != 0) {
    if (auto* definition = AcDbAttributeDefinition::cast(entity);
        definition != nullptr && PassesFilters(definition, definition->textStyle(), definition->height())) {
      CString tag(definition->tagConst());
      if (Replace(tag, false)) definition->setTag(tag);
    }
  }
}

bool CBatReplace::PassesFilters(const AcDbEntity* entity, AcDbObjectId style, double height) const {
  if (m_nHasColor != 0 && entity->colorIndex() != m_nColorIndex) return false;
  if (m_nHasLayer != 0 && GetEntityLayer(entity, TRUE) != m_strLayer) return false;
  if (m_nHasTextStyle != 0) {
    CXYZBaseDraw draw;
    CString name;
    draw.GetTextStyleName(style, name);
    if (name.MakeUpper() != m_strTextStyle) return false;
  }
  if (m_nHasTextHeigh != 0 && height != m_dTextHeigh) return false;
  return true;
}

bool CBatReplace::Replace(CString& text, bool mtextContents) {
  if (!ApplyRules(text, mtextContents)) return false;
  ++m_nCount;
  return true;
}

BOOL CBatReplace::ApplyRules(CString& text, bool mtextContents) const {
  std::vector<Rule> rules;
  if (m_nMult != 0) {
    for (const Rule& rule : m_rules) rules.push_back({rule.enabled != 0 ? rule.oldText : CString(), rule.newText, 1});
  } else {
    for (int k = 0; k < 3; ++k) rules.push_back({m_strOld[k], m_strNew[k], 1});
  }
  bool changed = false;
  for (const Rule& rule : rules) {
    if (rule.oldText.IsEmpty()) continue;
    if (m_nCase != 0) {
      CString compared = text;
      if (m_nAlpha == 0) compared.MakeUpper();
      if (compared == rule.oldText) {
        text = rule.newText;
        changed = true;
      }
      continue;
    }
    const CString replaced = ReplacePart(text, rule, mtextContents);
    if (replaced != text) {
      text = replaced;
      changed = true;
    }
  }
  return changed ? TRUE : FALSE;
}

CString CBatReplace::ReplacePart(const CString& text, const Rule& rule, bool mtextContents) const {
  const bool caseSensitive = m_nAlpha != 0;
  if (!mtextContents || rule.oldText.FindOneOf(L"\\{}") >= 0)
    return kvtedit::ReplaceAll(text, rule.oldText, rule.newText, caseSensitive);
  const std::wstring contents = text.ToStdWstring();
  CString out;
  for (const textlayout::MTextPiece& piece : textlayout::MTextSplit(contents)) {
    const CString part(contents.substr(piece.from, piece.length));
    out += piece.visible ? kvtedit::ReplaceAll(part, rule.oldText, rule.newText, caseSensitive) : part;
  }
  return out;
}
