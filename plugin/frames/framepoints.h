// The points of a block's linework, which both frame searches measure a
// frame block by: line ends, polyline vertices, and the points of nested
// blocks mapped by their references. Texts, arcs, circles and hatches add
// none, so a frame's box is the box of its lines.
#pragma once

#include <vector>

#include "arx/db/db.h"

namespace kvt {

// From the last point down to the second, a point equal to any earlier one
// (the host's point tolerance) is removed: the first occurrence stays.
void RemoveDuplicatePoints(AcGePoint3dArray& points);
// Which points equal an earlier point of the list (true for those the
// rule above removes).
std::vector<bool> RepeatedPoints(const AcGePoint3dArray& points);

struct BlockPointOptions {
  bool skipInvisible = false;  // entities whose visibility is off add nothing
  bool skipHidden = false;     // nor do entities on frozen or switched-off layers
  bool dropLonePoints = true;  // an entity with fewer than two points adds none
};

// The points of the block's entities: a line its two ends, a lightweight
// polyline its vertices in its own plane (z 0), a 2D or 3D polyline its
// vertex positions, a block reference the points of its block (collected
// the same way, duplicates removed) mapped by the reference's transform.
// Each entity's own points lose their duplicates (and an entity left with
// fewer than two points adds none, with dropLonePoints). At the end the duplicates of the whole set go.
// A block that contains itself, directly or through others, adds nothing
// where it recurs, and nesting deeper than 64 levels is not entered. FALSE
// when the block cannot be opened.
bool CollectBlockPoints(AcDbObjectId blockId, const BlockPointOptions& options, AcGePoint3dArray& points);

// The vertex positions of a 2D or 3D polyline (in its own coordinates, as
// the vertices keep them), in order.
void OldPolylineVertices(const AcDbPolylineBase* polyline, AcGePoint3dArray& points);
// The vertices of a lightweight polyline in its own plane (z 0); answers
// whether any bulge is not within 1e-5 of 0 (an arc).
bool LightweightVertices(const AcDbPolyline* polyline, AcGePoint3dArray& points);

// Is the entity's layer frozen or switched off (or unreadable).
bool IsOnHiddenLayer(const AcDbEntity* entity);

}  // namespace kvt
