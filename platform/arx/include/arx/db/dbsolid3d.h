// 3DSOLID, REGION and BODY: entities of the solid modeler, whose data (the
// modeler's own format, kept as the file holds it) is not modelled here;
// their wire edges are read from it to draw and measure them.
#pragma once

#include <string>
#include <vector>

#include "arx/db/dbents.h"

class QorModelerGeometry : public AcDbEntity {
 public:
  // Whether the entity holds no modeler data.
  bool isNull() const;
  // The modeler data as text (its lines decoded), empty when there is none
  // in the entity's groups (files of 2013 and later keep it elsewhere).
  std::vector<std::string> modelerText() const;

 protected:
  QorModelerGeometry() = default;
  QorModelerGeometry(const QorModelerGeometry& o) = default;
  // The data stays as read: a transform of it is not made here.
  Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;
  Acad::ErrorStatus subGetGeomExtents(AcDbExtents& extents) const override;
};

class AcDb3dSolid : public QorModelerGeometry {
 public:
  QOR_DB_DECLARE_MEMBERS(AcDb3dSolid);
  AcDb3dSolid();
  ~AcDb3dSolid() override;
  const ACHAR* dxfTypeName() const override { return L"3DSOLID"; }

 private:
  AcDb3dSolid(const AcDb3dSolid& o) = default;
};

class AcDbRegion : public QorModelerGeometry {
 public:
  QOR_DB_DECLARE_MEMBERS(AcDbRegion);
  AcDbRegion();
  ~AcDbRegion() override;
  const ACHAR* dxfTypeName() const override { return L"REGION"; }

 private:
  AcDbRegion(const AcDbRegion& o) = default;
};

class AcDbBody : public QorModelerGeometry {
 public:
  QOR_DB_DECLARE_MEMBERS(AcDbBody);
  AcDbBody();
  ~AcDbBody() override;
  const ACHAR* dxfTypeName() const override { return L"BODY"; }

 private:
  AcDbBody(const AcDbBody& o) = default;
};

namespace qarx {

// The wire edges of modeler data (its text): straight edges as lines,
// circular and elliptic ones as chords, in world coordinates; edges of
// other curves (splines …) are counted, not given.
struct ModelerWires {
  std::vector<std::vector<AcGePoint3d>> strokes;
  int undrawnEdges = 0;
};
ModelerWires WiresOfModelerText(const std::vector<std::string>& text);

}  // namespace qarx
