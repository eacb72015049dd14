// What the database tests share: drawings are read and written through the
// DXF codec, and entities appended to a block record in one call.
#pragma once

#include <gtest/gtest.h>

#include "arx/db/db.h"
#include "dxf/dxfformat.h"

namespace arxtest {

// Registered once per test program (again per file: the same format).
inline const bool kDxfRegistered = (qor::dxf::registerFileFormat(), true);

// Appends the entity to the block record and closes both; answers its id.
inline AcDbObjectId appendTo(AcDbObjectId blockId, AcDbEntity* e) {
  AcDbBlockTableRecord* btr = nullptr;
  EXPECT_EQ(acdbOpenObject(btr, blockId, AcDb::kForWrite), Acad::eOk);
  AcDbObjectId id;
  EXPECT_EQ(btr->appendAcDbEntity(id, e), Acad::eOk);
  e->close();
  btr->close();
  return id;
}

}  // namespace arxtest
