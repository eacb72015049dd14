// Coordinate systems of the editor: world (0), the current user system (1),
// the current view's display system (2), paper-space display (3) and an
// entity's own system given by its extrusion direction.
#pragma once

#include "arx/ge/ge.h"
#include "document.h"

namespace editor {

// World to the view's display system and back. The display system has its
// origin at the view's target, its z axis along the view direction, and is
// turned by the view's twist.
AcGeMatrix3d WorldToDisplay(const ViewState& view);
AcGeMatrix3d DisplayToWorld(const ViewState& view);
// Current user system to world and back (the working database's UCS, as
// acdbUcs2Wcs converts).
AcGeMatrix3d UserToWorld(AcDbDatabase* db);
AcGeMatrix3d WorldToUser(AcDbDatabase* db);

// acedTrans: from/to hold RTSHORT codes 0 to 3 or an RT3DPOINT extrusion.
// Answers RTNORM, or RTERROR for a code it does not know.
int TransformPoint(const ads_point pt, const resbuf* from, const resbuf* to, bool displacement,
                   const ViewState& view, AcDbDatabase* db, ads_point result);

}  // namespace editor
