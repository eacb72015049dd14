// The reference changes that block replacement and the external-reference
// command share: the same profile values ("MoveXref", "RoateXref",
// "ScaleXref", "MoveType" …, "EraseXref") with the same meaning.
#pragma once

#include "afx/cstring.h"
#include "arx/db/db.h"
#include "profile/commandprofile.h"

namespace kvtedit {

class ReferenceChange {
 public:
  // The values in the profiles' order.
  void Read(const CQORCommandProfile& profile);
  // Whether any change is asked for.
  bool Any() const { return m_nMoveXref != 0 || m_nRoateXref != 0 || m_nScaleXref != 0 || m_nEraseXref != 0; }
  bool Erases() const { return m_nEraseXref != 0; }
  // Moves, scales and rotates the reference, or erases it.
  void Apply(AcDbBlockReference* reference) const;

 private:
  int m_nMoveXref = 0, m_nRoateXref = 0, m_nScaleXref = 0;
  int m_nMoveType = 0, m_nRoateType = 0, m_nScaleType = 0;
  CString m_strMoveX = L"0.0", m_strMoveY = L"0.0", m_strMoveZ = L"0.0";
  CString m_strScaleX = L"1.0", m_strScaleY = L"1.0", m_strScaleZ = L"1.0";
  int m_nRoateDirect = 0;
  CString m_strRoateValue = L"0.0";
  int m_nEraseXref = 0;
};

}  // namespace kvtedit
