// SHAPE: one shape of a compiled shape file (.shx) placed in the drawing,
// and the reading of such files.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "arx/db/dbents.h"

class AcDbShape : public AcDbEntity {
 public:
  QOR_DB_DECLARE_MEMBERS(AcDbShape);
  AcDbShape();
  ~AcDbShape() override;
  const ACHAR* dxfTypeName() const override { return L"SHAPE"; }
  AcGePoint3d position() const { return m_position; }
  Acad::ErrorStatus setPosition(const AcGePoint3d& p);
  double size() const { return m_size; }
  Acad::ErrorStatus setSize(double v);
  // The shape's name in its file (DXF gives the name, not the number).
  // A shape known by its number (DWG gives the number) is named from its
  // style's file when first asked; empty while that file is not found.
  const ACHAR* name() const;
  Acad::ErrorStatus setName(const ACHAR* name);
  // The shape's number in its file: the number DWG gave, else the number
  // of its name in its style's file (0 while not found).
  Adesk::Int16 shapeNumber() const;
  Acad::ErrorStatus setShapeNumber(Adesk::Int16 number);
  double rotation() const { return m_rotation; }
  Acad::ErrorStatus setRotation(double radians);
  double widthFactor() const { return m_widthFactor; }
  Acad::ErrorStatus setWidthFactor(double v);
  double oblique() const { return m_oblique; }
  Acad::ErrorStatus setOblique(double radians);
  // The text style (a shape file) the shape comes from: the first one
  // whose file holds the shape's name, found when first asked.
  AcDbObjectId styleId() const;
  Acad::ErrorStatus setStyleId(AcDbObjectId id);
  double thickness() const { return m_thickness; }
  AcGeVector3d normal() const { return m_normal; }
  // The shape's definition in its units, to the world (insertion, size,
  // width factor, obliquing, rotation, normal).
  AcGeMatrix3d shapeToWorld() const;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  void mapReferences(const std::function<void(AcDbObjectId&)>& fn) override;

 protected:
  Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;
  Acad::ErrorStatus subGetGeomExtents(AcDbExtents& extents) const override;

 private:
  AcDbShape(const AcDbShape& o);
  AcGePoint3d m_position;  // world coordinates
  double m_size = 1.0;
  mutable std::wstring m_name;
  mutable Adesk::Int16 m_number = 0;
  // Which of the two the shape was given; the other follows from its file.
  mutable bool m_numberKnown = false;
  double m_rotation = 0.0;
  double m_widthFactor = 1.0;
  double m_oblique = 0.0;
  double m_thickness = 0.0;
  AcGeVector3d m_normal{0, 0, 1};
  mutable AcDbObjectId m_style;
  mutable bool m_styleKnown = false;
};

namespace qarx {

// The shapes of a compiled shape file ("AutoCAD-86 shapes 1.0" and 1.1):
// each definition's bytes by its number and by its name (upper case).
struct ShxShapes {
  std::map<int, std::string> byNumber;
  std::map<std::string, int> numberOfName;
};
// False, with why, for bytes that are no such file.
bool ReadShxShapes(const std::string& bytes, ShxShapes& out, std::string* why = nullptr);

// The pen strokes of a shape, in the file's units (subshapes followed,
// arcs as chords); nothing for a shape the file does not hold.
std::vector<std::vector<AcGePoint2d>> ShapeStrokes(const ShxShapes& file, int number);

// The shape file of a style (a text style that is a shape file, its file
// found as fonts are, else beside the drawing as its references and images
// are: by the path it names, or its file name there); null when the style
// is none, is no shape file, or its file is not found or cannot be read.
const ShxShapes* ShapeFileOfStyle(AcDbObjectId styleId);

// The strokes of the shape entity in world coordinates, from the shape
// files of its drawing (the text styles that are shape files, found as
// fonts are). False when no file of the drawing holds its shape.
bool WorldStrokesOf(const AcDbShape* shape, std::vector<std::vector<AcGePoint3d>>& strokes);

}  // namespace qarx
