// KVT_PLCLQM: signatures stamped into every title-block frame of the open
// drawing. Up to five signature drawings (roles S, F, H, E, A) come into
// the drawing as blocks "QORMARK_n"; every frame the search finds gets one
// reference of each, centred at its place relative to a frame corner,
// scaled to the frame, jittered at random when asked, on a chosen layer and
// colour. Signatures of an earlier run can be removed first.
#pragma once

#include <memory>
#include <random>

#include "batframebase.h"

class CBatMark : public BatFrameBase {
 public:
  // One signing role: its drawing, its block in this drawing, its angle
  // (degrees) and centre offset from the frame's base corner.
  struct Role {
    CString m_strName;  // "S", "F", "H", "E", "A"
    CString m_strFile;
    CString m_strAngle, m_strX, m_strY;
    CString m_strBlock;
    AcDbObjectId m_idBlock;
  };

  // Reads the frame search, then the signature values of "KVT_PLCLQM".
  CBatMark();
  // Writes MarkError, FrameCount, DelRefCount and DelBlkCount.
  ~CBatMark() override;

  // FALSE when the layout list cannot be built or is empty, the signature
  // layer cannot be made or a signature drawing cannot be read or
  // inserted; the drawing is then as it was before the run (earlier
  // signatures cleaned up only once every signature drawing was read).
  BOOL Execute();
  // Erases (with ClearRef) the references of the blocks "QORMARK_…" and
  // purges every such block no reference is left of.
  void ClearMarks();
  // The first name "QORMARK_n" (n = 0, 1, …) the block table lacks; ""
  // when the table cannot be read.
  CString GetNewMarkName();
  // Reads the signature drawing and inserts it as blockName; FALSE when it
  // cannot be read or inserted.
  BOOL InsertMarkFile(const CString& file, const CString& blockName);
  // Every entity of the block to colour by block (0); an entity that
  // cannot be opened for writing keeps its colour.
  void SetMarkBlockColor(const CString& blockName);

  // The signature drawing read into a database of its own; null when it
  // cannot be read.
  static std::unique_ptr<AcDbDatabase> ReadMarkFile(const CString& file);

  // ---- profile values
  int m_nPosType = 2;
  CString m_strTextHeigh = L"0";
  Role m_aRoles[5];
  CString m_strMarkLayer = L"0";
  int m_nHasMarkColor = 0;
  int m_nHasMarkLayer = 0;
  int m_nMarkColor = 7;
  int m_nEditBlockColor = 1;
  int m_nClearBlock = 1;
  int m_nClearRef = 0;
  int m_nHasMove = 0;
  CString m_strMoveValue = L"0.0";
  int m_nHasRoate = 0;
  CString m_strRoateValue = L"0.0";
  int m_nHasScale = 0;
  CString m_strScaleValue = L"0.0";
  int m_nHasStretch = 0;
  CString m_strStretchValue = L"0.0";

  // ---- results
  int m_nMarkError = 0;
  int m_nFrameCount = 0;
  int m_nDelRefCount = 0;
  int m_nDelBlkCount = 0;

 private:
  // Places one signature of the role at p in the current space.
  void PlaceMark(const Role& role, const AcGePoint3d& p, double scale);
  // A whole random number from 0 to 32767 divided by 32767.
  double Random();
  // Removes the blocks this run inserted (none of them is referenced yet).
  void RemoveInsertedBlocks();

  std::mt19937 m_random{std::random_device{}()};

 protected:
  // Inserts the signature drawing side as the block blockName of the
  // working drawing; FALSE when it cannot be inserted.
  virtual BOOL InsertMarkDrawing(AcDbDatabase* side, const CString& blockName, AcDbObjectId& blockId);
};
