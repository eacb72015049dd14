// What the three searches of a frame-area analysis need of the drawing,
// gathered in one walk over its block records with each entity opened once:
// the references of every block, the entities that the polyline and the
// line search would select from the whole drawing, and the line search's
// pieces of each layout it searches. Asking the host for two selections of
// the whole drawing, opening every selected line again and listing each
// block's references (a walk over the drawing per block) took longer than
// the rest of the analysis together.
#pragma once

#include <unordered_map>
#include <vector>

#include "arx/db/db.h"
#include "segmentpairing.h"

class CLineFrameAreaAnalyse;

class CFrameAreaScan {
 public:
  struct Wanted {
    bool references = false;  // the references of every block
    bool polylines = false;   // the polyline search's selection
    bool linework = false;    // the line search's selection
    // The line search whose pieces are wanted (its layouts, filters and
    // length range), or null.
    const CLineFrameAreaAnalyse* pieces = nullptr;
  };

  // Walks the working drawing.
  void Gather(const Wanted& wanted);

  // The references of each block table record that is not erased (an empty
  // list for a block without any) as the database lists them: not erased,
  // in block table order and then in the order of each block's entities.
  const std::unordered_map<AcDbObjectId, AcDbObjectIdArray>& References() const { return m_references; }
  // What a selection of the whole drawing ("A") would hold, in its order
  // (model space first, then the layouts by tab order; entities on frozen
  // layers left out), with the polyline search's filter (lightweight
  // polylines of more than three vertices and every POLYLINE) and with
  // the line search's (LINE, LWPOLYLINE, POLYLINE).
  const std::vector<AcDbObjectId>& Polylines() const { return m_polylines; }
  const std::vector<AcDbObjectId>& Linework() const { return m_linework; }
  // The pieces of each of the layouts that the line search searches, as
  // its entity test takes them, in selection order, leaving out those of
  // the excluded entities; handed over once (none for a layout the scan
  // did not search).
  std::vector<std::vector<kvt::PairSegment>> TakePieces(const std::vector<AcDbObjectId>& layouts,
                                                        const AcDbObjectIdArray& excluded);

 private:
  struct SpaceWalk;
  void WalkRecord(AcDbObjectId record, bool selected, bool references, SpaceWalk& walk);

  std::unordered_map<AcDbObjectId, AcDbObjectIdArray> m_references;
  std::vector<AcDbObjectId> m_polylines;
  std::vector<AcDbObjectId> m_linework;
  // The pieces of each searched layout, and the entity of each piece.
  struct LayoutPieces {
    AcDbObjectId layout;
    std::vector<kvt::PairSegment> pieces;
    std::vector<AcDbObjectId> sources;
  };
  std::vector<LayoutPieces> m_pieces;
};
