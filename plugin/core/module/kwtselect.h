// Finding one entity of a kind inside a window of the drawing.
#pragma once

#include "afx/wintypes.h"
#include "arx/db/db.h"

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
