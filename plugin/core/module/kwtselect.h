// Selections of the host as entity ids, and finding one entity of a kind
// inside a window of the drawing.
#pragma once

#include <vector>

#include "afx/wintypes.h"
#include "arx/db/db.h"

// acedSSGet with these arguments; returns its answer (RTNORM; RTCAN when the
// user cancelled; RTERROR when nothing was selected). On RTNORM ids holds
// the selected entities in selection order, else it is empty. The selection
// set is freed before the return.
int SelectEntities(std::vector<AcDbObjectId>& ids, const ACHAR* mode, const void* pt1, const void* pt2,
                   const resbuf* filter);
// The entities of a selection of the host ("A" for the whole drawing,
// nullptr to ask the user) with the filter list (null: every entity), in
// selection order; empty when nothing was selected.
std::vector<AcDbObjectId> SelectEntities(const ACHAR* mode, const resbuf* filter);
// The entities lying wholly inside the window of the two corners (user
// coordinates, either way round) that pass the filter; empty when none.
std::vector<AcDbObjectId> SelectEntities(const AcGePoint3d& corner1, const AcGePoint3d& corner2,
                                         const resbuf* filter = nullptr);

class CKWTSelectEntity {
 public:
  virtual ~CKWTSelectEntity();

  enum Kind {
    kLine = 0,
    kLwPolyline = 1,
    kText = 2,
    kMText = 3,
    kTextOrAttDef = 11,
  };
  // The first entity of the kind lying wholly inside the window of the two
  // corners (user coordinates). FALSE when there is none, and at once for a
  // kind not listed above.
  static BOOL SelectFirstInWindow(AcDbObjectId& id, const AcGePoint3d& corner1, const AcGePoint3d& corner2,
                                  int kind);
};
