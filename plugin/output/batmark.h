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
#include "profile/markparams.h"

class CBatMark : public BatFrameBase {
 public:
  // The block a role's signature drawing became in this drawing.
  struct Role {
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

  // ---- profile values (the main program's sheet writes them)
  CMarkValues m_values;

  // ---- results
  int m_nMarkError = 0;
  int m_nFrameCount = 0;
  int m_nDelRefCount = 0;
  int m_nDelBlkCount = 0;

 private:
  // Places one signature of role k at p in the current space.
  void PlaceMark(int k, const AcGePoint3d& p, double scale);
  Role m_aRoles[CMarkValues::kRoles];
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
