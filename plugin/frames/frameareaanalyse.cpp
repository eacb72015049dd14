#include "frameareaanalyse.h"

#include <algorithm>
#include <memory>

#include "arx/services/aced.h"
#include "frameareascan.h"
#include "framepoints.h"
#include "module/dbopen.h"
#include "module/debuglog.h"

using kvt::Opened;

namespace {

AcDbDatabase* WorkingDatabase() { return acdbHostApplicationServices()->workingDatabase(); }

}  // namespace

// ---------------------------------------------------------------- layout queries

AcDbObjectId GetCurrentLayoutId() {
  AcDbDatabase* db = WorkingDatabase();
  AcDbLayoutManager* manager = acdbHostApplicationServices()->layoutManager();
  if (db == nullptr || manager == nullptr) return {};
  Opened<AcDbBlockTableRecord> block;
  if (!block.open(manager->getActiveLayoutBTRId(db), AcDb::kForRead)) return {};
  return block->getLayoutId();
}

AcDbObjectId GetModelLayoutId() {
  AcDbDatabase* db = WorkingDatabase();
  if (db == nullptr) return {};
  Opened<AcDbBlockTableRecord> block;
  if (!block.open(db->modelSpaceId(), AcDb::kForRead)) return {};
  return block->getLayoutId();
}

AcDbObjectId GetLayoutIdByName(const CString& name) {
  AcDbDatabase* db = WorkingDatabase();
  if (db == nullptr) return {};
  Opened<AcDbDictionary> dictionary;
  if (db->getLayoutDictionary(dictionary.out(), AcDb::kForRead) != Acad::eOk || !dictionary) return {};
  std::unique_ptr<AcDbDictionaryIterator> it(dictionary->newIterator());
  for (; it && !it->done(); it->next())
    if (name == it->name()) return it->objectId();
  return {};
}

CString GetLayoutNameById(AcDbObjectId id) {
  Opened<AcDbLayout> layout;
  if (!layout.open(id, AcDb::kForRead)) return CString();
  AcString name;
  layout->getLayoutName(name);
  return CString(name.kwszPtr());
}

int CurrentLayoutHasEntity() {
  AcDbDatabase* db = WorkingDatabase();
  AcDbLayoutManager* manager = acdbHostApplicationServices()->layoutManager();
  if (db == nullptr || manager == nullptr) return 0;
  Opened<AcDbBlockTableRecord> block;
  if (!block.open(manager->getActiveLayoutBTRId(db), AcDb::kForRead)) return 0;
  for (AcDbObjectId id : block->entityIds())
    if (!id.isErased()) return 1;
  return 0;
}

CString GetSpaceDescription(int mode) {
  switch (mode) {
    case 0: return L"当前布局";
    case 1: return L"图纸布局";
    case 3: return L"模型空间";
    default: return L"所有布局";
  }
}

// ---------------------------------------------------------------- CFrameAreaBase

CFrameAreaBase::CFrameAreaBase() = default;

void CFrameAreaBase::Echo(const CString& text) const {
  if (m_nEcho) acutPrintf(L"%s", text);
}

AcDbObjectId CFrameAreaBase::OwnerLayout(const AcDbEntity* entity) const {
  const AcDbObjectId ownerId = entity->ownerId();
  if (!ownerId.isNull() && ownerId == m_lastOwnerLayout.first) return m_lastOwnerLayout.second;
  auto it = m_ownerLayouts.find(ownerId);
  if (it == m_ownerLayouts.end()) {
    Opened<AcDbBlockTableRecord> owner;
    const AcDbObjectId layout = owner.open(ownerId, AcDb::kForRead) ? owner->getLayoutId() : AcDbObjectId();
    it = m_ownerLayouts.emplace(ownerId, layout).first;
  }
  m_lastOwnerLayout = *it;
  return it->second;
}

bool CFrameAreaBase::OnHiddenLayer(const AcDbEntity* entity) const {
  const AcDbObjectId layerId = entity->layerId();
  if (!layerId.isNull() && layerId == m_lastLayerHidden.first) return m_lastLayerHidden.second;
  auto it = m_hiddenLayers.find(layerId);
  if (it == m_hiddenLayers.end()) it = m_hiddenLayers.emplace(layerId, kvt::IsOnHiddenLayer(entity)).first;
  m_lastLayerHidden = *it;
  return it->second;
}

const AcDbObjectIdArray& CFrameAreaBase::BlockReferences(AcDbObjectId block) const {
  auto it = m_blockReferences.find(block);
  if (it != m_blockReferences.end()) return it->second;
  AcDbObjectIdArray refs;
  Opened<AcDbBlockTableRecord> record;
  if (record.open(block, AcDb::kForRead)) record->getBlockReferenceIds(refs);
  return m_blockReferences.emplace(block, refs).first->second;
}

void CFrameAreaBase::ShareCaches(const CFrameAreaBase& other) {
  m_ownerLayouts.insert(other.m_ownerLayouts.begin(), other.m_ownerLayouts.end());
  m_hiddenLayers.insert(other.m_hiddenLayers.begin(), other.m_hiddenLayers.end());
  m_blockReferences.insert(other.m_blockReferences.begin(), other.m_blockReferences.end());
}

void CFrameAreaBase::KeepBlockReferences(const std::unordered_map<AcDbObjectId, AcDbObjectIdArray>& references) {
  for (const auto& [block, refs] : references) m_blockReferences.insert_or_assign(block, refs);
}

void CFrameAreaBase::TakeLayoutsAndFilters(const CFrameAreaBase& main, int useFilters) {
  m_nLayoutMode = main.m_nLayoutMode;
  m_aLayoutIds = main.m_aLayoutIds;
  if (!useFilters) return;
  m_aColors.append(main.m_aColors);
  m_aLayerIds.append(main.m_aLayerIds);
}

void CFrameAreaBase::ClearLayouts() { m_aLayouts.RemoveAll(); }

int CFrameAreaBase::GetAreaCount() const {
  int count = 0;
  for (const CLayoutFrameArea& record : m_aLayouts) count += record.GetFrameCount();
  return count;
}

CLayoutFrameArea& CFrameAreaBase::GetLayoutRecord(AcDbObjectId layoutId) {
  for (CLayoutFrameArea& record : m_aLayouts)
    if (record.GetLayoutId() == layoutId) return record;
  CLayoutFrameArea record(layoutId);
  return m_aLayouts[m_aLayouts.Add(record)];
}

BOOL CFrameAreaBase::IsLayoutSelected(AcDbEntity* entity) const {
  const AcDbObjectId layout = OwnerLayout(entity);
  // Frames are placed in layouts: a reference inside a block definition
  // is a piece of that block, not a frame of its own.
  if (layout.isNull()) return FALSE;
  if (m_nLayoutMode == 0) return layout == GetCurrentLayoutId() ? TRUE : FALSE;
  const bool model = layout == GetModelLayoutId();
  if (m_nLayoutMode == 3) return model ? TRUE : FALSE;
  if (model) return m_nLayoutMode == 2 ? TRUE : FALSE;
  return m_aLayoutIds.isEmpty() || m_aLayoutIds.contains(layout) ? TRUE : FALSE;
}

BOOL CFrameAreaBase::AcceptEntity(AcDbEntity* entity, AcDbObjectId layoutId, int kind) const {
  if (!layoutId.isNull() && OwnerLayout(entity) != layoutId) {
    Echo(L"【因布局不统一过滤实体】");
    return FALSE;
  }
  if (entity->visibility() == AcDb::kInvisible) {
    Echo(L"【因实体不可见过滤实体】");
    return FALSE;
  }
  if (OnHiddenLayer(entity)) {
    Echo(L"【因图层不可见过滤实体】");
    return FALSE;
  }
  if ((kind == 2 || kind == 3) && !m_aColors.isEmpty() && !m_aColors.contains(entity->colorIndex())) return FALSE;
  if ((kind == 1 || kind == 3) && !m_aLayerIds.isEmpty() && !m_aLayerIds.contains(entity->layerId())) return FALSE;
  return TRUE;
}

int CFrameAreaBase::MergeLayouts(const CFrameAreaBase& source) {
  for (const CLayoutFrameArea& from : source.m_aLayouts) {
    int found = -1;
    for (int i = m_aLayouts.GetSize() - 1; i >= 0 && found < 0; --i)
      if (m_aLayouts[i].GetLayoutId() == from.GetLayoutId()) found = i;
    if (found < 0) {
      CLayoutFrameArea copy = from;
      m_aLayouts.Add(copy);
    } else {
      m_aLayouts[found].MergeFrames(from);
    }
  }
  return GetAreaCount();
}

void CFrameAreaBase::RemoveRedundantAreas(const CString& label) {
  const int before = GetAreaCount();
  for (int i = m_aLayouts.GetSize() - 1; i >= 0; --i) m_aLayouts[i].RemoveDuplicateFrames();
  const int afterDuplicates = GetAreaCount();
  for (int i = m_aLayouts.GetSize() - 1; i >= 0; --i) m_aLayouts[i].RemoveNestedFrames();
  const int afterNesting = GetAreaCount();
  acutPrintf(L"\n%s图框分析时，共检索到区域%d个，但%d个区域因为重复被剔除，%d个区域因嵌套被剔除，剩余有效%d个。\n", label, before,
             before - afterDuplicates, afterDuplicates - afterNesting, afterNesting);
}

// ---------------------------------------------------------------- CFrameAreaAnalyse

CFrameAreaAnalyse::CFrameAreaAnalyse() = default;

void CFrameAreaAnalyse::SetLayoutMode(int hasModel, int hasPaper) {
  m_nLayoutMode = hasModel ? (hasPaper ? 2 : 3) : (hasPaper ? 1 : 9);
}

void CFrameAreaAnalyse::SetLayoutIds(const AcDbObjectIdArray& ids) { m_aLayoutIds = ids; }

void CFrameAreaAnalyse::SetBlockMode(int hasBlock, int hasXref) {
  m_nBlockMode = (hasBlock ? 1 : 0) + 2 * (hasXref ? 1 : 0);
  m_nBlockSearch = hasBlock || hasXref ? 1 : 0;
}

void CFrameAreaAnalyse::SetLayerFilter(const CStringArray& names) {
  AcDbDatabase* db = WorkingDatabase();
  Opened<AcDbLayerTable> layers;
  if (db != nullptr) db->getLayerTable(layers.out(), AcDb::kForRead);
  for (int i = names.GetSize() - 1; i >= 0; --i) {
    AcDbObjectId id;
    if (layers) layers->getAt(names[i].wc_str(), id);
    m_aLayerIds.append(id);
  }
}

void CFrameAreaAnalyse::SetColorFilter(const AcArray<int>& choices, int convert) {
  for (int choice : choices) {
    int color = choice;
    if (convert) color = choice == 0 ? 256 : choice == 1 ? 0 : choice - 1;
    m_aColors.append(color);
  }
}

std::shared_ptr<CFrameAreaScan> CFrameAreaAnalyse::Scan(bool blocks, bool polylines, bool lines) const {
  if (m_scan) return m_scan;
  auto scan = std::make_shared<CFrameAreaScan>();
  CFrameAreaScan::Wanted wanted;
  wanted.references = blocks;
  wanted.polylines = polylines;
  wanted.linework = lines;
  // With the echo on, the line search walks its selection layout by
  // layout to name every entity it refuses.
  CLineFrameAreaAnalyse pieces;
  if (lines && !m_nEcho) {
    SetUpLineSearch(pieces);
    wanted.pieces = &pieces;
  }
  scan->Gather(wanted);
  return scan;
}

int CFrameAreaAnalyse::Analyse() {
  ClearLayouts();
  if (m_nLayoutMode == 9) return 0;
  auto escaped = [] {
    if (!acedUsrBrk()) return false;
    acedRestoreStatusBar();
    return true;
  };
  if (escaped()) return 0;
  // One scan of the drawing for every search of this analysis; it is of
  // no use after.
  m_scan = Scan(m_nBlockSearch != 0, m_nPolySearch != 0, m_nLineSearch != 0);
  struct Release {
    std::shared_ptr<CFrameAreaScan>& scan;
    ~Release() { scan.reset(); }
  } release{m_scan};
  if (m_nBlockSearch) {
    WriteDebugLog(L"分析块参照或外部参照图框……", 0);
    FindBlockFrameAreas();
  }
  if (escaped()) return 0;
  if (m_nPolySearch) {
    WriteDebugLog(L"分析多段线图框……", 0);
    FindPolylineFrameAreas();
  }
  if (escaped()) return 0;
  if (m_nLineSearch) {
    WriteDebugLog(L"分析块单线图框……", 0);
    FindLineFrameAreas();
  }
  RemoveRedundantAreas(L"全部");
  return GetAreaCount();
}
