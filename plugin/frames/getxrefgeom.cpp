#include "getxrefgeom.h"

#include "framepoints.h"
#include "module/dbopen.h"

CGetXRefGeom::~CGetXRefGeom() = default;

BOOL CGetXRefGeom::GetBlockPoints(AcDbObjectId blockId, AcGePoint3dArray& points) {
  return kvt::CollectBlockPoints(blockId, kvt::BlockPointOptions{}, points) ? TRUE : FALSE;
}

BOOL CGetXRefGeom::GetRefExtents(AcDbObjectId referenceId, AcDbExtents& extents) {
  kvt::Opened<AcDbBlockReference> reference;
  if (!reference.open(referenceId, AcDb::kForRead)) return FALSE;
  const AcDbObjectId blockId = reference->blockTableRecord();
  const AcGeMatrix3d transform = reference->blockTransform();
  reference.reset();
  AcGePoint3dArray points;
  GetBlockPoints(blockId, points);
  for (const AcGePoint3d& p : points) extents.addPoint(transform * p);
  return TRUE;
}
