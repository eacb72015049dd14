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

// TEXT, and the text part of ATTRIB and ATTDEF; the vertical alignment
// (coded with the text, a group of a later subclass) is given.
template <class V>
void describeTextPart(V& v, std::int16_t& vertical) {
  v.marker("AcDbText");
  double thickness = v.real(39), height = v.real(40), width = v.real(41, 1.0);
  double rotation = radiansOf(v.real(50)), oblique = radiansOf(v.real(51));
  Point3 insertion = v.point(10), normal = v.point(210, kUp);
  double elevation = insertion.z;
  std::string value = v.text(1);
  std::uint64_t style = v.record(7, Table::kStyle);
  auto generation = static_cast<std::int16_t>(v.integer(71)), horizontal = static_cast<std::int16_t>(v.integer(72));
  bool hasAlignment = v.has(11);
  Point3 alignment = v.point(11);
  if (v.before(AcDb::kDHL_1015)) {
    v.BD(elevation);
    v.RD2(insertion);
    v.RD2(alignment);
    v.BD3(normal);
    v.BD(thickness);
    v.BD(oblique);
    v.BD(rotation);
    v.BD(height);
    v.BD(width);
    v.TV(value);
    v.BS(generation);
    v.BS(horizontal);
    v.BS(vertical);
    hasAlignment = true;
  } else {
    // A bit for each field left at its default, which is then not coded.
    std::uint8_t flags = static_cast<std::uint8_t>(
        (elevation == 0 ? 0x01 : 0) | (hasAlignment ? 0 : 0x02) | (oblique == 0 ? 0x04 : 0) |
        (rotation == 0 ? 0x08 : 0) | (width == 1 ? 0x10 : 0) | (generation == 0 ? 0x20 : 0) |
        (horizontal == 0 ? 0x40 : 0) | (vertical == 0 ? 0x80 : 0));
    v.RC(flags);
    if (!(flags & 0x01)) v.RD(elevation);
    v.RD2(insertion);
    if (!(flags & 0x02)) {
      v.DD(alignment.x, insertion.x);
      v.DD(alignment.y, insertion.y);
      hasAlignment = true;
    }
    v.BE(normal);
    v.BT(thickness);
    if (!(flags & 0x04)) v.RD(oblique);
    if (!(flags & 0x08)) v.RD(rotation);
    v.RD(height);
    if (!(flags & 0x10)) v.RD(width);
    v.TV(value);
    if (!(flags & 0x20)) v.BS(generation);
    if (!(flags & 0x40)) v.BS(horizontal);
    if (!(flags & 0x80)) v.BS(vertical);
  }
  v.H(HandleKind::kHardPointer, style);
  v.putReal(39, thickness, 0.0);
  v.putPoint(10, {insertion.x, insertion.y, elevation});
  v.putReal(40, height);
  v.putText(1, std::move(value));
  v.putReal(50, degreesOf(rotation), 0.0);
  v.putReal(41, width, 1.0);
  v.putReal(51, degreesOf(oblique), 0.0);
  v.putHandle(7, style);
  v.putInteger(71, generation, 0);
  v.putInteger(72, horizontal, 0);
  if (hasAlignment && (horizontal || vertical)) v.putPoint(11, {alignment.x, alignment.y, elevation});
  v.putPoint(210, normal, kUp);
}

template <class V>
void describeText(V& v) {
  auto vertical = static_cast<std::int16_t>(v.integerAhead("AcDbText", 73));
  describeTextPart(v, vertical);
  v.marker("AcDbText");
  v.putInteger(73, vertical, 0);
}

// ATTRIB and ATTDEF: the text, then the attribute's own fields. A
// multi-line attribute (2018) embeds a multi-line text, not described: it
// is kept whole.
template <class V>
bool describeAttribute(V& v) {
  const bool definition = v.type() == kAttdef;
  const char* marker = definition ? "AcDbAttributeDefinition" : "AcDbAttribute";
  auto vertical = static_cast<std::int16_t>(v.integerAhead(marker, 74));
  describeTextPart(v, vertical);
  v.marker(marker);
  std::string prompt = definition ? v.text(3) : std::string(), tag = v.text(2);
  auto flags = static_cast<std::uint8_t>(v.integer(70));
  auto fieldLength = static_cast<std::int16_t>(v.integer(73));
  bool locked = v.integer(280) != 0;
  std::uint8_t version = 0, kind = 1;  // single-line
  if (!v.before(AcDb::kDHL_1024)) v.RC(version);
  if (!v.before(AcDb::kDHL_1032)) v.RC(kind);
  if (kind != 1) return false;
  v.TV(tag);
  v.BS(fieldLength);
  v.RC(flags);
  if (!v.before(AcDb::kDHL_1021)) v.B(locked);
  if (definition) {
    if (!v.before(AcDb::kDHL_1024)) v.RC(version);
    v.TV(prompt);
  }
  if (definition) v.putText(3, std::move(prompt));
  v.putText(2, std::move(tag));
  v.putInteger(70, flags);
  v.putInteger(73, fieldLength, 0);
  v.putInteger(74, vertical, 0);
  v.putInteger(280, locked ? 1 : 0, 0);
  return true;
}

// Whether a type is described, and whether this object's form is.
enum class Description : std::uint8_t {
  kNone,       // the type has no description yet
  kFollowed,   // the fields were visited
  kNotFollowed // a form of the type the description does not cover
};

// The description of a type, visited. Classes (numbers from 500) by their
// DXF names, never by number alone.
template <class V>
Description describe(V& v) {
  auto done = [](bool followed) { return followed ? Description::kFollowed : Description::kNotFollowed; };
  if (v.type() >= 500) {
    const std::string_view name = v.dxfName();
    if (name == "DICTIONARYVAR") return describeDictionaryVar(v), Description::kFollowed;
    if (name == "SCALE") return describeScale(v), Description::kFollowed;
    return Description::kNone;
  }
  switch (v.type()) {
    case kLine: describeLine(v); break;
    case kArc: case kCircle: describeArcCircle(v); break;
    case kPoint: describePoint(v); break;
    case k3dFace: describeFace(v); break;
    case kSolid: case kTrace: describeSolidTrace(v); break;
    case kEllipse: describeEllipse(v); break;
    case kRay: case kXline: describeRayXline(v); break;
    case kText: describeText(v); break;
    case kAttrib: case kAttdef: return done(describeAttribute(v));
    default: return Description::kNone;
  }
  return Description::kFollowed;
}

}  // namespace qor::dwg
