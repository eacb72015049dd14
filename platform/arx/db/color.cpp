#include <cstdlib>

#include "arx/db/accmcolor.h"

#include "arx/acipalette.h"

Adesk::UInt32 AcCmColor::lookUpRGB(Adesk::UInt8 index) { return kAciPalette[index]; }

Adesk::UInt8 AcCmColor::lookUpACI(Adesk::UInt8 r, Adesk::UInt8 g, Adesk::UInt8 b) {
  int best = 1;
  long bestDist = -1;
  for (int i = 1; i < 256; ++i) {
    const long dr = static_cast<long>((kAciPalette[i] >> 16) & 0xFF) - r;
    const long dg = static_cast<long>((kAciPalette[i] >> 8) & 0xFF) - g;
    const long db = static_cast<long>(kAciPalette[i] & 0xFF) - b;
    const long d = dr * dr + dg * dg + db * db;
    if (bestDist < 0 || d < bestDist) {
      bestDist = d;
      best = i;
    }
  }
  return static_cast<Adesk::UInt8>(best);
}

Acad::ErrorStatus AcCmColor::setColorMethod(AcCm::ColorMethod method) {
  switch (method) {
    case AcCm::kByLayer: return setByLayer();
    case AcCm::kByBlock: return setByBlock();
    case AcCm::kForeground: return setForeground();
    case AcCm::kByACI: m_method = method; if (m_value == 0 || m_value > 255) m_value = 7; return Acad::eOk;
    case AcCm::kByColor: m_method = method; return Acad::eOk;
    case AcCm::kNone: m_method = method; m_value = 0; return Acad::eOk;
    default: return Acad::eInvalidInput;
  }
}

bool AcCmColor::isByLayer() const {
  return m_method == AcCm::kByLayer || (m_method == AcCm::kByACI && m_value == 256);
}

bool AcCmColor::isByBlock() const {
  return m_method == AcCm::kByBlock || (m_method == AcCm::kByACI && m_value == 0);
}

Adesk::UInt16 AcCmColor::colorIndex() const {
  switch (m_method) {
    case AcCm::kByLayer: return 256;
    case AcCm::kByBlock: return 0;
    case AcCm::kForeground: return 7;
    case AcCm::kByACI: return static_cast<Adesk::UInt16>(m_value);
    case AcCm::kByColor: return lookUpACI(red(), green(), blue());
    default: return 0;
  }
}

Acad::ErrorStatus AcCmColor::setColorIndex(Adesk::UInt16 index) {
  if (index > 257) return Acad::eInvalidInput;
  m_name.clear();
  m_book.clear();
  if (index == 256) return setByLayer();
  if (index == 0) return setByBlock();
  if (index == 257) { m_method = AcCm::kNone; m_value = 0; return Acad::eOk; }
  m_method = AcCm::kByACI;
  m_value = index;
  return Acad::eOk;
}

Acad::ErrorStatus AcCmColor::setRGB(Adesk::UInt8 r, Adesk::UInt8 g, Adesk::UInt8 b) {
  m_method = AcCm::kByColor;
  m_value = (static_cast<Adesk::UInt32>(r) << 16) | (static_cast<Adesk::UInt32>(g) << 8) | b;
  return Acad::eOk;
}

Adesk::UInt32 AcCmColor::rgb() const {
  if (m_method == AcCm::kByColor) return m_value & 0xFFFFFF;
  const Adesk::UInt16 index = colorIndex();
  return index >= 1 && index <= 255 ? kAciPalette[index] : 0xFFFFFF;
}

Adesk::UInt8 AcCmColor::red() const { return static_cast<Adesk::UInt8>(rgb() >> 16); }
Adesk::UInt8 AcCmColor::green() const { return static_cast<Adesk::UInt8>(rgb() >> 8); }
Adesk::UInt8 AcCmColor::blue() const { return static_cast<Adesk::UInt8>(rgb()); }
Acad::ErrorStatus AcCmColor::setRed(Adesk::UInt8 v) { return setRGB(v, green(), blue()); }
Acad::ErrorStatus AcCmColor::setGreen(Adesk::UInt8 v) { return setRGB(red(), v, blue()); }
Acad::ErrorStatus AcCmColor::setBlue(Adesk::UInt8 v) { return setRGB(red(), green(), v); }

Acad::ErrorStatus AcCmColor::setColor(Adesk::UInt32 raw) {
  const auto method = static_cast<AcCm::ColorMethod>(raw >> 24);
  const Adesk::UInt32 value = raw & 0xFFFFFF;
  switch (method) {
    case AcCm::kByLayer: return setByLayer();
    case AcCm::kByBlock: return setByBlock();
    case AcCm::kByACI: return setColorIndex(static_cast<Adesk::UInt16>(value));
    case AcCm::kByColor: return setRGB(static_cast<Adesk::UInt8>(value >> 16), static_cast<Adesk::UInt8>(value >> 8),
                                       static_cast<Adesk::UInt8>(value));
    case AcCm::kForeground: return setForeground();
    case AcCm::kNone: m_method = method; m_value = 0; return Acad::eOk;
    default: return Acad::eInvalidInput;
  }
}

Acad::ErrorStatus AcCmColor::setNames(const ACHAR* colorName, const ACHAR* bookName) {
  m_name = colorName ? colorName : L"";
  m_book = bookName ? bookName : L"";
  return Acad::eOk;
}
