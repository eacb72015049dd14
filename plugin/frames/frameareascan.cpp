#include "frameareascan.h"

#include <algorithm>
#include <cwctype>
#include <unordered_set>

#include "arx/services/aced.h"
#include "frameareaanalyse.h"
#include "module/dbopen.h"

using kvt::Opened;
using kvt::PairSegment;

namespace {

AcDbDatabase* WorkingDatabase() { return acdbHostApplicationServices()->workingDatabase(); }

// The block records a selection of the whole drawing walks, in its order:
// the layouts' blocks by tab order, model space first.
std::vector<AcDbObjectId> SelectionSpaces(AcDbDatabase* db) {
  std::vector<AcDbObjectId> spaces;
  if (AcDbLayoutManager* manager = acdbHostApplicationServices()->layoutManager()) {
    for (AcDbObjectId id : manager->layoutIds(db, true)) {
      Opened<AcDbLayout> layout;
      if (layout.open(id, AcDb::kForRead)) spaces.push_back(layout->getBlockTableRecordId());
    }
  }
  if (std::find(spaces.begin(), spaces.end(), db->modelSpaceId()) == spaces.end())
    spaces.insert(spaces.begin(), db->modelSpaceId());
  return spaces;
}

// Does the type name equal the upper-case name, without regard to case, as
// a selection filter compares type names.
bool SameTypeName(const ACHAR* name, const wchar_t* upper) {
  for (; *name != 0 && *upper != 0; ++name, ++upper)
    if (static_cast<wchar_t>(std::towupper(static_cast<wint_t>(*name))) != *upper) return false;
  return *name == 0 && *upper == 0;
}

enum class LineworkType { None, Line, Lightweight, Polyline };

// The kind of linework a type name names; the names of most entities are
// the same few strings, so the last answer is kept.
class LineworkTypes {
 public:
  LineworkType Of(const AcDbEntity* entity) {
    const ACHAR* name = entity->dxfTypeName();
    if (name != m_lastName) {
      m_lastName = name;
      m_last = SameTypeName(name, L"LINE")         ? LineworkType::Line
               : SameTypeName(name, L"LWPOLYLINE") ? LineworkType::Lightweight
               : SameTypeName(name, L"POLYLINE")   ? LineworkType::Polyline
                                                   : LineworkType::None;
    }
    return m_last;
  }

 private:
  const ACHAR* m_lastName = nullptr;
  LineworkType m_last = LineworkType::None;
};

// Frozen layers, as a selection of the whole drawing leaves them out (a
// layer that cannot be read counts as thawed).
class FrozenLayers {
 public:
  bool Frozen(AcDbObjectId layer) {
    if (layer == m_lastLayer && !layer.isNull()) return m_lastFrozen;
    auto it = m_frozen.find(layer);
    if (it == m_frozen.end()) {
      Opened<AcDbLayerTableRecord> record;
      it = m_frozen.emplace(layer, record.open(layer, AcDb::kForRead) && record->isFrozen()).first;
    }
    m_lastLayer = layer;
    m_lastFrozen = it->second;
    return m_lastFrozen;
  }

 private:
  std::unordered_map<AcDbObjectId, bool> m_frozen;
  AcDbObjectId m_lastLayer;
  bool m_lastFrozen = false;
};

}  // namespace

struct CFrameAreaScan::SpaceWalk {
  const Wanted& wanted;
  std::vector<AcDbObjectId> layouts;  // searched by the line search
  LineworkTypes types;
  FrozenLayers layers;
  // Whether the last class met is a reference's: most entities are of a
  // few classes, and the class test walks up the class tree.
  const AcRxClass* lastClass = nullptr;
  bool lastClassIsReference = false;
  // The references found in each record walked, filed in table order at
  // the end.
  std::unordered_map<AcDbObjectId, std::vector<std::pair<AcDbObjectId, AcDbObjectId>>> found;
  int meter = 0;
};

void CFrameAreaScan::Gather(const Wanted& wanted) {
  AcDbDatabase* db = WorkingDatabase();
  if (db == nullptr) return;
  SpaceWalk walk{wanted, {}, {}, {}, nullptr, false, {}, 0};
  if (wanted.pieces != nullptr) {
    walk.layouts = wanted.pieces->SearchedLayouts();
    m_pieces.resize(walk.layouts.size());
    for (size_t l = 0; l < walk.layouts.size(); ++l) {
      m_pieces[l].layout = walk.layouts[l];
      // A line gives one piece: room for one per entity of the layout's
      // block spares the copies of a growing buffer.
      Opened<AcDbLayout> layout;
      Opened<AcDbBlockTableRecord> block;
      if (layout.open(walk.layouts[l], AcDb::kForRead) &&
          block.open(layout->getBlockTableRecordId(), AcDb::kForRead)) {
        m_pieces[l].pieces.reserve(block->entityIds().size());
        m_pieces[l].sources.reserve(block->entityIds().size());
      }
    }
  }
  std::vector<AcDbObjectId> records;
  if (wanted.references) {
    Opened<AcDbBlockTable> table;
    if (db->getBlockTable(table.out(), AcDb::kForRead) == Acad::eOk && table)
      for (AcDbObjectId id : table->recordIds())
        if (!id.isErased()) records.push_back(id);
  }
  const bool selecting = wanted.polylines || wanted.linework || wanted.pieces != nullptr;
  const std::vector<AcDbObjectId> spaces = selecting ? SelectionSpaces(db) : std::vector<AcDbObjectId>();
  if (wanted.pieces != nullptr) {
    size_t entities = 0;
    for (AcDbObjectId space : spaces) {
      Opened<AcDbBlockTableRecord> record;
      if (record.open(space, AcDb::kForRead)) entities += record->entityIds().size();
    }
    acedSetStatusBarProgressMeter(
        wxString::Format(L"%s - 提取线段", GetSpaceDescription(wanted.pieces->m_nLayoutMode)).wc_str(), 0,
        static_cast<int>(entities));
  }
  // The spaces in selection order (a space of two layouts is selected
  // twice, its references found once), then the other blocks.
  std::unordered_set<AcDbObjectId> walked;
  const std::unordered_set<AcDbObjectId> inTable(records.begin(), records.end());
  for (AcDbObjectId space : spaces) {
    const bool first = walked.insert(space).second;
    WalkRecord(space, true, first && inTable.count(space) != 0, walk);
  }
  for (AcDbObjectId record : records)
    if (walked.count(record) == 0) WalkRecord(record, false, true, walk);
  if (wanted.pieces != nullptr) acedRestoreStatusBar();
  for (AcDbObjectId record : records) {
    m_references.emplace(record, AcDbObjectIdArray());
    auto it = walk.found.find(record);
    if (it == walk.found.end()) continue;
    for (const auto& [block, reference] : it->second) m_references[block].append(reference);
  }
}

void CFrameAreaScan::WalkRecord(AcDbObjectId recordId, bool selected, bool references, SpaceWalk& walk) {
  Opened<AcDbBlockTableRecord> record;
  if (!record.open(recordId, AcDb::kForRead)) return;
  const Wanted& wanted = walk.wanted;
  std::vector<std::pair<AcDbObjectId, AcDbObjectId>>* found = references ? &walk.found[recordId] : nullptr;
  for (AcDbObjectId id : record->entityIds()) {
    if (selected && wanted.pieces != nullptr && ++walk.meter % 1024 == 0) acedSetStatusBarProgressMeterPos(walk.meter);
    if (id.isErased()) continue;
    Opened<AcDbEntity> entity;
    if (!entity.open(id, AcDb::kForRead)) continue;
    if (found != nullptr) {
      if (entity->isA() != walk.lastClass) {
        walk.lastClass = entity->isA();
        walk.lastClassIsReference = walk.lastClass->isDerivedFrom(AcDbBlockReference::desc());
      }
      if (walk.lastClassIsReference)
        found->push_back({static_cast<AcDbBlockReference*>(entity.get())->blockTableRecord(), id});
    }
    if (!selected || walk.layers.Frozen(entity->layerId())) continue;
    const LineworkType type = walk.types.Of(entity.get());
    if (type == LineworkType::None) continue;
    if (wanted.polylines) {
      const auto* lightweight = type == LineworkType::Lightweight ? AcDbPolyline::cast(entity.get()) : nullptr;
      if (type == LineworkType::Polyline || (lightweight != nullptr && lightweight->numVerts() > 3))
        m_polylines.push_back(id);
    }
    if (wanted.linework) m_linework.push_back(id);
    if (wanted.pieces == nullptr) continue;
    const AcDbObjectId layout = wanted.pieces->OwnerLayout(entity.get());
    const auto at = std::find(walk.layouts.begin(), walk.layouts.end(), layout);
    if (at == walk.layouts.end()) continue;
    LayoutPieces& into = m_pieces[static_cast<size_t>(at - walk.layouts.begin())];
    AddEntitySegments(*wanted.pieces, entity.get(), layout, into.pieces);
    while (into.sources.size() < into.pieces.size()) into.sources.push_back(id);
  }
}

std::vector<std::vector<PairSegment>> CFrameAreaScan::TakePieces(const std::vector<AcDbObjectId>& layouts,
                                                                  const AcDbObjectIdArray& excluded) {
  // Few entities are left out, mostly none: a piece whose entity lies
  // outside their range is kept at once.
  std::vector<AcDbObjectId> leftOut(excluded.begin(), excluded.end());
  std::sort(leftOut.begin(), leftOut.end());
  auto isLeftOut = [&leftOut](AcDbObjectId id) {
    return !leftOut.empty() && !(id < leftOut.front()) && !(leftOut.back() < id) &&
           std::binary_search(leftOut.begin(), leftOut.end(), id);
  };
  std::vector<std::vector<PairSegment>> pieces(layouts.size());
  for (LayoutPieces& from : m_pieces) {
    const auto at = std::find(layouts.begin(), layouts.end(), from.layout);
    if (at == layouts.end()) continue;
    if (!leftOut.empty()) {
      size_t kept = 0;
      for (size_t k = 0; k < from.pieces.size(); ++k) {
        if (isLeftOut(from.sources[k])) continue;
        if (kept != k) from.pieces[kept] = from.pieces[k];
        ++kept;
      }
      from.pieces.resize(kept);
    }
    pieces[static_cast<size_t>(at - layouts.begin())] = std::move(from.pieces);
  }
  m_pieces.clear();
  return pieces;
}
