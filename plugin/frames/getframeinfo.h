// CGetFrameInfo: rectangles assembled from single lines and two-point
// polyline pieces, for the line-frame finder of the frame commands. The
// caller appends the candidate ids, sets the frame size and the two
// tolerances, runs FindFrames and reads the corner arrays: a side is kept
// only when it is horizontal with the frame's width or vertical with its
// height (within the tolerances), sides starting at the same point count
// once, and each rectangle takes one bottom, two uprights and one top.
#pragma once

#include "arx/db/db.h"

class CGetFrameInfo {
 public:
  CGetFrameInfo();
  virtual ~CGetFrameInfo();

  // Sorts the candidates into sides, drops repeated ones (FALSE when fewer
  // than two horizontal or two vertical sides remain) and builds the
  // rectangles.
  BOOL FindFrames();
  // Opens each candidate and takes its sides (AddSides).
  void CollectLines();
  // The sides of one open line or polyline of straight pieces (anything
  // else gives none), for a caller that has the entity open already.
  void AddSides(const AcDbEntity* entity);
  BOOL RemoveDuplicateLines();
  // Each horizontal side in order is tried as the bottom or top of a
  // rectangle: the first free upright at its left end decides which, the
  // first free upright at its right end must run the same way, and a free
  // side must join their other ends. A candidate that fails gives its
  // sides back for later candidates; a rectangle takes its four sides.
  void BuildFrames();

  AcDbObjectIdArray m_aIds;
  AcGePoint3dArray m_aHorzLeft;
  AcGePoint3dArray m_aHorzRight;
  AcGePoint3dArray m_aVertLower;
  AcGePoint3dArray m_aVertUpper;
  double m_dWidth = 385.0;
  double m_dHeight = 277.0;
  AcGePoint3dArray m_aMinPoints;
  AcGePoint3dArray m_aMaxPoints;
  double m_dWidthTolerance = 0.0;
  double m_dHeightTolerance = 0.0;

 private:
  // One piece from s to e: kept as a side when it qualifies.
  void AddPiece(const AcGePoint3d& s, const AcGePoint3d& e);
};
