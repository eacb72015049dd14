// What an entity draws itself onto: the world-draw context that
// AcDbEntity::worldDraw hands to subWorldDraw. Whoever shows entities (the
// editor's window, a test that records the calls) implements it; an entity
// sets the traits of what follows and then draws primitives in world
// coordinates.
#pragma once

#include "arx/db/adesk.h"
#include "arx/ge/ge.h"

// The properties of the primitives drawn after them.
class AcGiSubEntityTraits {
 public:
  virtual ~AcGiSubEntityTraits();
  // A colour index (1 red, 2 yellow, 3 green, 4 cyan …).
  virtual void setColor(Adesk::UInt16 color) = 0;
  virtual Adesk::UInt16 color() const = 0;
};

// The primitives, in world coordinates. Each answers true when the drawing
// should stop (the context was told to give up).
class AcGiWorldGeometry {
 public:
  virtual ~AcGiWorldGeometry();
  virtual Adesk::Boolean circle(const AcGePoint3d& center, double radius, const AcGeVector3d& normal) const = 0;
  // An open line through the points.
  virtual Adesk::Boolean polyline(Adesk::UInt32 nbPoints, const AcGePoint3d* pVertexList,
                                  const AcGeVector3d* pNormal = nullptr, Adesk::LongPtr lBaseSubEntMarker = -1) const = 0;
};

class AcGiWorldDraw {
 public:
  virtual ~AcGiWorldDraw();
  virtual AcGiWorldGeometry& geometry() const = 0;
  virtual AcGiSubEntityTraits& subEntityTraits() const = 0;
};
