// Multilines and their styles. Both keep every group of their kind as read
// (a multiline's vertices each carry the parameters of every element of
// its style) and read what they are from those groups; what changes (a
// transformation, a vertex moved) is changed in the groups themselves.
#pragma once

#include "arx/db/dbdict.h"
#include "arx/db/dbents.h"
#include "arx/ge/gearrays.h"

namespace Mline {
enum MlineJustification { kTop = 0, kZero = 1, kBottom = 2 };
}  // namespace Mline

// MLINESTYLE: the elements (parallel lines at offsets, each with its colour
// and line type), caps, miters and fill of the multilines that name it; an
// object kept whole as its groups (a proxy object of that name) that reads
// them.
class AcDbMlineStyle : public AcDbProxyObject {
 public:
  QOR_DB_DECLARE_MEMBERS(AcDbMlineStyle);
  AcDbMlineStyle();
  ~AcDbMlineStyle() override;
  AcString name() const;
  AcString description() const;
  int numElements() const;
  // The element's offset (in units of the multiline's scale), colour and
  // line type (null for by layer).
  Acad::ErrorStatus getElementAt(int index, double& offset, AcCmColor& color, AcDbObjectId& linetypeId) const;
  bool filled() const;
  AcCmColor fillColor() const;
  bool showMiters() const;
  bool startSquareCap() const;
  bool startRoundCap() const;
  bool startInnerArcs() const;
  bool endSquareCap() const;
  bool endRoundCap() const;
  bool endInnerArcs() const;
  double startAngle() const;  // radians
  double endAngle() const;

 private:
  AcDbMlineStyle(const AcDbMlineStyle& o) = default;
};

// MLINE: a multiline, the elements of its style along its vertices.
class AcDbMline : public AcDbEntity {
 public:
  QOR_DB_DECLARE_MEMBERS(AcDbMline);
  AcDbMline();
  ~AcDbMline() override;
  const ACHAR* dxfTypeName() const override { return L"MLINE"; }
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

  AcDbObjectId style() const;
  Mline::MlineJustification justification() const;
  double scale() const;
  AcGeVector3d normal() const;
  bool closedMline() const;
  bool supressStartCaps() const;
  bool supressEndCaps() const;
  int numVertices() const;
  AcGePoint3d vertexAt(int index) const;
  // The direction of the segment from the vertex to the next, and of the
  // miter at the vertex.
  AcGeVector3d axisAt(int index) const;
  AcGeVector3d miterAt(int index) const;
  // The parameters of each element at the vertex: the distance along the
  // miter to the element, then the ends of its drawn pieces along the
  // segment.
  Acad::ErrorStatus getParametersAt(int index, AcArray<AcGeDoubleArray>& params) const;
  // Moves the vertex (its elements' parameters stay as they are).
  Acad::ErrorStatus moveVertexAt(int index, const AcGePoint3d& point);

 protected:
  Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;
  Acad::ErrorStatus subGetGeomExtents(AcDbExtents& extents) const override;
  // As the CAD program explodes it: each element's pieces as lines in the
  // element's colour and line type, the caps and miters its style shows
  // (square caps as lines, round caps as arcs).
  Acad::ErrorStatus subExplode(AcDbVoidPtrArray& entitySet) const override;

 private:
  AcDbMline(const AcDbMline& o) = default;
};

namespace qarx {
// What a multiline of a filled style shows besides what it explodes into:
// its fill between the outermost elements, as solids (none when the style
// is not filled).
void MlineFill(const AcDbMline* mline, AcDbVoidPtrArray& solids);
}  // namespace qarx
