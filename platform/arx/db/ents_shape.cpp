// Shapes, and the compiled shape files they come from.
#include "arx/db/dbshape.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>

#include "afx/filename.h"
#include "dxffiler.h"
#include "geomutil.h"
#include "xreffiles.h"

using qor::dxf::Tag;
using namespace qor::db;

namespace {


std::uint16_t le16(const std::string& b, size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}

// Interprets shape definitions: the pen's strokes in the file's units.
class ShapePen {
 public:
  explicit ShapePen(const qarx::ShxShapes& file) : m_file(file) {}

  void draw(int number, int depth = 0) {
    const auto it = m_file.byNumber.find(number);
    // Subshapes nest a few levels; a file whose shapes call each other in
    // a circle stops there.
    if (it == m_file.byNumber.end() || depth > 8) return;
    const std::string& def = it->second;
    // The definition starts with its name, ended by a zero byte.
    size_t i = def.find('\0');
    if (i == std::string::npos) return;
    ++i;
    auto byte = [&](size_t k) { return k < def.size() ? static_cast<unsigned char>(def[k]) : 0u; };
    auto signedByte = [&](size_t k) { return static_cast<int>(static_cast<signed char>(byte(k))); };
    while (i < def.size()) {
      const unsigned code = byte(i++);
      if (code >> 4) {
        static constexpr double kDir[16][2] = {{1, 0},   {1, .5},   {1, 1},   {.5, 1},  {0, 1},  {-.5, 1},
                                               {-1, 1},  {-1, .5},  {-1, 0},  {-1, -.5}, {-1, -1}, {-.5, -1},
                                               {0, -1},  {.5, -1},  {1, -1},  {1, -.5}};
        const double length = (code >> 4) * m_scale;
        moveBy(kDir[code & 15][0] * length, kDir[code & 15][1] * length);
        continue;
      }
      switch (code) {
        case 0: return;
        case 1: m_down = true; startStroke(); break;
        case 2: m_down = false; break;
        case 3: if (byte(i) != 0) m_scale /= byte(i); ++i; break;
        case 4: m_scale *= byte(i++); break;
        case 5: if (m_stack.size() < 16) m_stack.push_back(m_at); break;
        case 6:
          if (!m_stack.empty()) {
            m_at = m_stack.back();
            m_stack.pop_back();
            startStroke();
          }
          break;
        case 7: {
          const int sub = static_cast<int>(byte(i++));
          draw(sub, depth + 1);
          break;
        }
        case 8: moveBy(signedByte(i) * m_scale, signedByte(i + 1) * m_scale); i += 2; break;
        case 9:
          while (i + 1 < def.size() && (byte(i) != 0 || byte(i + 1) != 0)) {
            moveBy(signedByte(i) * m_scale, signedByte(i + 1) * m_scale);
            i += 2;
          }
          i += 2;
          break;
        case 10: octantArc(byte(i) * m_scale, signedByte(i + 1)); i += 2; break;
        case 11:
          // Fractional arcs: start and end offsets, radius, octants; the
          // pen moves along the octants' arc (the offsets are not drawn).
          octantArc((byte(i + 2) * 256 + byte(i + 3)) * m_scale, signedByte(i + 4));
          i += 5;
          break;
        case 12:
          bulgeArc(signedByte(i) * m_scale, signedByte(i + 1) * m_scale, signedByte(i + 2) / 127.0);
          i += 3;
          break;
        case 13:
          while (i + 1 < def.size() && (byte(i) != 0 || byte(i + 1) != 0)) {
            bulgeArc(signedByte(i) * m_scale, signedByte(i + 1) * m_scale, signedByte(i + 2) / 127.0);
            i += 3;
          }
          i += 2;
          break;
        case 14: i += commandLength(def, i); break;  // for vertical text only
        default: break;
      }
    }
  }

  std::vector<std::vector<AcGePoint2d>> strokes() {
    std::erase_if(m_strokes, [](const auto& s) { return s.size() < 2; });
    return std::move(m_strokes);
  }

 private:
  // The bytes of the command at i (what code 14 skips).
  static size_t commandLength(const std::string& def, size_t i) {
    if (i >= def.size()) return 0;
    const unsigned code = static_cast<unsigned char>(def[i]);
    if (code >> 4) return 1;
    switch (code) {
      case 3: case 4: case 7: return 2;
      case 8: case 10: return 3;
      case 11: return 6;
      case 12: return 4;
      case 9: case 13: {
        const size_t step = code == 9 ? 2 : 3;
        size_t k = i + 1;
        while (k + 1 < def.size() && (def[k] != 0 || def[k + 1] != 0)) k += step;
        return k + 2 - i;
      }
      default: return 1;
    }
  }

  void startStroke() {
    if (m_down) m_strokes.push_back({m_at});
  }
  void lineTo(const AcGePoint2d& p) {
    if (m_down) {
      if (m_strokes.empty()) m_strokes.push_back({m_at});
      m_strokes.back().push_back(p);
    }
    m_at = p;
  }
  void moveBy(double dx, double dy) {
    if (!m_down) {
      m_at = AcGePoint2d(m_at.x + dx, m_at.y + dy);
      return;
    }
    lineTo(AcGePoint2d(m_at.x + dx, m_at.y + dy));
  }
  void arcPoints(const AcGePoint2d& c, double r, double from, double sweep) {
    const int n = std::max(2, static_cast<int>(std::ceil(std::fabs(sweep) / (kPi / 16))));
    for (int k = 1; k <= n; ++k) {
      const double a = from + sweep * k / n;
      lineTo(AcGePoint2d(c.x + r * std::cos(a), c.y + r * std::sin(a)));
    }
  }
  // Code 10: radius, then start octant (high nibble) and octants (low;
  // 0 is all eight), clockwise when negative.
  void octantArc(double r, int octants) {
    const bool clockwise = octants < 0;
    const int bits = std::abs(octants);
    const int start = (bits >> 4) & 7;
    const int count = (bits & 7) == 0 ? 8 : bits & 7;
    const double from = start * kPi / 4;
    const AcGePoint2d c(m_at.x - r * std::cos(from), m_at.y - r * std::sin(from));
    arcPoints(c, r, from, (clockwise ? -1 : 1) * count * kPi / 4);
  }
  // Codes 12 and 13: a displacement and a bulge (-1 to 1, as 127ths).
  void bulgeArc(double dx, double dy, double bulge) {
    if (bulge == 0) return moveBy(dx, dy);
    const double chord = std::hypot(dx, dy);
    if (chord == 0) return;
    const double sweep = 4 * std::atan(bulge);
    const double r = chord / (2 * std::sin(std::fabs(sweep) / 2));
    // The centre lies off the chord's middle, to the left for a positive
    // bulge.
    const double mx = m_at.x + dx / 2, my = m_at.y + dy / 2;
    const double h = r * std::cos(std::fabs(sweep) / 2) * (bulge > 0 ? 1 : -1);
    const AcGePoint2d c(mx - dy / chord * h, my + dx / chord * h);
    arcPoints(c, r, std::atan2(m_at.y - c.y, m_at.x - c.x), sweep);
  }

  const qarx::ShxShapes& m_file;
  AcGePoint2d m_at;
  bool m_down = true;
  double m_scale = 1.0;
  std::vector<AcGePoint2d> m_stack;
  std::vector<std::vector<AcGePoint2d>> m_strokes{{AcGePoint2d()}};
};

// The shape files read so far, by path (read once per process: a batch
// over many drawings uses the same few).
const qarx::ShxShapes* cachedShapeFile(const std::wstring& path) {
  static std::mutex mutex;
  static std::map<std::wstring, std::unique_ptr<qarx::ShxShapes>> files;
  std::lock_guard<std::mutex> lock(mutex);
  auto [it, made] = files.try_emplace(path);
  if (made) {
    std::ifstream in(afx::FileNameToBytes(path), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto shapes = std::make_unique<qarx::ShxShapes>();
    if (in.good() || in.eof())
      if (qarx::ReadShxShapes(bytes, *shapes)) it->second = std::move(shapes);
  }
  return it->second.get();
}

std::string upper(std::wstring_view name) {
  std::string out;
  for (wchar_t c : name) out += static_cast<char>(c >= L'a' && c <= L'z' ? c - 32 : c);
  return out;
}

}  // namespace

bool qarx::ReadShxShapes(const std::string& bytes, ShxShapes& out, std::string* why) {
  auto fail = [why](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  static constexpr char kSignature[] = "AutoCAD-86 shapes 1.";
  if (bytes.compare(0, sizeof kSignature - 1, kSignature) != 0) return fail("not a compiled shape file");
  const size_t header = bytes.find('\x1a');
  if (header == std::string::npos || header + 7 > bytes.size()) return fail("its header is cut short");
  size_t at = header + 1;
  const int count = le16(bytes, at + 4);
  at += 6;
  if (at + 4 * static_cast<size_t>(count) > bytes.size()) return fail("its index is cut short");
  size_t data = at + 4 * static_cast<size_t>(count);
  for (int k = 0; k < count; ++k) {
    const int number = le16(bytes, at + 4 * k);
    const size_t length = le16(bytes, at + 4 * k + 2);
    if (data + length > bytes.size()) return fail("a shape's definition is cut short");
    std::string def = bytes.substr(data, length);
    data += length;
    const size_t end = def.find('\0');
    if (end == std::string::npos) return fail("a shape has no name");
    std::string name = def.substr(0, end);
    for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    out.numberOfName.emplace(name, number);
    out.byNumber[number] = std::move(def);
  }
  return true;
}

std::vector<std::vector<AcGePoint2d>> qarx::ShapeStrokes(const ShxShapes& file, int number) {
  ShapePen pen(file);
  pen.draw(number);
  return pen.strokes();
}

const qarx::ShxShapes* qarx::ShapeFileOfStyle(AcDbObjectId styleId) {
  auto* style = qorPeekAs<AcDbTextStyleTableRecord>(styleId);
  const ACHAR* fileName = nullptr;
  if (style == nullptr || styleId.isErased() || !style->isShapeFile() || style->fileName(fileName) != Acad::eOk ||
      !fileName || !*fileName)
    return nullptr;
  std::wstring wanted = fileName;
  if (wanted.find(L'.') == std::wstring::npos) wanted += L".shx";
  ACHAR found[4096];
  if (acdbHostApplicationServices()->findFile(found, 4096, wanted.c_str(), style->database()) == Acad::eOk)
    return cachedShapeFile(found);
  const std::filesystem::path beside = qor::xref::FindFile(wanted, qor::xref::FolderOf(style->database()));
  return beside.empty() ? nullptr : cachedShapeFile(qor::xref::FromPath(beside));
}

namespace {

// The shape of that name in the shape file of the style; null when the
// file is not found or does not hold the shape.
const qarx::ShxShapes* shapeFileOf(AcDbObjectId styleId, const std::string& name, int& number) {
  const qarx::ShxShapes* file = qarx::ShapeFileOfStyle(styleId);
  if (file == nullptr) return nullptr;
  const auto it = file->numberOfName.find(name);
  if (it == file->numberOfName.end()) return nullptr;
  number = it->second;
  return file;
}

}  // namespace

bool qarx::WorldStrokesOf(const AcDbShape* shape, std::vector<std::vector<AcGePoint3d>>& strokes) {
  strokes.clear();
  const int number = shape->shapeNumber();
  const ShxShapes* file = ShapeFileOfStyle(shape->styleId());
  if (file == nullptr || !file->byNumber.count(number)) return false;
  const AcGeMatrix3d toWorld = shape->shapeToWorld();
  for (const std::vector<AcGePoint2d>& stroke : ShapeStrokes(*file, number)) {
    std::vector<AcGePoint3d>& out = strokes.emplace_back();
    for (const AcGePoint2d& p : stroke) out.push_back(toWorld * AcGePoint3d(p.x, p.y, 0));
  }
  return true;
}

// ---- the entity ------------------------------------------------------------------------------

AcDbShape::AcDbShape() = default;
AcDbShape::~AcDbShape() = default;

// A copy knows its style as its original finds it, so that a copy into
// another drawing takes the shape file's style along (mapReferences).
AcDbShape::AcDbShape(const AcDbShape& o)
    : AcDbEntity(o), m_position(o.m_position), m_size(o.m_size), m_name(o.m_name), m_number(o.m_number),
      m_numberKnown(o.m_numberKnown), m_rotation(o.m_rotation),
      m_widthFactor(o.m_widthFactor), m_oblique(o.m_oblique), m_thickness(o.m_thickness), m_normal(o.m_normal),
      m_style(o.styleId()), m_styleKnown(!m_style.isNull()) {}

AcDbObjectId AcDbShape::styleId() const {
  if (m_styleKnown && !m_style.isErased()) return m_style;
  AcDbObjectId found;
  bool known = m_styleKnown;
  // DXF names the shape, not its file: the first shape-file style whose
  // file holds it.
  AcDbDatabase* db = m_name.empty() ? nullptr : database();
  if (db) {
    if (auto* styles = qorPeekAs<AcDbTextStyleTable>(db->textStyleTableId())) {
      const std::string name = upper(m_name);
      for (AcDbObjectId id : styles->recordIds()) {
        int number = 0;
        if (shapeFileOf(id, name, number) != nullptr) {
          found = id;
          break;
        }
      }
    }
    // Not found is not kept: the file may be found later (a drawing
    // saved into the file's folder).
    known = !found.isNull();
  }
  // Stored only when it changes: a save looks a shape up on several
  // threads at once (once looked up before them).
  if (m_style != found) m_style = found;
  if (m_styleKnown != known) m_styleKnown = known;
  return found;
}

Acad::ErrorStatus AcDbShape::setStyleId(AcDbObjectId id) {
  if (auto es = checkWrite(); es != Acad::eOk) return es;
  m_style = id;
  m_styleKnown = true;
  return Acad::eOk;
}

void AcDbShape::mapReferences(const std::function<void(AcDbObjectId&)>& fn) {
  AcDbEntity::mapReferences(fn);
  AcDbObjectId style = styleId();
  if (style.isNull()) return;
  fn(style);
  m_style = style;
  m_styleKnown = true;
}

#define QOR_SHAPE_SETTER(NAME, MEMBER, TYPE)                \
  Acad::ErrorStatus AcDbShape::NAME(TYPE v) {               \
    if (auto es = checkWrite(); es != Acad::eOk) return es; \
    MEMBER = v;                                             \
    return Acad::eOk;                                       \
  }
QOR_SHAPE_SETTER(setPosition, m_position, const AcGePoint3d&)
QOR_SHAPE_SETTER(setRotation, m_rotation, double)
QOR_SHAPE_SETTER(setOblique, m_oblique, double)
#undef QOR_SHAPE_SETTER

Acad::ErrorStatus AcDbShape::setSize(double v) {
  if (!(v > 0)) return Acad::eInvalidInput;
  if (auto es = checkWrite(); es != Acad::eOk) return es;
  m_size = v;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbShape::setWidthFactor(double v) {
  if (!(v > 0)) return Acad::eInvalidInput;
  if (auto es = checkWrite(); es != Acad::eOk) return es;
  m_widthFactor = v;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbShape::setName(const ACHAR* name) {
  if (auto es = checkWrite(); es != Acad::eOk) return es;
  m_name = name ? name : L"";
  m_styleKnown = false;
  m_numberKnown = false;
  return Acad::eOk;
}

const ACHAR* AcDbShape::name() const {
  if (m_name.empty() && m_numberKnown)
    if (const qarx::ShxShapes* file = qarx::ShapeFileOfStyle(styleId())) {
      // A definition starts with its name.
      const auto it = file->byNumber.find(m_number);
      if (it != file->byNumber.end()) m_name = qorWide(it->second.substr(0, it->second.find('\0')));
    }
  return m_name.c_str();
}

Adesk::Int16 AcDbShape::shapeNumber() const {
  if (!m_numberKnown) {
    int number = 0;
    if (shapeFileOf(styleId(), upper(m_name), number) == nullptr) return 0;
    m_number = static_cast<Adesk::Int16>(number);
    m_numberKnown = true;
  }
  return m_number;
}

Acad::ErrorStatus AcDbShape::setShapeNumber(Adesk::Int16 number) {
  if (auto es = checkWrite(); es != Acad::eOk) return es;
  // The name follows the number, from the style's file.
  m_number = number;
  m_numberKnown = true;
  m_name.clear();
  return Acad::eOk;
}

AcGeMatrix3d AcDbShape::shapeToWorld() const {
  AcGeMatrix3d shear;
  shear.entry[0][1] = std::tan(m_oblique);
  AcGeMatrix3d stretch = AcGeMatrix3d::scaling(m_size);
  stretch.entry[0][0] *= m_widthFactor;
  return AcGeMatrix3d::translation(m_position.asVector()) * AcGeMatrix3d::planeToWorld(m_normal) *
         AcGeMatrix3d::rotation(m_rotation, AcGeVector3d::kZAxis) * stretch * shear;
}

Acad::ErrorStatus AcDbShape::subTransformBy(const AcGeMatrix3d& m) {
  // The shape's x axis and height, carried through the transform.
  const AcGeMatrix3d toWorld = shapeToWorld();
  const AcGeVector3d x = m * (toWorld * AcGeVector3d(1, 0, 0));
  const AcGeVector3d n = transformNormal(m, m_normal);
  const double scale = m.scale();
  if (x.isZeroLength() || !(scale > 0)) return Acad::eCannotScaleNonUniformly;
  m_position = m * m_position;
  m_normal = n;
  m_size *= scale;
  const AcGeVector3d inPlane = AcGeMatrix3d::worldToPlane(m_normal) * x;
  m_rotation = std::atan2(inPlane.y, inPlane.x);
  // A mirror turns the shape over: its width factor is kept, its
  // direction follows the mirrored x axis.
  return Acad::eOk;
}

Acad::ErrorStatus AcDbShape::subGetGeomExtents(AcDbExtents& ext) const {
  std::vector<std::vector<AcGePoint3d>> strokes;
  if (!qarx::WorldStrokesOf(this, strokes)) {
    // Without its file only its place is known.
    ext.addPoint(m_position);
    return Acad::eOk;
  }
  for (const auto& stroke : strokes)
    for (const AcGePoint3d& p : stroke) ext.addPoint(p);
  if (strokes.empty()) ext.addPoint(m_position);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbShape::dxfInFields(AcDbDxfFiler* f) {
  if (auto es = AcDbEntity::dxfInFields(f); es != Acad::eOk) return es;
  AcGePoint3d ocs;
  f->forEachTag("AcDbShape", [&](const Tag& t) {
    switch (t.code) {
      case 39: m_thickness = t.d; return true;
      case 40: m_size = t.d; return true;
      case 2: m_name = f->readWide(t); return true;
      case 50: m_rotation = t.d * kPi / 180; return true;
      case 41: m_widthFactor = t.d; return true;
      case 51: m_oblique = t.d * kPi / 180; return true;
      default: return dxfReadPoint(t, 10, ocs) || dxfReadVector(t, 210, m_normal);
    }
  });
  dxfFixNormal(m_normal);
  m_position = ocsToWcs(ocs, m_normal);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbShape::dxfOutFields(AcDbDxfFiler* f) const {
  AcDbEntity::dxfOutFields(f);
  f->writeSubclass("AcDbShape");
  if (m_thickness != 0) f->writeDouble(39, m_thickness);
  f->writePoint(10, wcsToOcs(m_position, m_normal));
  f->writeDouble(40, m_size);
  f->writeWide(2, name());
  if (m_rotation != 0) f->writeDouble(50, m_rotation * 180 / kPi);
  if (m_widthFactor != 1) f->writeDouble(41, m_widthFactor);
  if (m_oblique != 0) f->writeDouble(51, m_oblique * 180 / kPi);
  if (!isWorldZ(m_normal)) f->writeVector(210, m_normal);
  return Acad::eOk;
}
