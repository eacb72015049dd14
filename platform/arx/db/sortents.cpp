// The draw order of a block's entities (SORTENTSTABLE).
#include "arx/db/dbsortents.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "arx/db/dbdict.h"
#include "dxffiler.h"

using qor::dxf::Tag;

namespace {

Adesk::UInt64 ownHandle(AcDbObjectId id) { return Adesk::UInt64(id.handle()); }

// The entities of the block (not erased), ordered by their sort handles
// (the table's, else their own); entities of one sort handle keep the
// block's order.
std::vector<AcDbObjectId> ordered(const AcDbBlockTableRecord* block,
                                  const std::vector<std::pair<AcDbObjectId, Adesk::UInt64>>& entries) {
  std::vector<AcDbObjectId> ids;
  if (block == nullptr) return ids;
  std::unordered_map<AcDbObjectId, Adesk::UInt64> given;
  for (const auto& [id, sort] : entries) given[id] = sort;
  std::vector<std::pair<Adesk::UInt64, AcDbObjectId>> keyed;
  keyed.reserve(block->entityIds().size());
  for (const AcDbObjectId& id : block->entityIds()) {
    if (id.isErased()) continue;
    const auto it = given.find(id);
    keyed.emplace_back(it != given.end() ? it->second : ownHandle(id), id);
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  ids.reserve(keyed.size());
  for (const auto& k : keyed) ids.push_back(k.second);
  return ids;
}

}  // namespace

AcDbSortentsTable::AcDbSortentsTable() = default;
AcDbSortentsTable::~AcDbSortentsTable() = default;

Acad::ErrorStatus AcDbSortentsTable::setBlockId(AcDbObjectId id) {
  if (auto es = checkWrite(); es != Acad::eOk) return es;
  m_block = id;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSortentsTable::getSortHandle(AcDbObjectId id, AcDbHandle& h) const {
  if (id.isNull()) return Acad::eNullObjectId;
  h = AcDbHandle(ownHandle(id));
  for (const auto& [entity, sort] : m_entries)
    if (entity == id) h = AcDbHandle(sort);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSortentsTable::getFullDrawOrder(AcDbObjectIdArray& ids, Adesk::UInt8) const {
  ids.removeAll();
  for (const AcDbObjectId& id : drawOrder(qorPeekAs<AcDbBlockTableRecord>(m_block))) ids.append(id);
  return Acad::eOk;
}

std::vector<AcDbObjectId> AcDbSortentsTable::drawOrder(const AcDbBlockTableRecord* block) const {
  return ordered(block, m_entries);
}

Acad::ErrorStatus AcDbSortentsTable::moveToBottom(const AcDbObjectIdArray& ids) { return move(ids, false); }
Acad::ErrorStatus AcDbSortentsTable::moveToTop(const AcDbObjectIdArray& ids) { return move(ids, true); }

Acad::ErrorStatus AcDbSortentsTable::move(const AcDbObjectIdArray& ids, bool toTop) {
  if (auto es = checkWrite(); es != Acad::eOk) return es;
  const auto* block = qorPeekAs<AcDbBlockTableRecord>(m_block);
  if (block == nullptr) return Acad::eNullObjectId;
  const std::vector<AcDbObjectId> before = ordered(block, m_entries);
  // The sort handles in use stay; they are dealt out again in the new order.
  std::vector<Adesk::UInt64> sorts;
  for (const AcDbObjectId& id : before) {
    AcDbHandle h;
    getSortHandle(id, h);
    sorts.push_back(Adesk::UInt64(h));
  }
  std::sort(sorts.begin(), sorts.end());
  const std::unordered_set<AcDbObjectId> inBlock(before.begin(), before.end());
  std::vector<AcDbObjectId> moved;
  std::unordered_set<AcDbObjectId> movedSet;
  for (int i = 0; i < ids.length(); ++i) {
    if (!inBlock.count(ids[i])) return Acad::eInvalidInput;
    if (movedSet.insert(ids[i]).second) moved.push_back(ids[i]);
  }
  std::vector<AcDbObjectId> after;
  if (!toTop) after = moved;
  for (const AcDbObjectId& id : before)
    if (!movedSet.count(id)) after.push_back(id);
  if (toTop) after.insert(after.end(), moved.begin(), moved.end());
  m_entries.clear();
  for (size_t i = 0; i < after.size(); ++i)
    if (sorts[i] != ownHandle(after[i])) m_entries.emplace_back(after[i], sorts[i]);
  return Acad::eOk;
}

void AcDbSortentsTable::mapReferences(const std::function<void(AcDbObjectId&)>& fn) {
  AcDbObject::mapReferences(fn);
  fn(m_block);
  for (auto& entry : m_entries) fn(entry.first);
  std::erase_if(m_entries, [](const auto& e) { return e.first.isNull(); });
}

Acad::ErrorStatus AcDbSortentsTable::dxfInFields(AcDbDxfFiler* f) {
  if (auto es = AcDbObject::dxfInFields(f); es != Acad::eOk) return es;
  // Entities (331) and sort handles (5) pair in their order, whether the
  // file alternates them or gives all of one then all of the other.
  size_t nextSort = 0;
  std::vector<Adesk::UInt64> pendingSorts;
  f->forEachTag("AcDbSortentsTable", [&](const Tag& t) {
    Adesk::UInt64 h = 0;
    switch (t.code) {
      case 330: m_block = f->readId(t); return true;
      case 331: m_entries.emplace_back(f->readId(t), 0); return true;
      case 5:
        if (!qorParseHandle(t.text, h)) return false;
        if (nextSort < m_entries.size()) m_entries[nextSort++].second = h;
        else pendingSorts.push_back(h);
        return true;
      default: return false;
    }
  });
  for (Adesk::UInt64 h : pendingSorts)
    if (nextSort < m_entries.size()) m_entries[nextSort++].second = h;
  // An entity without its sort handle (a broken file) keeps its own.
  for (; nextSort < m_entries.size(); ++nextSort) m_entries[nextSort].second = ownHandle(m_entries[nextSort].first);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSortentsTable::dxfOutFields(AcDbDxfFiler* f) const {
  AcDbObject::dxfOutFields(f);
  f->writeSubclass("AcDbSortentsTable");
  f->writeId(330, m_block);
  for (const auto& [id, sort] : m_entries) {
    if (id.isNull() || id.isErased()) continue;
    f->writeId(331, id);
    f->writeHandle(5, sort);
  }
  return Acad::eOk;
}

std::vector<AcDbObjectId> qarx::DrawOrderOf(const AcDbBlockTableRecord* block) {
  if (block == nullptr) return {};
  if (!block->extensionDictionary().isNull()) {
    auto* dict = qorPeekAs<AcDbDictionary>(block->extensionDictionary());
    AcDbObjectId tableId;
    if (dict != nullptr && dict->getAt(L"ACAD_SORTENTS", tableId) == Acad::eOk)
      if (auto* table = qorPeekAs<AcDbSortentsTable>(tableId)) return table->drawOrder(block);
  }
  return block->entityIds();
}
