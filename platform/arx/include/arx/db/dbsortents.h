// SORTENTSTABLE: the draw order of a block's entities, kept in the block's
// extension dictionary (ACAD_SORTENTS). Entities are drawn by ascending
// sort handle; an entity the table does not list has its own handle as
// its sort handle, so that a block without a table draws in its order of
// handles, which is the order it was made in.
#pragma once

#include <utility>
#include <vector>

#include "arx/db/dbsymtb.h"

class AcDbSortentsTable : public AcDbObject {
 public:
  QOR_DB_DECLARE_MEMBERS(AcDbSortentsTable);
  AcDbSortentsTable();
  ~AcDbSortentsTable() override;
  // The block whose entities the table orders.
  AcDbObjectId blockId() const { return m_block; }
  Acad::ErrorStatus setBlockId(AcDbObjectId id);
  // The entity's sort handle: the one the table gives, else its own.
  Acad::ErrorStatus getSortHandle(AcDbObjectId id, AcDbHandle& h) const;
  // The block's entities (not erased) in the order they are drawn.
  Acad::ErrorStatus getFullDrawOrder(AcDbObjectIdArray& ids, Adesk::UInt8 honorSortentsMask = 0) const;
  // The same of the block given (the table's owner), as a vector.
  std::vector<AcDbObjectId> drawOrder(const AcDbBlockTableRecord* block) const;
  // The entities drawn before (bottom) or after (top) all others, in the
  // order given.
  Acad::ErrorStatus moveToBottom(const AcDbObjectIdArray& ids);
  Acad::ErrorStatus moveToTop(const AcDbObjectIdArray& ids);
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  void mapReferences(const std::function<void(AcDbObjectId&)>& fn) override;

 private:
  AcDbSortentsTable(const AcDbSortentsTable& o) = default;
  // Gives the entities, in that order, sort handles that come before (or
  // after) every other entity's.
  Acad::ErrorStatus move(const AcDbObjectIdArray& ids, bool toTop);
  AcDbObjectId m_block;
  std::vector<std::pair<AcDbObjectId, Adesk::UInt64>> m_entries;  // entity, its sort handle
};

namespace qarx {
// The block's entities in the order they are drawn: as its SORTENTSTABLE
// says, else in the block's order.
std::vector<AcDbObjectId> DrawOrderOf(const AcDbBlockTableRecord* block);
}  // namespace qarx
