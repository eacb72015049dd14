#include "batblockreplace.h"

#include <algorithm>
#include <memory>
#include <set>

#include "editwalk.h"
#include "formula/matching.h"
#include "module/dbopen.h"
#include "module/xyzbasedraw.h"
#include "refchange.h"

namespace {

// The records of the tables an import can add to.
std::set<AcDbObjectId> AllRecords(AcDbDatabase* db) {
  std::set<AcDbObjectId> ids;
  for (AcDbObjectId table : {db->blockTableId(), db->layerTableId(), db->linetypeTableId(), db->textStyleTableId(),
                             db->dimStyleTableId()}) {
    kvt::Opened<AcDbSymbolTable> open;
    if (!open.open(table, AcDb::kForRead)) continue;
    for (const AcDbObjectId& id : open->recordIds())
      if (!id.isErased()) ids.insert(id);
  }
  return ids;
}

// Erases a block definition with what it holds.
void EraseBlock(AcDbObjectId id) {
  kvt::Opened<AcDbBlockTableRecord> block;
  if (!block.open(id, AcDb::kForWrite)) return;
  for (const AcDbObjectId& entityId : block->entityIds()) {
    AcDbEntity* entity = nullptr;
    if (entityId.isErased() || acdbOpenObject(entity, entityId, AcDb::kForWrite, false, true) != Acad::eOk) continue;
    entity->erase();
    entity->close();
  }
  block->erase();
}

}  // namespace

struct CBatBlockReplace::Undo {
  struct Reference {
    AcDbObjectId id;
    AcDbObjectId block;
    AcGePoint3d position;
    AcGeScale3d scale;
    double rotation = 0;
    std::vector<AcDbObjectId> erasedAttributes;
    std::vector<AcDbObjectId> addedAttributes;
  };
  AcDbDatabase* db = nullptr;
  std::set<AcDbObjectId> recordsBefore;
  std::vector<Reference> references;
  AcDbObjectId erasedOldBlock;

  // Puts the drawing back as it was before the block's replacement began.
  void Run() {
    for (auto it = references.rbegin(); it != references.rend(); ++it) {
      AcDbBlockReference* reference = nullptr;
      if (acdbOpenObject(reference, it->id, AcDb::kForWrite, true, true) != Acad::eOk) continue;
      if (reference->isErased()) reference->erase(false);
      reference->setBlockTableRecord(it->block);
      reference->setPosition(it->position);
      reference->setScaleFactors(it->scale);
      reference->setRotation(it->rotation);
      reference->close();
      for (const AcDbObjectId& id : it->addedAttributes) {
        AcDbObject* attribute = nullptr;
        if (acdbOpenObject(attribute, id, AcDb::kForWrite, false, true) != Acad::eOk) continue;
        attribute->erase();
        attribute->close();
      }
      for (const AcDbObjectId& id : it->erasedAttributes) {
        AcDbObject* attribute = nullptr;
        if (acdbOpenObject(attribute, id, AcDb::kForWrite, true, true) != Acad::eOk) continue;
        attribute->erase(false);
        attribute->close();
      }
    }
    if (!erasedOldBlock.isNull()) {
      AcDbObject* block = nullptr;
      if (acdbOpenObject(block, erasedOldBlock, AcDb::kForWrite, true) == Acad::eOk) {
        block->erase(false);
        block->close();
      }
    }
    // What the import brought: the blocks first, so that the layers and
    // styles only they used can go after them.
    const std::set<AcDbObjectId> now = AllRecords(db);
    std::vector<AcDbObjectId> added;
    for (const AcDbObjectId& id : now)
      if (!recordsBefore.count(id)) added.push_back(id);
    for (const AcDbObjectId& id : added)
      if (id.objectClass() == AcDbBlockTableRecord::desc()) EraseBlock(id);
    for (const AcDbObjectId& id : added) {
      if (id.objectClass() == AcDbBlockTableRecord::desc()) continue;
      AcDbObject* record = nullptr;
      if (acdbOpenObject(record, id, AcDb::kForWrite) != Acad::eOk) continue;
      record->erase();
      record->close();
    }
  }
};

CBatBlockReplace::CBatBlockReplace() {
  SetCommandName(L"KVT_PLTHTK");
  ReadParams();
}

CBatBlockReplace::~CBatBlockReplace() {
  SaveIValue(L"Count", m_nCount);
  SaveIValue(L"Total", m_nTotal);
  SaveSValue(L"BatchInfo", m_strBatchInfo);
}

void CBatBlockReplace::ReadParams() {
  ReadIValue(L"AttribOperator", m_nAttribOperator, 1);
  ReadIValue(L"NameOperate", m_nNameOperate, 0);
  ReadSValue(L"BlockName", m_strBlockName, L"");
  ReadSValue(L"FileName", m_strFileName, L"");
  ReadSValue(L"FindName", m_strFindName, L"");
  ReadIValue(L"NotReplace", m_nNotReplace, 0);
  ReadIValue(L"ReplaceName", m_nReplaceName, 0);
  m_change.Read(*this);
}

BOOL CBatBlockReplace::Execute() {
  kvtedit::FilterCodes codes;
  codes.Text(L"NameOperate", true, m_nNameOperate);
  if (!codes.CheckAll()) {
    Fail(L"块名条件的运算代码无效");
    return FALSE;
  }
  std::vector<AcDbObjectId> selected;
  bool tempNameTaken = false;
  {
    kvt::Opened<AcDbBlockTable> table;
    if (m_pWorkDb == nullptr || m_pWorkDb->getBlockTable(table.out(), AcDb::kForRead) != Acad::eOk || !table) {
      Fail(L"异常错误，无法打开文件块表");
      return FALSE;
    }
    tempNameTaken = table->has(kTempBlockName);
    for (const AcDbObjectId& id : table->recordIds()) {
      if (id.isErased()) continue;
      kvt::Opened<AcDbBlockTableRecord> block;
      if (!block.open(id, AcDb::kForRead)) continue;
      if (block->isLayout() || block->isFromExternalReference()) continue;
      if (CINMatchingString::IsMatch(block->name(), m_strFindName, FALSE, m_nNameOperate)) selected.push_back(id);
    }
  }
  m_nCount = m_nTotal = 0;
  if (selected.empty()) {
    Fail(L"没有符合要求的图块");
    return FALSE;
  }
  if (m_nReplaceName != 0 && selected.size() >= 2) {
    m_strBatchInfo.Format(L"符合检索规则的图块%d个，无法修改块名", static_cast<int>(selected.size()));
    return FALSE;
  }
  // The import names the new block so for a while: a block of that name
  // already in the drawing would be taken for it.
  if (tempNameTaken && m_nNotReplace == 0) {
    m_strBatchInfo.Format(L"图形中已有图块%s，无法替换", kTempBlockName);
    return FALSE;
  }
  for (const AcDbObjectId& id : selected)
    if (ReplaceBlock(id)) ++m_nCount;
  return TRUE;
}

BOOL CBatBlockReplace::ReplaceBlock(AcDbObjectId oldBlock) {
  if (m_nNotReplace != 0) {
    if (!RedirectReferences(oldBlock, AcDbObjectId(), nullptr)) {
      Fail(L"重定向块引用失败");
      return FALSE;
    }
    return TRUE;
  }
  // What must hold before anything changes: the old definition can be
  // written and its final name is free (or its own).
  CString oldName;
  {
    kvt::Opened<AcDbBlockTableRecord> block;
    if (!block.open(oldBlock, AcDb::kForWrite)) {
      Fail(L"删除原块错误");
      return FALSE;
    }
    oldName = block->name();
  }
  const CString finalName = m_nReplaceName != 0 ? m_strBlockName : oldName;
  if (finalName.CompareNoCase(oldName) != 0) {
    CXYZBaseDraw draw;
    if (draw.BlockExists(finalName)) {
      Fail(L"无法使用原块名称");
      return FALSE;
    }
  }
  CStringArray oldTags, newTags;
  if (!GetAttributeTags(oldBlock, oldTags)) {
    Fail(L"无法分析原块属性");
    return FALSE;
  }
  Undo undo;
  undo.db = m_pWorkDb;
  undo.recordsBefore = AllRecords(m_pWorkDb);
  AcDbObjectId newBlock;
  if (!ImportBlock(newBlock)) return FALSE;
  auto failed = [&](const wchar_t* message) {
    Fail(message);
    undo.Run();
    return FALSE;
  };
  {
    kvt::Opened<AcDbBlockTableRecord> block;
    if (!block.open(newBlock, AcDb::kForWrite)) return failed(L"无法启用临时块名称");
  }
  if (!GetAttributeTags(newBlock, newTags)) return failed(L"无法分析新块属性");
  if (!IsAttributeMatch(oldTags, newTags)) return failed(L"块属性不匹配");
  const int totalBefore = m_nTotal;
  if (!RedirectReferences(oldBlock, newBlock, &undo)) {
    m_nTotal = totalBefore;
    return failed(L"重定向块引用失败");
  }
  {
    kvt::Opened<AcDbBlockTableRecord> block;
    if (!block.open(oldBlock, AcDb::kForWrite) || block->erase() != Acad::eOk) {
      m_nTotal = totalBefore;
      return failed(L"删除原块错误");
    }
    undo.erasedOldBlock = oldBlock;
  }
  kvt::Opened<AcDbBlockTableRecord> block;
  if (!block.open(newBlock, AcDb::kForWrite) || block->setName(finalName.wc_str()) != Acad::eOk) {
    block.reset();
    m_nTotal = totalBefore;
    return failed(L"无法使用原块名称");
  }
  return TRUE;
}

BOOL CBatBlockReplace::ImportBlock(AcDbObjectId& newBlock) {
  if (m_pWorkDb == nullptr) {
    Fail(L"异常错误，当前数据库空");
    return FALSE;
  }
  // The side database's block is read under the temporary name; on names
  // both drawings hold, the drawing keeps its own records.
  CXYZBaseDraw draw;
  {
    AcDbDatabase source(false, true);
    if (source.readDwgFile(m_strFileName.wc_str(), AcDbDatabase::kForReadAndReadShare) != Acad::eOk) {
      Fail(L"无法打开新块所在文件");
      return FALSE;
    }
    kvt::Opened<AcDbBlockTable> table;
    AcDbObjectId found;
    if (m_strBlockName.IsEmpty() || source.getBlockTable(table.out(), AcDb::kForRead) != Acad::eOk ||
        table->getAt(m_strBlockName.wc_str(), found) != Acad::eOk) {
      Fail(L"指定的新块名称在新块所在文件中无法找到");
      return FALSE;
    }
  }
  if (!draw.InsertBlockFromFile(m_strFileName, m_strBlockName, newBlock, kTempBlockName) || newBlock.isNull()) {
    Fail(L"无法插入新块");
    return FALSE;
  }
  return TRUE;
}

BOOL CBatBlockReplace::GetAttributeTags(AcDbObjectId blockId, CStringArray& tags) {
  kvt::Opened<AcDbBlockTableRecord> block;
  if (!block.open(blockId, AcDb::kForRead)) return FALSE;
  for (const AcDbObjectId& id : block->entityIds()) {
    if (id.isErased()) continue;
    kvt::Opened<AcDbAttributeDefinition> definition;
    if (definition.open(id, AcDb::kForRead)) tags.Add(definition->tagConst());
  }
  return TRUE;
}

BOOL CBatBlockReplace::IsAttributeMatch(const CStringArray& oldTags, const CStringArray& newTags) const {
  const int n = oldTags.GetSize();
  switch (m_nAttribOperator) {
    case 0: return n == 0 && newTags.GetSize() == 0;
    case 1:
    case 2: return TRUE;
    case 3: return n == newTags.GetSize() && n < 2;
    case 4: return n == newTags.GetSize();
    case 5: {
      if (n != newTags.GetSize()) return FALSE;
      std::vector<bool> used(static_cast<size_t>(n), false);
      for (int i = 0; i < n; ++i) {
        bool found = false;
        for (int k = 0; k < n && !found; ++k) {
          if (!used[static_cast<size_t>(k)] && newTags[k] == oldTags[i]) found = used[static_cast<size_t>(k)] = true;
        }
        if (!found) return FALSE;
      }
      return TRUE;
    }
    default: return FALSE;
  }
}

BOOL CBatBlockReplace::RedirectReferences(AcDbObjectId oldBlock, AcDbObjectId newBlock, Undo* undo) {
  AcDbObjectIdArray ids;
  {
    kvt::Opened<AcDbBlockTableRecord> block;
    if (!block.open(oldBlock, AcDb::kForRead) || block->getBlockReferenceIds(ids) != Acad::eOk) return FALSE;
  }
  for (const AcDbObjectId& id : ids) {
    kvt::Opened<AcDbBlockReference> reference;
    if (!reference.open(id, AcDb::kForWrite)) {
      // Left on a definition that goes, the reference would point at
      // nothing: the block stays as it is.
      if (!newBlock.isNull()) return FALSE;
      continue;
    }
    if (reference->isErased()) continue;
    if (undo != nullptr)
      undo->references.push_back(
          {id, oldBlock, reference->position(), reference->scaleFactors(), reference->rotation(), {}, {}});
    if (!newBlock.isNull() && !m_change.Erases()) {
      reference->setBlockTableRecord(newBlock);
      TransferAttributes(reference.get(), newBlock, undo);
    }
    m_change.Apply(reference.get());
    ++m_nTotal;
  }
  return TRUE;
}

void CBatBlockReplace::TransferAttributes(AcDbBlockReference* reference, AcDbObjectId newBlock, Undo* undo) {
  if (m_nAttribOperator != 2 && m_nAttribOperator != 3 && m_nAttribOperator != 5) return;
  std::vector<std::pair<CString, CString>> old;  // tag, text in attribute order
  {
    std::unique_ptr<AcDbObjectIterator> it(reference->attributeIterator());
    for (; it && !it->done(); it->step()) {
      kvt::Opened<AcDbAttribute> attribute;
      if (!attribute.open(it->objectId(), AcDb::kForWrite)) continue;
      old.emplace_back(attribute->tagConst(), attribute->textStringConst());
      if (attribute->erase() == Acad::eOk && undo != nullptr) undo->references.back().erasedAttributes.push_back(it->objectId());
    }
  }
  kvt::Opened<AcDbBlockTableRecord> block;
  if (!block.open(newBlock, AcDb::kForRead)) return;
  for (const AcDbObjectId& id : block->entityIds()) {
    if (id.isErased()) continue;
    kvt::Opened<AcDbAttributeDefinition> definition;
    if (!definition.open(id, AcDb::kForRead)) continue;
    const CString* text = nullptr;
    CString last;
    if (m_nAttribOperator == 3) {
      last = old.empty() ? CString() : old.back().second;
      text = &last;
    } else if (m_nAttribOperator == 5) {
      const CString tag = definition->tagConst();
      auto same = std::find_if(old.begin(), old.end(), [&](const auto& o) { return o.first == tag; });
      if (same != old.end()) text = &same->second;
    }
    AddAttribute(reference, definition.get(), text, undo);
  }
}

BOOL CBatBlockReplace::AddAttribute(AcDbBlockReference* reference, const AcDbAttributeDefinition* definition,
                                    const CString* text, Undo* undo) {
  if (definition->isConstant()) return FALSE;
  auto* attribute = new AcDbAttribute;
  attribute->setAttributeFromBlock(definition, reference->blockTransform());
  if (text != nullptr) attribute->setTextString(text->wc_str());
  AcDbObjectId id;
  if (reference->appendAttribute(id, attribute) != Acad::eOk) {
    delete attribute;
    return FALSE;
  }
  attribute->close();
  if (undo != nullptr) undo->references.back().addedAttributes.push_back(id);
  return TRUE;
}
