// Feature control frames (tolerances). A frame keeps every group of its
// kind as read and reads what it is from them; what changes (a move, a
// turn, its text) is changed in the groups themselves.
#pragma once

#include "arx/db/dbents.h"
#include "arx/ge/gearrays.h"

// TOLERANCE: rows of boxes holding geometric tolerance symbols (the gdt
// font's letters in {\Fgdt;…}), values and datums, sized by its dimension
// style (DIMTXT, DIMGAP, DIMSCALE) and coloured by it (DIMCLRD frames,
// DIMCLRT texts).
class AcDbFcf : public AcDbEntity {
 public:
  QOR_DB_DECLARE_MEMBERS(AcDbFcf);
  AcDbFcf();
  ~AcDbFcf() override;
  const ACHAR* dxfTypeName() const override { return L"TOLERANCE"; }
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

  // The frame's text: boxes parted by "%%v", rows by "^J" (the caller
  // deletes it).
  ACHAR* text() const;
  Acad::ErrorStatus setText(const ACHAR* text);
  // The middle of the first row's left side.
  AcGePoint3d location() const;
  Acad::ErrorStatus setLocation(const AcGePoint3d& point);
  AcGeVector3d normal() const;
  AcGeVector3d direction() const;
  AcDbObjectId dimensionStyle() const { return m_dimStyle; }
  Acad::ErrorStatus setDimensionStyle(AcDbObjectId style);
  void mapReferences(const std::function<void(AcDbObjectId&)>& fn) override;
  // The frame's corners: each row's four (lower left, lower right, upper
  // right, upper left).
  Acad::ErrorStatus getBoundingPoints(AcGePoint3dArray& points) const;

 protected:
  // Moves and turns (and mirrors) it; a scale is refused, as its size is
  // its dimension style's.
  Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;
  Acad::ErrorStatus subGetGeomExtents(AcDbExtents& extents) const override;
  // As the CAD program explodes it: the boxes' lines, the texts, and the
  // symbols as the strokes of the gdt font's shapes (lines, circles, arcs).
  Acad::ErrorStatus subExplode(AcDbVoidPtrArray& entitySet) const override;

 private:
  AcDbFcf(const AcDbFcf& o) = default;
  // The dimension style (group 3, by name): a reference copies follow;
  // every other group stays kept.
  AcDbObjectId m_dimStyle;
};
