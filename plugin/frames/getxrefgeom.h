// CGetXRefGeom: measures a block or external reference by the points of
// its block's linework (framepoints.h) placed by the reference.
#pragma once

#include "arx/db/db.h"

class CGetXRefGeom {
 public:
  virtual ~CGetXRefGeom();

  // The box of the block's line and polyline points placed by the
  // reference (an empty box when the block has none); FALSE when the
  // reference cannot be opened.
  BOOL GetRefExtents(AcDbObjectId referenceId, AcDbExtents& extents);
  // The points of a block definition, duplicates removed.
  BOOL GetBlockPoints(AcDbObjectId blockId, AcGePoint3dArray& points);
};
