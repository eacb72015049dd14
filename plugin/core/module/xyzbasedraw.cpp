#include "xyzbasedraw.h"

#include <memory>

#include "autocadvar.h"
#include "dbopen.h"

using kvt::Opened;

namespace {

constexpr const wchar_t* kSuccess = L"操作成功返回";
constexpr const wchar_t* kNoBlockTable = L"打开数据库获取块表记录失败";
constexpr const wchar_t* kNoModelSpace = L"获取模型空间块表记录失败";
constexpr const wchar_t* kAppendFailed = L"将实体加入到模型空间失败";
constexpr const wchar_t* kNoLayerTable = L"打开数据库获取层表记录失败";
constexpr const wchar_t* kLayerNotOpened = L"打开已经存在层失败";
constexpr const wchar_t* kLayerNotMade = L"创建层或打开层失败";
constexpr const wchar_t* kNoSuchLayer = L"指定层不存在";
constexpr const wchar_t* kStyleNameEmpty = L"文本样式名称为空或字体名称为空";
constexpr const wchar_t* kNoStyleTable = L"打开数据库获取字体表记录失败";
constexpr const wchar_t* kStyleNotMade = L"创建文本样式失败,无法设置字体";
constexpr const wchar_t* kGroupNameEmpty = L"组名称为空";
constexpr const wchar_t* kNoGroupDictionary = L"打开数据库获取组词典失败";
constexpr const wchar_t* kGroupIdFailed = L"获取组ID失败，错误信息不详细";
constexpr const wchar_t* kGroupNotMade = L"创建组失败，错误信息不详细";
constexpr const wchar_t* kBlockExists = L"块已经存在，没有进行块读入操作";
constexpr const wchar_t* kBlockFileUnreadable = L"指定的图块文件不存在，或被其他进程占用";
constexpr const wchar_t* kBlockFileFailed = L"指定的图块文件操作失败，错误信息不详";
constexpr const wchar_t* kBlockNotInFile = L"指定文件中不存在需要操作的目标图块";
constexpr const wchar_t* kWblockFailed = L"输出图块信息的转换操作失败";
constexpr const wchar_t* kInsertFailed = L"输出图块信息到当前文档失败";

AcDbLayoutManager* LayoutManager() { return acdbHostApplicationServices()->layoutManager(); }

// The names of a symbol table's records (erased ones skipped).
template <class Table>
int AppendRecordNames(Table* table, CStringArray& names) {
  AcDbSymbolTableIterator* raw = nullptr;
  if (table->newIterator(raw) != Acad::eOk || raw == nullptr) return 0;
  std::unique_ptr<AcDbSymbolTableIterator> it(raw);
  for (; !it->done(); it->step()) {
    AcDbSymbolTableRecord* record = nullptr;
    if (it->getRecord(record, AcDb::kForRead) != Acad::eOk) continue;
    Opened<AcDbSymbolTableRecord> closer(record);
    names.Add(CString(record->name()));
  }
  return names.GetSize();
}

// The first visible attribute of a block reference whose tag is tag (any
// attribute when tag is empty); false when there is none.
bool FirstVisibleAttributeText(const AcDbBlockReference* reference, const CString& tag, bool anyTag,
                               CString& text) {
  std::unique_ptr<AcDbObjectIterator> it(reference->attributeIterator());
  if (!it) return false;
  for (; !it->done(); it->step()) {
    Opened<AcDbAttribute> attribute;
    if (!attribute.open(it->objectId(), AcDb::kForRead)) continue;
    if (attribute->isInvisible()) continue;
    if (!anyTag && tag != CString(attribute->tagConst())) continue;
    text = CString(attribute->textStringConst());
    return true;
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------- CXYZBaseObject

CXYZBaseObject::CXYZBaseObject() : m_pParentWnd(acedGetAcadFrame()), m_strTitle(L"AutoCAD扩展"), m_nShowError(0) {}

CXYZBaseObject::~CXYZBaseObject() = default;

int CXYZBaseObject::GetMessage(CString& text) const {
  text = m_strMessage;
  return text.GetLength();
}

int CXYZBaseObject::SetShowError(int show) {
  m_nShowError = show != 0 ? 1 : 0;
  return m_nShowError;
}

void CXYZBaseObject::SetSuccessMessage() { m_strMessage = kSuccess; }

void CXYZBaseObject::ShowError(const CString& text, int store) {
  if (store) m_strMessage = text;
  if (!m_nShowError) return;
  if (m_pParentWnd != nullptr) {
    m_pParentWnd->MessageBox(text.wc_str(), m_strTitle.wc_str(), MB_OK | MB_ICONINFORMATION);
  } else {
    acedMessageBox(text.wc_str(), m_strTitle.wc_str(), MB_OK | MB_ICONINFORMATION);
  }
}

// ---------------------------------------------------------------- CXYZBaseDraw

CXYZBaseDraw::CXYZBaseDraw() : m_pDb(acdbHostApplicationServices()->workingDatabase()) {}

CXYZBaseDraw::~CXYZBaseDraw() = default;

BOOL CXYZBaseDraw::OpenModelSpace(AcDbBlockTableRecord*& record) {
  record = nullptr;
  Opened<AcDbBlockTable> table;
  if (m_pDb == nullptr || m_pDb->getBlockTable(table.out(), AcDb::kForRead) != Acad::eOk) {
    ShowError(kNoBlockTable, 1);
    return FALSE;
  }
  if (table->getAt(ACDB_MODEL_SPACE, record, AcDb::kForWrite) != Acad::eOk) {
    record = nullptr;
    ShowError(kNoModelSpace, 1);
    return FALSE;
  }
  return TRUE;
}

BOOL CXYZBaseDraw::AppendEntity(AcDbEntity* entity, AcDbObjectId& id, int mode, AcDbObjectId blockId) {
  if (entity == nullptr || m_pDb == nullptr) return FALSE;
  Opened<AcDbBlockTableRecord> record;
  switch (mode) {
    case kCurrentSpace:
      if (CAutoCADVar::IsPaperSpace()) {
        if (!record.open(LayoutManager()->getActiveLayoutBTRId(m_pDb), AcDb::kForWrite)) return FALSE;
        break;
      }
      [[fallthrough]];
    case kModelSpace:
      if (!OpenModelSpace(record.out())) return FALSE;
      break;
    case kGivenBlock:
      if (blockId.isNull() || !record.open(blockId, AcDb::kForWrite)) return FALSE;
      break;
    default:
      return FALSE;
  }
  if (record->appendAcDbEntity(id, entity) != Acad::eOk) {
    ShowError(kAppendFailed, 1);
    return FALSE;
  }
  SetSuccessMessage();
  return TRUE;
}

BOOL CXYZBaseDraw::AddEntity(AcDbEntity* entity, int mode, AcDbObjectId blockId) {
  AcDbObjectId id;
  return AppendEntity(entity, id, mode, blockId);
}

BOOL CXYZBaseDraw::CreateLayer(const CString& name, AcDbObjectId& id, int colorIndex) {
  Opened<AcDbLayerTable> table;
  if (m_pDb == nullptr || m_pDb->getLayerTable(table.out(), AcDb::kForWrite) != Acad::eOk) {
    ShowError(kNoLayerTable, 1);
    return FALSE;
  }
  if (table->has(name.wc_str())) {
    Opened<AcDbLayerTableRecord> existing;
    if (table->getAt(name.wc_str(), existing.out(), AcDb::kForRead) != Acad::eOk) {
      ShowError(kLayerNotOpened, 1);
      return FALSE;
    }
  } else {
    auto record = std::make_unique<AcDbLayerTableRecord>();
    if (record->setName(name.wc_str()) == Acad::eOk) {
      if (colorIndex >= 1 && colorIndex <= 255) {
        AcCmColor color;
        color.setColorIndex(static_cast<Adesk::UInt16>(colorIndex));
        record->setColor(color);
      }
      if (table->add(record.get()) == Acad::eOk) Opened<AcDbLayerTableRecord> added(record.release());
    }
  }
  if (table->getAt(name.wc_str(), id) != Acad::eOk) {
    ShowError(kLayerNotMade, 1);
    return FALSE;
  }
  SetSuccessMessage();
  return TRUE;
}

BOOL CXYZBaseDraw::CreateLayer(const CString& name, int colorIndex) {
  AcDbObjectId id;
  return CreateLayer(name, id, colorIndex);
}

BOOL CXYZBaseDraw::CreateTextStyle(const CString& nameIn, const CString& fontIn, AcDbObjectId& id,
                                   double widthFactor, const CString& shapeFontFile) {
  CString name = nameIn;
  CString font = fontIn;
  name.Trim();
  font.Trim();
  if (name.IsEmpty() || font.IsEmpty()) {
    ShowError(kStyleNameEmpty, 1);
    return FALSE;
  }
  font.MakeLower();
  Opened<AcDbTextStyleTable> table;
  if (m_pDb == nullptr || m_pDb->getTextStyleTable(table.out(), AcDb::kForWrite) != Acad::eOk) {
    ShowError(kNoStyleTable, 1);
    return FALSE;
  }
  if (table->getAt(name.wc_str(), id) == Acad::eOk) {
    SetSuccessMessage();
    return TRUE;
  }
  auto record = std::make_unique<AcDbTextStyleTableRecord>();
  const bool shapeFont = font.Find(L".shx") >= 0;
  Acad::ErrorStatus es = record->setName(name.wc_str());
  if (es == Acad::eOk) {
    if (shapeFont) {
      es = record->setFileName(shapeFontFile.wc_str());
      if (es == Acad::eOk) es = record->setBigFontFileName(font.wc_str());
    } else {
      constexpr int kVariablePitchDontCare = 2;
      es = record->setFont(font.wc_str(), false, false, kGb2312Charset, kVariablePitchDontCare);
    }
  }
  if (es != Acad::eOk) {
    ShowError(kStyleNotMade, 1);
    return FALSE;
  }
  record->setXScale(widthFactor);
  if (!shapeFont) record->setPriorSize(0.7);
  record->setObliquingAngle(0.0);
  if (table->add(id, record.get()) != Acad::eOk) {
    ShowError(kStyleNotMade, 1);
    return FALSE;
  }
  Opened<AcDbTextStyleTableRecord> added(record.release());
  SetSuccessMessage();
  return TRUE;
}

BOOL CXYZBaseDraw::CreateTextStyle(const CString& name, const CString& font, const CString& shapeFontFile) {
  AcDbObjectId id;
  return CreateTextStyle(name, font, id, 0.85, shapeFontFile);
}

AcDbObjectId CXYZBaseDraw::GetBlockId(const CString& name) {
  AcDbObjectId id;
  Opened<AcDbBlockTable> table;
  if (m_pDb == nullptr || m_pDb->getBlockTable(table.out(), AcDb::kForRead) != Acad::eOk) {
    ShowError(kNoBlockTable, 1);
    return AcDbObjectId::kNull;
  }
  if (table->getAt(name.wc_str(), id) != Acad::eOk) return AcDbObjectId::kNull;
  return id;
}

AcDbObjectId CXYZBaseDraw::GetLayerId(const CString& name) {
  AcDbObjectId id;
  Opened<AcDbLayerTable> table;
  if (m_pDb == nullptr || m_pDb->getLayerTable(table.out(), AcDb::kForRead) != Acad::eOk) {
    ShowError(kNoLayerTable, 1);
    return AcDbObjectId::kNull;
  }
  if (table->getAt(name.wc_str(), id) != Acad::eOk) return AcDbObjectId::kNull;
  return id;
}

CString CXYZBaseDraw::GetLinetypeName(AcDbObjectId linetypeId) {
  Opened<AcDbLinetypeTableRecord> record;
  if (!record.open(linetypeId, AcDb::kForRead)) return CString();
  return CString(record->name());
}

AcDbObjectId CXYZBaseDraw::GetModelSpaceId() { return GetBlockId(ACDB_MODEL_SPACE); }

BOOL CXYZBaseDraw::GetTextStyleId(AcDbObjectId& id, const CString& name) {
  Opened<AcDbTextStyleTable> table;
  if (m_pDb == nullptr || m_pDb->getTextStyleTable(table.out(), AcDb::kForRead) != Acad::eOk) {
    ShowError(kNoStyleTable, 1);
    return FALSE;
  }
  AcDbObjectId found;
  if (table->getAt(name.wc_str(), found) != Acad::eOk) return FALSE;
  id = found;
  return TRUE;
}

BOOL CXYZBaseDraw::GetTextStyleName(AcDbObjectId id, CString& name) {
  Opened<AcDbTextStyleTableRecord> record;
  if (!record.open(id, AcDb::kForRead)) return FALSE;
  name = CString(record->name());
  return TRUE;
}

BOOL CXYZBaseDraw::CreateBlock(const CString& name, AcDbObjectId& id, const AcGePoint3d& basePoint,
                               const AcDbObjectIdArray& entityIds) {
  {
    Opened<AcDbBlockTable> table;
    if (m_pDb == nullptr || m_pDb->getBlockTable(table.out(), AcDb::kForWrite) != Acad::eOk) {
      ShowError(kNoBlockTable, 1);
      return FALSE;
    }
    if (table->getAt(name.wc_str(), id) == Acad::eOk) {
      SetSuccessMessage();
      return TRUE;
    }
    auto record = std::make_unique<AcDbBlockTableRecord>();
    if (record->setName(name.wc_str()) != Acad::eOk || record->setOrigin(basePoint) != Acad::eOk ||
        table->add(id, record.get()) != Acad::eOk) {
      return FALSE;
    }
    Opened<AcDbBlockTableRecord> added(record.release());
  }
  if (!entityIds.isEmpty()) {
    AcDbIdMapping mapping;
    if (m_pDb->deepCloneObjects(entityIds, id, mapping) != Acad::eOk) return FALSE;
  }
  SetSuccessMessage();
  return TRUE;
}

BOOL CXYZBaseDraw::CreateGroup(const CString& name, AcDbObjectId& id) {
  if (name.IsEmpty()) {
    ShowError(kGroupNameEmpty, 1);
    return FALSE;
  }
  Opened<AcDbDictionary> groups;
  if (m_pDb == nullptr || m_pDb->getGroupDictionary(groups.out(), AcDb::kForWrite) != Acad::eOk) {
    ShowError(kNoGroupDictionary, 1);
    return FALSE;
  }
  if (groups->has(name.wc_str())) {
    if (groups->getAt(name.wc_str(), id) != Acad::eOk) {
      ShowError(kGroupIdFailed, 1);
      return FALSE;
    }
    SetSuccessMessage();
    return TRUE;
  }
  auto group = std::make_unique<AcDbGroup>();
  if (groups->setAt(name.wc_str(), group.get(), id) != Acad::eOk) {
    ShowError(kGroupNotMade, 1);
    return FALSE;
  }
  Opened<AcDbGroup> added(group.release());
  SetSuccessMessage();
  return TRUE;
}

BOOL CXYZBaseDraw::DeepCloneToSpace(const AcDbObjectIdArray& ids, AcDbIdMapping& mapping, int mode) {
  if (m_pDb == nullptr) return FALSE;
  const AcDbObjectId owner = mode == kCurrentSpace ? GetActiveLayoutBlockId() : GetModelSpaceId();
  if (owner.isNull()) return FALSE;
  return m_pDb->deepCloneObjects(ids, owner, mapping) == Acad::eOk;
}

BOOL CXYZBaseDraw::DeepCloneToSpace(AcDbObjectIdArray& ids, int mode) {
  AcDbIdMapping mapping;
  if (!DeepCloneToSpace(ids, mapping, mode)) return FALSE;
  for (AcDbObjectId& id : ids) {
    AcDbIdPair pair(id, AcDbObjectId::kNull, false);
    if (mapping.compute(pair)) id = pair.value();
  }
  return TRUE;
}

int CXYZBaseDraw::GetBlockNames(CStringArray& names, BOOL clear) {
  if (clear) names.RemoveAll();
  Opened<AcDbBlockTable> table;
  if (m_pDb == nullptr || m_pDb->getBlockTable(table.out(), AcDb::kForRead) != Acad::eOk) {
    ShowError(kNoBlockTable, 1);
    return 0;
  }
  return AppendRecordNames(table.get(), names);
}

int CXYZBaseDraw::GetGroupNames(CStringArray& names, BOOL clear) {
  if (clear) names.RemoveAll();
  Opened<AcDbDictionary> groups;
  if (m_pDb == nullptr || m_pDb->getGroupDictionary(groups.out(), AcDb::kForRead) != Acad::eOk) {
    ShowError(kNoGroupDictionary, 1);
    return 0;
  }
  for (const AcDbDictionary::Entry& entry : groups->entries()) names.Add(CString(entry.name));
  return names.GetSize();
}

int CXYZBaseDraw::GetLayerNames(CStringArray& names, BOOL clear) {
  if (clear) names.RemoveAll();
  Opened<AcDbLayerTable> table;
  if (m_pDb == nullptr || m_pDb->getLayerTable(table.out(), AcDb::kForRead) != Acad::eOk) {
    ShowError(kNoLayerTable, 1);
    return 0;
  }
  return AppendRecordNames(table.get(), names);
}

int CXYZBaseDraw::GetLinetypeNames(CStringArray& names, BOOL clear) {
  if (clear) names.RemoveAll();
  Opened<AcDbLinetypeTable> table;
  if (m_pDb == nullptr || m_pDb->getLinetypeTable(table.out(), AcDb::kForRead) != Acad::eOk) return 0;
  return AppendRecordNames(table.get(), names);
}

int CXYZBaseDraw::GetTextStyleNames(CStringArray& names, BOOL clear) {
  if (clear) names.RemoveAll();
  Opened<AcDbTextStyleTable> table;
  if (m_pDb == nullptr || m_pDb->getTextStyleTable(table.out(), AcDb::kForRead) != Acad::eOk) {
    ShowError(kNoStyleTable, 1);
    return 0;
  }
  return AppendRecordNames(table.get(), names);
}

BOOL CXYZBaseDraw::BlockExists(const CString& name) { return !GetBlockId(name).isNull(); }

BOOL CXYZBaseDraw::GroupExists(const CString& name) {
  if (name.IsEmpty()) {
    ShowError(kGroupNameEmpty, 1);
    return FALSE;
  }
  Opened<AcDbDictionary> groups;
  if (m_pDb == nullptr || m_pDb->getGroupDictionary(groups.out(), AcDb::kForRead) != Acad::eOk) {
    ShowError(kNoGroupDictionary, 1);
    return FALSE;
  }
  return groups->has(name.wc_str());
}

BOOL CXYZBaseDraw::LayerExists(const CString& name) { return !GetLayerId(name).isNull(); }

BOOL CXYZBaseDraw::LinetypeExists(const CString& name) {
  Opened<AcDbLinetypeTable> table;
  if (m_pDb == nullptr || m_pDb->getLinetypeTable(table.out(), AcDb::kForRead) != Acad::eOk) return FALSE;
  return table->has(name.wc_str());
}

BOOL CXYZBaseDraw::TextStyleExists(const CString& name) {
  AcDbObjectId id;
  return GetTextStyleId(id, name);
}

BOOL CXYZBaseDraw::OpenLayerById(AcDbObjectId id, kvt::Opened<AcDbLayerTableRecord>& layer) {
  {
    Opened<AcDbLayerTable> table;
    if (m_pDb == nullptr || m_pDb->getLayerTable(table.out(), AcDb::kForRead) != Acad::eOk) {
      ShowError(kNoLayerTable, 1);
      return FALSE;
    }
    if (id.isNull() || !table->has(id)) {
      ShowError(kNoSuchLayer, 1);
      return FALSE;
    }
  }
  if (!layer.open(id, AcDb::kForRead)) {
    ShowError(kLayerNotOpened, 1);
    return FALSE;
  }
  SetSuccessMessage();
  return TRUE;
}

BOOL CXYZBaseDraw::GetLayerNameById(AcDbObjectId id, CString& name) {
  Opened<AcDbLayerTableRecord> layer;
  if (!OpenLayerById(id, layer)) return FALSE;
  name = CString(layer->name());
  return TRUE;
}

int CXYZBaseDraw::GetLayerColorById(AcDbObjectId id) {
  Opened<AcDbLayerTableRecord> layer;
  if (!OpenLayerById(id, layer)) return 0;
  return layer->color().colorIndex();
}

int CXYZBaseDraw::GetLayerLineWeightById(AcDbObjectId id) {
  Opened<AcDbLayerTableRecord> layer;
  if (!OpenLayerById(id, layer)) return CAutoCADVar::GetLwDefault();
  const AcDb::LineWeight weight = layer->lineWeight();
  if (weight == AcDb::kLnWtByLwDefault) return CAutoCADVar::GetLwDefault();
  return static_cast<int>(weight);
}

BOOL CXYZBaseDraw::GetTextStyleSize(const CString& name, double& height, double& widthFactor) {
  AcDbObjectId id;
  if (!GetTextStyleId(id, name)) return FALSE;
  Opened<AcDbTextStyleTableRecord> style;
  if (!style.open(id, AcDb::kForRead)) return FALSE;
  height = style->textSize();
  widthFactor = style->xScale();
  return TRUE;
}

int CXYZBaseDraw::GetTextStyleTypefaceLength(AcDbObjectId styleId) {
  Opened<AcDbTextStyleTableRecord> style;
  if (!style.open(styleId, AcDb::kForRead)) return 0;
  return CString(style->typeface()).GetLength();
}

BOOL CXYZBaseDraw::IsLayoutBlock(AcDbObjectId blockId, BOOL modelAllowed) {
  Opened<AcDbBlockTableRecord> record;
  if (!record.open(blockId, AcDb::kForRead)) return FALSE;
  if (!record->isLayout()) return FALSE;
  if (!modelAllowed && CString(record->name()).CompareNoCase(ACDB_MODEL_SPACE) == 0) return FALSE;
  return TRUE;
}

BOOL CXYZBaseDraw::IsModelSpaceCurrent() {
  const AcDbObjectId model = GetModelSpaceId();
  return !model.isNull() && GetActiveLayoutBlockId() == model;
}

BOOL CXYZBaseDraw::MakeModelSpaceCurrent() {
  LayoutManager()->setCurrentLayout(L"Model", m_pDb);
  return IsModelSpaceCurrent();
}

AcDbObjectId CXYZBaseDraw::GetActiveLayoutBlockId() {
  if (m_pDb == nullptr) return AcDbObjectId::kNull;
  return LayoutManager()->getActiveLayoutBTRId(m_pDb);
}

BOOL CXYZBaseDraw::InsertBlockFromFile(const CString& drawingFile, const CString& blockName, AcDbObjectId& id,
                                       const CString& targetName) {
  const CString target = targetName.IsEmpty() ? blockName : targetName;
  if (BlockExists(target)) {
    ShowError(kBlockExists, 1);
    return FALSE;
  }
  auto side = std::make_unique<AcDbDatabase>(false, true);
  if (side->readDwgFile(drawingFile.wc_str(), AcDbDatabase::kForReadAndReadShare) != Acad::eOk) {
    ShowError(kBlockFileUnreadable, 1);
    return FALSE;
  }
  AcDbObjectId sourceBlock;
  {
    Opened<AcDbBlockTable> table;
    if (side->getBlockTable(table.out(), AcDb::kForRead) != Acad::eOk) {
      ShowError(kBlockFileFailed, 1);
      return FALSE;
    }
    if (blockName.IsEmpty() || table->getAt(blockName.wc_str(), sourceBlock) != Acad::eOk) {
      ShowError(kBlockNotInFile, 1);
      return FALSE;
    }
  }
  AcDbDatabase* rawTemp = nullptr;
  if (side->wblock(rawTemp, sourceBlock) != Acad::eOk || rawTemp == nullptr) {
    delete rawTemp;
    ShowError(kWblockFailed, 1);
    return FALSE;
  }
  std::unique_ptr<AcDbDatabase> temp(rawTemp);
  AcDbObjectId inserted;
  if (m_pDb == nullptr || m_pDb->insert(inserted, target.wc_str(), temp.get(), true) != Acad::eOk) {
    ShowError(kInsertFailed, 1);
    return FALSE;
  }
  id = inserted;
  SetSuccessMessage();
  return TRUE;
}

BOOL CXYZBaseDraw::LoadLinetype(const CString& nameIn, AcDbObjectId& id, const CString& linetypeFile) {
  CString name = nameIn;
  name.MakeUpper();
  if (name == L"BYLAYER" || name == L"BYBLOCK" || name == L"CONTINUOUS") return TRUE;
  if (m_pDb == nullptr) return FALSE;
  // The table is closed before loading: the load opens it for write.
  if (!LinetypeExists(name) && m_pDb->loadLineTypeFile(name.wc_str(), linetypeFile.wc_str()) != Acad::eOk) {
    CString message;
    message.Format(L"装入线型“%s”失败!\n可能是文件%s中没有此种线型样式，请修改基准线线型。", name, linetypeFile);
    ShowError(message, 1);
    return FALSE;
  }
  Opened<AcDbLinetypeTable> table;
  AcDbObjectId found;
  if (m_pDb->getLinetypeTable(table.out(), AcDb::kForRead) != Acad::eOk ||
      table->getAt(name.wc_str(), found) != Acad::eOk) {
    CString message;
    message.Format(L"装入线型“%s”失败!\n可能是该线型样式有错误，请修改基准线线型。", name);
    ShowError(message, 1);
    return FALSE;
  }
  id = found;
  SetSuccessMessage();
  return TRUE;
}

BOOL CXYZBaseDraw::PrintPointIfInExtents(const AcGePoint3d& point) {
  AcGePoint3d minPoint;
  AcGePoint3d maxPoint;
  CAutoCADVar::GetExtents(minPoint, maxPoint);
  if (point.x < minPoint.x || point.x > maxPoint.x || point.y < minPoint.y || point.y > maxPoint.y) return FALSE;
  acutPrintf(L"%f,%f,%f[%f,%f,%f--%f,%f,%f]", point.x, point.y, point.z, minPoint.x, minPoint.y, minPoint.z,
             maxPoint.x, maxPoint.y, maxPoint.z);
  return TRUE;
}

// ---------------------------------------------------------------- entity texts

CString GetAttributeTag(const AcDbAttribute* attribute) {
  return attribute != nullptr ? CString(attribute->tagConst()) : CString();
}

CString GetAttDefTagText(const AcDbAttributeDefinition* definition) {
  return definition != nullptr ? CString(definition->tagConst()) : CString();
}

void GetBlockAttributeText(CString& text, AcDbObjectId referenceId, const CString& tag) {
  Opened<AcDbBlockReference> reference;
  if (!reference.open(referenceId, AcDb::kForRead)) return;
  FirstVisibleAttributeText(reference.get(), tag, false, text);
}

void GetEntityLabelText(CString& text, AcDbObjectId entityId, const CString& tag) {
  Opened<AcDbEntity> entity;
  if (!entity.open(entityId, AcDb::kForRead)) return;
  if (const auto* definition = AcDbAttributeDefinition::cast(entity.get())) {
    text = CString(definition->tagConst());
  } else if (const auto* singleLine = AcDbText::cast(entity.get())) {
    text = CString(singleLine->textStringConst());
  } else if (const auto* reference = AcDbBlockReference::cast(entity.get())) {
    FirstVisibleAttributeText(reference, tag, tag.IsEmpty(), text);
  }
}
