// OLE2FRAME: an object of another program placed in the drawing by its
// frame. Its content (the other program's data) is kept whole, never
// shown: the frame is what can be drawn.
#pragma once

#include <string>

#include "arx/db/dbents.h"

class AcDbOle2Frame : public AcDbEntity {
 public:
  QOR_DB_DECLARE_MEMBERS(AcDbOle2Frame);
  enum Type { kUnknown = 0, kLink = 1, kEmbedded = 2, kStatic = 3 };
  AcDbOle2Frame();
  ~AcDbOle2Frame() override;
  const ACHAR* dxfTypeName() const override { return L"OLE2FRAME"; }
  // The frame's upper left corner, and its lower right one.
  Acad::ErrorStatus getLocation(AcGePoint3d& upperLeft) const;
  AcGePoint3d lowerRight() const { return m_lowerRight; }
  Acad::ErrorStatus setCorners(const AcGePoint3d& upperLeft, const AcGePoint3d& lowerRight);
  Type getType() const { return static_cast<Type>(m_type); }
  // The other program's name of the object ("Paintbrush Picture").
  const ACHAR* userType() const { return m_userType.c_str(); }
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

 protected:
  Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;
  Acad::ErrorStatus subGetGeomExtents(AcDbExtents& extents) const override;

 private:
  AcDbOle2Frame(const AcDbOle2Frame& o) = default;
  AcGePoint3d m_upperLeft, m_lowerRight;
  std::wstring m_userType;
  Adesk::Int16 m_version = 2;
  Adesk::Int16 m_type = kEmbedded;
  Adesk::Int16 m_tileMode = 0;
};
