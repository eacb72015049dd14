#include "refchange.h"

#include "afx/crt.h"
#include "module/kvtgeom.h"

namespace kvtedit {

namespace {
double Number(const CString& text) { return _wtof(text.wc_str()); }
}  // namespace

void ReferenceChange::Read(const CQORCommandProfile& profile) {
  profile.ReadIValue(L"MoveXref", m_nMoveXref, 0);
  profile.ReadIValue(L"RoateXref", m_nRoateXref, 0);
  profile.ReadIValue(L"ScaleXref", m_nScaleXref, 0);
  profile.ReadIValue(L"MoveType", m_nMoveType, 0);
  profile.ReadIValue(L"RoateType", m_nRoateType, 0);
  profile.ReadIValue(L"ScaleType", m_nScaleType, 0);
  profile.ReadSValue(L"MoveX", m_strMoveX, L"0.0");
  profile.ReadSValue(L"MoveY", m_strMoveY, L"0.0");
  profile.ReadSValue(L"MoveZ", m_strMoveZ, L"0.0");
  profile.ReadSValue(L"ScaleX", m_strScaleX, L"1.0");
  profile.ReadSValue(L"ScaleY", m_strScaleY, L"1.0");
  profile.ReadSValue(L"ScaleZ", m_strScaleZ, L"1.0");
  profile.ReadIValue(L"RoateDirect", m_nRoateDirect, 0);
  profile.ReadSValue(L"RoateValue", m_strRoateValue, L"0.0");
  profile.ReadIValue(L"EraseXref", m_nEraseXref, 0);
}

void ReferenceChange::Apply(AcDbBlockReference* reference) const {
  if (m_nEraseXref != 0) {
    reference->erase();
    return;
  }
  if (m_nMoveXref != 0) {
    const AcGeVector3d v(Number(m_strMoveX), Number(m_strMoveY), Number(m_strMoveZ));
    reference->setPosition(m_nMoveType == 0 ? reference->position() + v : AcGePoint3d(v.x, v.y, v.z));
  }
  if (m_nScaleXref != 0) {
    const AcGeScale3d s(Number(m_strScaleX), Number(m_strScaleY), Number(m_strScaleZ));
    const AcGeScale3d old = reference->scaleFactors();
    reference->setScaleFactors(m_nScaleType == 0 ? AcGeScale3d(old.sx * s.sx, old.sy * s.sy, old.sz * s.sz) : s);
  }
  if (m_nRoateXref != 0) {
    const double a = CKWTGeom::DegreeToRadian(Number(m_strRoateValue));
    const double signedAngle = m_nRoateDirect == 0 ? -a : a;
    reference->setRotation(m_nRoateType == 0 ? reference->rotation() + signedAngle : signedAngle);
  }
}

}  // namespace kvtedit
