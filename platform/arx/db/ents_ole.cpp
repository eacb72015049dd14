// OLE frames: their place and kind; the object's data stays kept.
#include "arx/db/dbole.h"

#include "dxffiler.h"

using qor::dxf::Tag;
using namespace qor::db;

AcDbOle2Frame::AcDbOle2Frame() = default;
AcDbOle2Frame::~AcDbOle2Frame() = default;

Acad::ErrorStatus AcDbOle2Frame::getLocation(AcGePoint3d& upperLeft) const {
  upperLeft = m_upperLeft;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbOle2Frame::setCorners(const AcGePoint3d& upperLeft, const AcGePoint3d& lowerRight) {
  if (auto es = checkWrite(); es != Acad::eOk) return es;
  m_upperLeft = upperLeft;
  m_lowerRight = lowerRight;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbOle2Frame::subTransformBy(const AcGeMatrix3d& m) {
  // The frame stays upright (the file holds two corners): a turn moves
  // its corners, whose box is the frame after it.
  m_upperLeft = m * m_upperLeft;
  m_lowerRight = m * m_lowerRight;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbOle2Frame::subGetGeomExtents(AcDbExtents& ext) const {
  ext.addPoint(m_upperLeft);
  ext.addPoint(m_lowerRight);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbOle2Frame::dxfInFields(AcDbDxfFiler* f) {
  if (auto es = AcDbEntity::dxfInFields(f); es != Acad::eOk) return es;
  // The object's data (90, 310 …, 1) stays kept after these.
  f->forEachTag("AcDbOle2Frame", [&](const Tag& t) {
    switch (t.code) {
      case 70: m_version = static_cast<Adesk::Int16>(t.i); return true;
      case 3: m_userType = f->readWide(t); return true;
      case 71: m_type = static_cast<Adesk::Int16>(t.i); return true;
      case 72: m_tileMode = static_cast<Adesk::Int16>(t.i); return true;
      default: return dxfReadPoint(t, 10, m_upperLeft) || dxfReadPoint(t, 11, m_lowerRight);
    }
  });
  return Acad::eOk;
}

Acad::ErrorStatus AcDbOle2Frame::dxfOutFields(AcDbDxfFiler* f) const {
  AcDbEntity::dxfOutFields(f);
  f->writeSubclass("AcDbOle2Frame");
  f->writeInt(70, m_version);
  f->writeWide(3, m_userType);
  f->writePoint(10, m_upperLeft);
  f->writePoint(11, m_lowerRight);
  f->writeInt(71, m_type);
  f->writeInt(72, m_tileMode);
  return Acad::eOk;
}
