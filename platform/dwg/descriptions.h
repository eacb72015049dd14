// The object types of DWG files, one description each: the fields of the
// type's own part (after the shared part) in the file's order, with the
// releases they are in, and the groups of the drawing format they stand
// for. Each is visited by FieldReader when a file is read and by
// FieldWriter when an object is written (fields.h): a field is never
// described twice. Types not described here yet are decoded by hand in
// types.cpp, and written from their records.
#pragma once

#include "fields.h"
#include "objects.h"

namespace qor::dwg {

template <class V>
void describeLine(V& v) {
  v.marker("AcDbLine");
  double thickness = v.real(39);
  Point3 a = v.point(10), b = v.point(11), normal = v.point(210, kUp);
  if (v.before(AcDb::kDHL_1015)) {
    v.BD3(a);
    v.BD3(b);
  } else {
    // One bit says both ends lie at z 0; the end's coordinates are coded
    // against the start's.
    bool flat = a.z == 0 && b.z == 0;
    v.B(flat);
    v.RD(a.x);
    v.DD(b.x, a.x);
    v.RD(a.y);
    v.DD(b.y, a.y);
    if (!flat) {
      v.RD(a.z);
      v.DD(b.z, a.z);
    }
  }
  v.BT(thickness);
  v.BE(normal);
  v.putReal(39, thickness, 0.0);
  v.putPoint(10, a);
  v.putPoint(11, b);
  v.putPoint(210, normal, kUp);
}

// CIRCLE, and ARC with its angles (radians in the file, degrees in groups).
template <class V>
void describeArcCircle(V& v) {
  v.marker("AcDbCircle");
  double thickness = v.real(39), radius = v.real(40);
  Point3 center = v.point(10), normal = v.point(210, kUp);
  v.BD3(center);
  v.BD(radius);
  v.BT(thickness);
  v.BE(normal);
  v.putReal(39, thickness, 0.0);
  v.putPoint(10, center);
  v.putReal(40, radius);
  v.putPoint(210, normal, kUp);
  if (v.type() != kArc) return;
  v.marker("AcDbArc");
  double start = radiansOf(v.real(50)), end = radiansOf(v.real(51));
  v.BD(start);
  v.BD(end);
  v.putReal(50, degreesOf(start));
  v.putReal(51, degreesOf(end));
}

template <class V>
void describePoint(V& v) {
  v.marker("AcDbPoint");
  Point3 p = v.point(10), normal = v.point(210, kUp);
  double thickness = v.real(39), angle = radiansOf(v.real(50));  // the x axis of the point's display
  v.BD3(p);
  v.BT(thickness);
  v.BE(normal);
  v.BD(angle);
  v.putPoint(10, p);
  v.putReal(39, thickness, 0.0);
  v.putPoint(210, normal, kUp);
  v.putReal(50, degreesOf(angle), 0.0);
}

template <class V>
void describeFace(V& v) {
  v.marker("AcDbFace");
  Point3 p[4];
  for (int i = 0; i < 4; ++i) p[i] = v.point(10 + i);
  auto invisible = static_cast<std::int16_t>(v.integer(70));
  if (v.before(AcDb::kDHL_1015)) {
    for (Point3& q : p) v.BD3(q);
    v.BS(invisible);
  } else {
    // Bits for "no invisible edges" and "the first corner at z 0"; each
    // corner is coded against the one before.
    bool noFlags = invisible == 0, flat = p[0].z == 0;
    v.B(noFlags);
    v.B(flat);
    v.RD(p[0].x);
    v.RD(p[0].y);
    if (!flat) v.RD(p[0].z);
    for (int i = 1; i < 4; ++i) {
      v.DD(p[i].x, p[i - 1].x);
      v.DD(p[i].y, p[i - 1].y);
      v.DD(p[i].z, p[i - 1].z);
    }
    if (!noFlags) v.BS(invisible);
  }
  for (int i = 0; i < 4; ++i) v.putPoint(10 + i, p[i]);
  v.putInteger(70, invisible, 0);
}

// SOLID and TRACE: four corners in the plane of their elevation.
template <class V>
void describeSolidTrace(V& v) {
  v.marker("AcDbTrace");
  Point3 p[4];
  for (int i = 0; i < 4; ++i) p[i] = v.point(10 + i);
  double thickness = v.real(39), elevation = p[0].z;
  Point3 normal = v.point(210, kUp);
  v.BT(thickness);
  v.BD(elevation);
  for (Point3& q : p) {
    v.RD2(q);
    q.z = elevation;
  }
  v.BE(normal);
  for (int i = 0; i < 4; ++i) v.putPoint(10 + i, p[i]);
  v.putReal(39, thickness, 0.0);
  v.putPoint(210, normal, kUp);
}

template <class V>
void describeEllipse(V& v) {
  v.marker("AcDbEllipse");
  Point3 center = v.point(10), major = v.point(11), normal = v.point(210, kUp);
  double ratio = v.real(40), start = v.real(41), end = v.real(42);
  v.BD3(center);
  v.BD3(major);
  v.BD3(normal);
  v.BD(ratio);
  v.BD(start);
  v.BD(end);
  v.putPoint(10, center);
  v.putPoint(11, major);
  v.putPoint(210, normal, kUp);
  v.putReal(40, ratio);
  v.putReal(41, start);
  v.putReal(42, end);
}

template <class V>
void describeRayXline(V& v) {
  v.marker(v.type() == kRay ? "AcDbRay" : "AcDbXline");
  Point3 base = v.point(10), direction = v.point(11);
  v.BD3(base);
  v.BD3(direction);
  v.putPoint(10, base);
  v.putPoint(11, direction);
}

template <class V>
void describeDictionaryVar(V& v) {
  v.marker("DictionaryVariables");
  auto schema = static_cast<std::uint8_t>(v.integer(280));
  std::string value = v.text(1);
  v.RC(schema);
  v.TV(value);
  v.putInteger(280, schema);
  v.putText(1, std::move(value));
}

template <class V>
void describeScale(V& v) {
  v.marker("AcDbScale");
  auto flags = static_cast<std::int16_t>(v.integer(70));
  std::string name = v.text(300);
  double paper = v.real(140), drawing = v.real(141);
  bool unit = v.integer(290) != 0;
  v.BS(flags);
  v.TV(name);
  v.BD(paper);
  v.BD(drawing);
  v.B(unit);
  v.putInteger(70, flags);
  v.putText(300, std::move(name));
  v.putReal(140, paper);
  v.putReal(141, drawing);
  v.putInteger(290, unit ? 1 : 0);
}

// The description of a type, visited; false when the type has none yet.
// Classes (numbers from 500) by their DXF names, never by number alone.
template <class V>
bool describe(V& v) {
  if (v.type() >= 500) {
    const std::string_view name = v.dxfName();
    if (name == "DICTIONARYVAR") return describeDictionaryVar(v), true;
    if (name == "SCALE") return describeScale(v), true;
    return false;
  }
  switch (v.type()) {
    case kLine: describeLine(v); return true;
    case kArc: case kCircle: describeArcCircle(v); return true;
    case kPoint: describePoint(v); return true;
    case k3dFace: describeFace(v); return true;
    case kSolid: case kTrace: describeSolidTrace(v); return true;
    case kEllipse: describeEllipse(v); return true;
    case kRay: case kXline: describeRayXline(v); return true;
    default: return false;
  }
}

}  // namespace qor::dwg
