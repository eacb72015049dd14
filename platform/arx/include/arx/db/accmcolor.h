// Colours of entities and layers: an index of the 256-colour palette
// (0 by block, 256 by layer, 1-255 colours) or a true colour.
#pragma once

#include <string>

#include "arx/db/acadstrc.h"
#include "arx/db/adesk.h"

namespace AcCm {
enum ColorMethod {
  kByLayer = 0xC0,
  kByBlock = 0xC1,
  kByColor = 0xC2,
  kByACI = 0xC3,
  kByPen = 0xC4,
  kForeground = 0xC5,
  kLayerOff = 0xC6,
  kLayerFrozen = 0xC7,
  kNone = 0xC8,
};
}  // namespace AcCm

class AcCmEntityColor {
 public:
  enum { kACIbyBlock = 0, kACIforeground = 7, kACIbyLayer = 256, kACIclear = 0, kACIRed = 1, kACIYellow = 2,
         kACIGreen = 3, kACICyan = 4, kACIBlue = 5, kACIMagenta = 6, kACIWhite = 7 };
};

class AcCmColor {
 public:
  AcCmColor() = default;
  AcCmColor& operator=(const AcCmColor&) = default;
  AcCmColor(const AcCmColor&) = default;
  bool operator==(const AcCmColor& c) const { return m_method == c.m_method && m_value == c.m_value; }
  bool operator!=(const AcCmColor& c) const { return !(*this == c); }

  AcCm::ColorMethod colorMethod() const { return m_method; }
  Acad::ErrorStatus setColorMethod(AcCm::ColorMethod method);
  bool isByColor() const { return m_method == AcCm::kByColor; }
  bool isByLayer() const;
  bool isByBlock() const;
  bool isByACI() const { return m_method == AcCm::kByACI; }
  bool isForeground() const { return m_method == AcCm::kForeground; }
  bool isNone() const { return m_method == AcCm::kNone; }

  Acad::ErrorStatus setByLayer() { m_method = AcCm::kByLayer; m_value = 256; return Acad::eOk; }
  Acad::ErrorStatus setByBlock() { m_method = AcCm::kByBlock; m_value = 0; return Acad::eOk; }
  Acad::ErrorStatus setForeground() { m_method = AcCm::kForeground; m_value = 7; return Acad::eOk; }
  // The palette index: 0 by block, 256 by layer, 1..255; a true colour
  // answers its nearest palette colour.
  Adesk::UInt16 colorIndex() const;
  Acad::ErrorStatus setColorIndex(Adesk::UInt16 index);
  Acad::ErrorStatus setRGB(Adesk::UInt8 red, Adesk::UInt8 green, Adesk::UInt8 blue);
  Acad::ErrorStatus setRed(Adesk::UInt8 v);
  Acad::ErrorStatus setGreen(Adesk::UInt8 v);
  Acad::ErrorStatus setBlue(Adesk::UInt8 v);
  Adesk::UInt8 red() const;
  Adesk::UInt8 green() const;
  Adesk::UInt8 blue() const;
  // The colour as 0x00RRGGBB for true colours (palette colours give their RGB).
  Adesk::UInt32 rgb() const;
  // The raw value as the drawing stores it: method in the top byte, then
  // the index or the RGB.
  Adesk::UInt32 color() const { return (static_cast<Adesk::UInt32>(m_method) << 24) | (m_value & 0xFFFFFF); }
  Acad::ErrorStatus setColor(Adesk::UInt32 raw);
  // The colour-book name of a named colour ("" when none).
  const std::wstring& colorName() const { return m_name; }
  const std::wstring& bookName() const { return m_book; }
  Acad::ErrorStatus setNames(const ACHAR* colorName, const ACHAR* bookName = nullptr);

  static Adesk::UInt32 lookUpRGB(Adesk::UInt8 colorIndex);
  static Adesk::UInt8 lookUpACI(Adesk::UInt8 red, Adesk::UInt8 green, Adesk::UInt8 blue);

 private:
  AcCm::ColorMethod m_method = AcCm::kByLayer;
  Adesk::UInt32 m_value = 256;
  std::wstring m_name;
  std::wstring m_book;
};
