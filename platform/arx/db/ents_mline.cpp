// Multilines and their styles, read from the groups they keep.
#include "arx/db/dbmline.h"

#include <algorithm>
#include <cmath>

#include "dxffiler.h"
#include "geomutil.h"
#include "keptgeometry.h"

using qor::dxf::KeptGroup;
using namespace qor::db;

namespace {

// A segment belongs to one of these classes when the text of its group 100 equals the marker
// exactly; with no match the walk yields nothing and the models keep their defaults.
constexpr std::string_view kMlineMarker = "AcDbMline";
constexpr std::string_view kStyleMarker = "AcDbMlineStyle";

// The style's flags.
enum StyleFlag {
  // These are bits of the style's group 70 and are tested with a mask, so they combine: 272 is 256
  // + 16, a square cap at both ends.
  kFill = 1, kMiters = 2, kStartSquare = 16, kStartInnerArcs = 32, kStartRound = 64, kEndSquare = 256,
  kEndInnerArcs = 512, kEndRound = 1024,
};
// The multiline's flags.
enum MlineFlag { kClosed = 2, kNoStartCaps = 4, kNoEndCaps = 8 };

// Calls fn(i) for each group of the subclass segment's own part.
template <class F>
void forEachOwnGroup(const std::vector<KeptGroup>& g, std::string_view marker, F&& fn) {
  // Starts false so that groups ahead of the first subclass marker, which belong to other data,
  // are never passed to fn.
  bool own = false;
  for (size_t i = 0; i < g.size(); ++i) {
    // Codes from 1000 up are extended data, where the same numbers no longer describe the object,
    // so the whole walk ends here.
    if (g[i].code >= 1000) return;
    // Each group 100 turns the segment on or off and is not itself handed to fn.
    if (g[i].code == 100) own = g[i].text == marker;
    else if (own) fn(i);
  }
}

// The defaults hold for an element whose groups give only an offset.
struct StyleElement {
  double offset = 0;
  AcCmColor color;
  std::string linetype = "BYLAYER";
};

// A parsed snapshot of a style's kept groups. A field whose group is absent keeps the default
// given here; angles are in radians.
struct StyleModel {
  std::string name, description;
  int flags = 0;
  AcCmColor fill;
  double startAngle = kPi / 2, endAngle = kPi / 2;
  std::vector<StyleElement> elements;

  // The order of the groups carries meaning: a 49 opens an element, and the colour and line type
  // groups that follow belong to it until the next 49.
  explicit StyleModel(const AcDbKeptData& kept) {
    const std::vector<KeptGroup> g = qor::dxf::readKeptGroups(kept);
    forEachOwnGroup(g, kStyleMarker, [&](size_t i) {
      const KeptGroup& k = g[i];
      // A colour read before the first element is the fill's, afterwards the latest element's. The
      // reference is taken anew for each group because push_back may move the elements.
      AcCmColor& color = elements.empty() ? fill : elements.back().color;
      switch (k.code) {
        case 2: name = k.text; break;
        case 3: description = k.text; break;
        case 70: flags = static_cast<int>(k.i); break;
        // The file holds degrees: 90 becomes pi / 2.
        case 51: startAngle = k.d * kPi / 180; break;
        case 52: endAngle = k.d * kPi / 180; break;
        case 49: elements.push_back(StyleElement{k.d, AcCmColor(), "BYLAYER"}); break;
        // Clamped before the cast to 16 bits, which would otherwise wrap: -3 becomes 0 (by block)
        // and 300 becomes 256 (by layer).
        case 62: color.setColorIndex(static_cast<Adesk::UInt16>(std::clamp<std::int64_t>(k.i, 0, 256))); break;
        // Red, green and blue are packed into one number, and each cast keeps the low 8 bits:
        // 0xFF8000 gives 255, 128, 0.
        case 420:
          color.setRGB(static_cast<Adesk::UInt8>(k.i >> 16), static_cast<Adesk::UInt8>(k.i >> 8),
                       static_cast<Adesk::UInt8>(k.i));
          break;
        // A line type ahead of the first element has no owner and is dropped.
        case 6: if (!elements.empty()) elements.back().linetype = k.text; break;
        default: break;
      }
    });
  }
};

// The three indices point into MlineModel::groups. An axis or miter equal to point means that the
// vertex has no such group. In each params list the first value is the distance along the miter,
// and the rest are alternating starts and ends along the segment.
struct MlineVertex {
  size_t point = 0, axis = 0, miter = 0;  // the groups of each
  std::vector<std::vector<double>> params;  // per element
  std::vector<std::vector<double>> fillParams;
};

// Keeps the raw groups beside what was parsed from them, so that an edit can change groups in
// place and store the full list back, including groups this model does not interpret.
struct MlineModel {
  std::vector<KeptGroup> groups;
  const KeptGroup* style = nullptr;
  double scale = 1;
  int justification = Mline::kTop, flags = 0;
  size_t normal = 0;
  bool hasNormal = false;
  std::vector<MlineVertex> vertices;

  explicit MlineModel(const AcDbKeptData& kept) : groups(qor::dxf::readKeptGroups(kept)) {
    // Tells whether the latest count group was a 74 or a 75; a 41 is taken only while the line
    // parameters are open.
    bool fillNext = false;
    forEachOwnGroup(groups, kMlineMarker, [&](size_t i) {
      const KeptGroup& k = groups[i];
      // Fetched for each group since adding a vertex may move the vector. It is null before the
      // first 11, and vertex groups found there are ignored.
      MlineVertex* v = vertices.empty() ? nullptr : &vertices.back();
      switch (k.code) {
        case 340: style = &k; break;
        case 40: scale = k.d; break;
        case 70: justification = static_cast<int>(k.i); break;
        case 71: flags = static_cast<int>(k.i); break;
        case 210: normal = i, hasNormal = true; break;
        // The axis and miter start out as the point's own index, the mark for "not given" that
        // axis() and miter() test.
        case 11: vertices.push_back(MlineVertex{i, i, i, {}, {}}); break;
        case 12: if (v) v->axis = i; break;
        case 13: if (v) v->miter = i; break;
        // The count's value is not used: the group itself opens the next element's list. An
        // element without values so still takes its place, and later elements keep their numbers.
        case 74: if (v) v->params.emplace_back(), fillNext = false; break;
        case 75: if (v) v->fillParams.emplace_back(), fillNext = true; break;
        case 41: if (v && !v->params.empty() && !fillNext) v->params.back().push_back(k.d); break;
        case 42: if (v && !v->fillParams.empty()) v->fillParams.back().push_back(k.d); break;
        default: break;
      }
    });
  }
  // style points into groups, so a copied model would hold a pointer into the other model's
  // vector.
  MlineModel(const MlineModel&) = delete;

  // This and the other per-vertex readers do not check v; callers must pass an index below
  // vertices.size().
  AcGePoint3d point(size_t v) const { return keptPointAt(groups, vertices[v].point); }
  AcGeVector3d axis(size_t v) const {
    return vertices[v].axis != vertices[v].point ? keptVectorAt(groups, vertices[v].axis) : AcGeVector3d(1, 0, 0);
  }
  AcGeVector3d miter(size_t v) const {
    return vertices[v].miter != vertices[v].point ? keptVectorAt(groups, vertices[v].miter) : AcGeVector3d(0, 1, 0);
  }
  // A missing or zero normal becomes the Z axis, so the result always has a direction.
  AcGeVector3d normalVector() const {
    const AcGeVector3d n = hasNormal ? keptVectorAt(groups, normal) : AcGeVector3d(0, 0, 1);
    return n.isZeroLength() ? AcGeVector3d(0, 0, 1) : n.normal();
  }
  // Vertices may hold different numbers of lists, so the largest counts; elementPoint() covers the
  // vertices that fall short.
  size_t numElements() const {
    size_t n = 0;
    for (const MlineVertex& v : vertices) n = std::max(n, v.params.size());
    return n;
  }
  // Where the element crosses the vertex's miter.
  AcGePoint3d elementPoint(size_t v, size_t e) const {
    const std::vector<std::vector<double>>& p = vertices[v].params;
    // An element without values here lies on the vertex itself. With the vertex at (10, 0, 0),
    // miter (0, 1, 0) and first value -0.5, the result is (10, -0.5, 0).
    const double along = e < p.size() && !p[e].empty() ? p[e][0] : 0.0;
    return point(v) + miter(v) * along;
  }
  bool closed() const { return (flags & kClosed) != 0; }
  // The segments: each vertex to the next (and the last to the first when
  // closed).
  size_t numSegments() const {
    // Guards the subtraction below, which would wrap for no vertices. Four vertices give 3
    // segments when open and 4 when closed.
    if (vertices.size() < 2) return 0;
    return closed() ? vertices.size() : vertices.size() - 1;
  }
  // The elements' outermost: the largest and smallest miter distance at the
  // first vertex.
  std::pair<size_t, size_t> outermost() const {
    // Both searches start at element 0 and use strict comparisons, so the first of equals wins.
    // Distances 0, -0.5, 0.5 give hi = 2 and lo = 1; a single element gives hi == lo, a width of
    // zero.
    size_t hi = 0, lo = 0;
    if (vertices.empty()) return {0, 0};
    const auto& p = vertices.front().params;
    for (size_t e = 0; e < p.size(); ++e) {
      const double d = p[e].empty() ? 0 : p[e][0];
      if (d > (p[hi].empty() ? 0 : p[hi][0])) hi = e;
      if (d < (p[lo].empty() ? 0 : p[lo][0])) lo = e;
    }
    return {hi, lo};
  }
};

// Tells the transform how to treat each code. The meanings hold only inside the multiline's own
// segment, so subTransformBy asks for no other groups.
GroupRole roleInMline(int code) {
  switch (code) {
    case 10: case 11: return GroupRole::kPoint;
    case 210: return GroupRole::kNormal;
    case 12: case 13: return GroupRole::kDirection;
    case 40: case 41: case 42: return GroupRole::kLength;
    default: return GroupRole::kNone;
  }
}

const AcDbMlineStyle* styleOf(const AcDbMline* m, const MlineModel& model) {
  // Null when the multiline names no style; callers must check the result.
  return model.style ? qorPeekAs<AcDbMlineStyle>(keptIdOf(m->databaseToUse(), *model.style)) : nullptr;
}

// The line type record an element names (by layer and by block are
// records too); null for a name the drawing does not hold.
AcDbObjectId linetypeNamed(AcDbDatabase* db, const std::string& name) {
  auto* table = db ? qorPeekAs<AcDbLinetypeTable>(db->linetypeTableId()) : nullptr;
  AcDbObjectId id;
  // No table, an empty name and a failed lookup all end as a null id.
  if (!table || name.empty() || table->getAt(qorWide(name).c_str(), id) != Acad::eOk) return AcDbObjectId();
  return id;
}

}  // namespace

// ---- the style --------------------------------------------------------------------------------

AcDbMlineStyle::AcDbMlineStyle() { setOriginalDxfName(L"MLINESTYLE"); }
AcDbMlineStyle::~AcDbMlineStyle() = default;

// Each accessor parses the kept groups again, so a change to them shows at the next call; code
// that needs several values should build one StyleModel, as getElementAt does.
AcString AcDbMlineStyle::name() const { return AcString(qorWide(StyleModel(keptData()).name)); }
AcString AcDbMlineStyle::description() const { return AcString(qorWide(StyleModel(keptData()).description)); }
int AcDbMlineStyle::numElements() const { return static_cast<int>(StyleModel(keptData()).elements.size()); }

Acad::ErrorStatus AcDbMlineStyle::getElementAt(int index, double& offset, AcCmColor& color,
                                               AcDbObjectId& linetypeId) const {
  const StyleModel s(keptData());
  // Checked before any output is written, so a bad index leaves the caller's variables as they
  // were.
  if (index < 0 || static_cast<size_t>(index) >= s.elements.size()) return Acad::eInvalidIndex;
  const StyleElement& e = s.elements[static_cast<size_t>(index)];
  offset = e.offset;
  color = e.color;
  linetypeId = linetypeNamed(databaseToUse(), e.linetype);
  // By layer is reported as a null id, the same answer as for a name the drawing does not hold.
  if (AcDbDatabase* db = databaseToUse(); db && linetypeId == db->byLayerLinetype()) linetypeId = AcDbObjectId();
  return Acad::eOk;
}

bool AcDbMlineStyle::filled() const { return (StyleModel(keptData()).flags & kFill) != 0; }
AcCmColor AcDbMlineStyle::fillColor() const { return StyleModel(keptData()).fill; }
bool AcDbMlineStyle::showMiters() const { return (StyleModel(keptData()).flags & kMiters) != 0; }
bool AcDbMlineStyle::startSquareCap() const { return (StyleModel(keptData()).flags & kStartSquare) != 0; }
bool AcDbMlineStyle::startRoundCap() const { return (StyleModel(keptData()).flags & kStartRound) != 0; }
bool AcDbMlineStyle::startInnerArcs() const { return (StyleModel(keptData()).flags & kStartInnerArcs) != 0; }
bool AcDbMlineStyle::endSquareCap() const { return (StyleModel(keptData()).flags & kEndSquare) != 0; }
bool AcDbMlineStyle::endRoundCap() const { return (StyleModel(keptData()).flags & kEndRound) != 0; }
bool AcDbMlineStyle::endInnerArcs() const { return (StyleModel(keptData()).flags & kEndInnerArcs) != 0; }
double AcDbMlineStyle::startAngle() const { return StyleModel(keptData()).startAngle; }
double AcDbMlineStyle::endAngle() const { return StyleModel(keptData()).endAngle; }

// ---- the multiline ----------------------------------------------------------------------------

AcDbMline::AcDbMline() = default;
AcDbMline::~AcDbMline() = default;

// Every group stays kept (nothing is taken but the entity's common part).
Acad::ErrorStatus AcDbMline::dxfInFields(AcDbDxfFiler* f) { return AcDbEntity::dxfInFields(f); }
Acad::ErrorStatus AcDbMline::dxfOutFields(AcDbDxfFiler* f) const { return AcDbEntity::dxfOutFields(f); }

AcDbObjectId AcDbMline::style() const {
  const MlineModel m(keptData());
  return m.style ? keptIdOf(databaseToUse(), *m.style) : AcDbObjectId();
}
Mline::MlineJustification AcDbMline::justification() const {
  return static_cast<Mline::MlineJustification>(MlineModel(keptData()).justification);
}
double AcDbMline::scale() const { return MlineModel(keptData()).scale; }
AcGeVector3d AcDbMline::normal() const { return MlineModel(keptData()).normalVector(); }
bool AcDbMline::closedMline() const { return MlineModel(keptData()).closed(); }
bool AcDbMline::supressStartCaps() const { return (MlineModel(keptData()).flags & kNoStartCaps) != 0; }
bool AcDbMline::supressEndCaps() const { return (MlineModel(keptData()).flags & kNoEndCaps) != 0; }
int AcDbMline::numVertices() const { return static_cast<int>(MlineModel(keptData()).vertices.size()); }

AcGePoint3d AcDbMline::vertexAt(int index) const {
  const MlineModel m(keptData());
  // A bad index yields the origin, which a real vertex may also have; compare with numVertices()
  // to tell them apart.
  if (index < 0 || static_cast<size_t>(index) >= m.vertices.size()) return AcGePoint3d::kOrigin;
  return m.point(static_cast<size_t>(index));
}

AcGeVector3d AcDbMline::axisAt(int index) const {
  const MlineModel m(keptData());
  if (index < 0 || static_cast<size_t>(index) >= m.vertices.size()) return AcGeVector3d();
  return m.axis(static_cast<size_t>(index));
}

AcGeVector3d AcDbMline::miterAt(int index) const {
  const MlineModel m(keptData());
  if (index < 0 || static_cast<size_t>(index) >= m.vertices.size()) return AcGeVector3d();
  return m.miter(static_cast<size_t>(index));
}

Acad::ErrorStatus AcDbMline::getParametersAt(int index, AcArray<AcGeDoubleArray>& params) const {
  const MlineModel m(keptData());
  // The index is checked before params is emptied, so a failed call leaves the caller's array
  // alone.
  if (index < 0 || static_cast<size_t>(index) >= m.vertices.size()) return Acad::eInvalidIndex;
  params.setLogicalLength(0);
  for (const std::vector<double>& element : m.vertices[static_cast<size_t>(index)].params) {
    AcGeDoubleArray values;
    for (double d : element) values.append(d);
    params.append(values);
  }
  return Acad::eOk;
}

Acad::ErrorStatus AcDbMline::moveVertexAt(int index, const AcGePoint3d& point) {
  if (auto es = checkWrite(); es != Acad::eOk) return es;
  // Not const: the edit is made in this local model's groups and reaches the entity only through
  // storeKeptGroups, so the returns before that change nothing.
  MlineModel m(keptData());
  if (index < 0 || static_cast<size_t>(index) >= m.vertices.size()) return Acad::eInvalidIndex;
  setKeptPointAt(m.groups, m.vertices[static_cast<size_t>(index)].point, point);
  // The start point is the first vertex.
  if (index == 0)
    forEachOwnGroup(m.groups, kMlineMarker, [&](size_t i) {
      // Group 10 repeats the first vertex apart from the list of 11s, so both must move together.
      if (m.groups[i].code == 10) setKeptPointAt(m.groups, i, point);
    });
  qor::dxf::storeKeptGroups(m.groups, keptData());
  return Acad::eOk;
}

Acad::ErrorStatus AcDbMline::subTransformBy(const AcGeMatrix3d& xform) {
  MlineModel m(keptData());
  const std::optional<KeptTransform> t = KeptTransform::of(xform, m.normalVector());
  // Returns before any group is touched, so a refused matrix leaves the multiline whole.
  if (!t) return Acad::eCannotScaleNonUniformly;
  std::vector<KeptGroup>& g = m.groups;
  bool own = false;
  // This loop repeats the test of forEachOwnGroup because it needs its own step: apply returns how
  // many groups to advance, and stepping by one could visit part of a point again.
  for (size_t i = 0; i < g.size();) {
    if (g[i].code >= 1000) break;
    if (g[i].code == 100) own = g[i].text == kMlineMarker;
    // The conditional covers the whole right side: own groups go to apply, while markers and
    // groups of other segments are passed over one at a time.
    i += own && g[i].code != 100 ? t->apply(g, i, roleInMline(g[i].code)) : 1;
  }
  qor::dxf::storeKeptGroups(g, keptData());
  return Acad::eOk;
}

Acad::ErrorStatus AcDbMline::subExplode(AcDbVoidPtrArray& set) const {
  const MlineModel m(keptData());
  const AcDbMlineStyle* style = styleOf(this, m);
  // Without a style the model is built from default kept data, so the code below needs no null
  // checks for the style.
  const StyleModel s(style ? style->keptData() : AcDbKeptData());
  AcDbDatabase* db = databaseToUse();
  // Each part in the element's colour and line type (by block: the
  // multiline's own).
  auto add = [&](AcDbEntity* part, const StyleElement* element) {
    // Comes first, so that the element's colour and line type can then override what was copied
    // from the multiline.
    part->setPropertiesFrom(this);
    if (element) {
      if (!element->color.isByBlock()) part->setColor(element->color);
      // A name that cannot be found leaves the multiline's line type in place.
      const AcDbObjectId lt = linetypeNamed(db, element->linetype);
      if (!lt.isNull() && lt != db->byBlockLinetype()) part->setLinetype(lt);
    }
    // The set holds raw pointers, and the caller must delete the parts, as subGetGeomExtents does.
    set.append(part);
  };
  const size_t elements = m.numElements();
  // Null for an element the style does not describe; add then leaves the part with the multiline's
  // properties.
  auto elementStyle = [&](size_t e) { return e < s.elements.size() ? &s.elements[e] : nullptr; };
  for (size_t seg = 0; seg < m.numSegments(); ++seg) {
    // Wraps round for the closing segment: with 4 vertices, segment 3 runs to vertex 0.
    const size_t next = (seg + 1) % m.vertices.size();
    for (size_t e = 0; e < elements; ++e) {
      const AcGePoint3d from = m.elementPoint(seg, e), to = m.elementPoint(next, e);
      const double length = (to - from).length();
      // Skips coincident points, which would divide by zero below; written this way it also skips
      // a length that is not a number.
      if (!(length > 0)) continue;
      const AcGeVector3d along = (to - from) / length;
      // The pieces drawn: from each start to its end along the segment; a
      // start without an end runs to the next vertex.
      const std::vector<double>& p = m.vertices[seg].params.size() > e ? m.vertices[seg].params[e]
                                                                          : std::vector<double>{};
      // Drops the first value, the distance along the miter. The size test keeps begin() + 1 from
      // being formed on an empty list.
      std::vector<double> ends(p.size() > 1 ? p.begin() + 1 : p.end(), p.end());
      // Without any starts the element is drawn over the full segment.
      if (ends.empty()) ends.push_back(0);
      // Values go in pairs. On a segment of length 10, the values {0.5, 0, 3, 5} leave {0, 3, 5},
      // which draws 0 to 3 and 5 to 10.
      for (size_t k = 0; k < ends.size(); k += 2) {
        const double a = std::clamp(ends[k], 0.0, length);
        const double b = k + 1 < ends.size() ? std::clamp(ends[k + 1], 0.0, length) : length;
        // After clamping, a piece may be empty or reversed; such a piece is not drawn.
        if (b > a) add(new AcDbLine(from + along * a, from + along * b), elementStyle(e));
      }
    }
  }
  // The size() - 1 expressions below rely on this return, since they would wrap without vertices.
  if (m.vertices.empty() || elements == 0) return Acad::eOk;
  // Plain names, not a structured binding: the cap lambda below captures
  // them, which clang before 16 refuses.
  const std::pair<size_t, size_t> outer = m.outermost();
  const size_t hi = outer.first, lo = outer.second;
  const AcGeVector3d n = m.normalVector();
  // Miters: across the elements at each inner vertex.
  if (s.flags & kMiters) {
    // An open multiline leaves out its first and last vertices, where caps belong; a closed one
    // has a miter at each vertex.
    const size_t last = m.closed() ? m.vertices.size() : m.vertices.size() - 1;
    for (size_t v = m.closed() ? 0 : 1; v < last; ++v)
      if (!(m.elementPoint(v, hi) - m.elementPoint(v, lo)).isZeroLength())
        add(new AcDbLine(m.elementPoint(v, hi), m.elementPoint(v, lo)), nullptr);
  }
  // A closed multiline has no ends to cap.
  if (m.closed()) return Acad::eOk;
  // Caps at the ends: a line across, or a half circle outward.
  auto cap = [&](size_t v, bool square, bool round, const AcGeVector3d& outward) {
    const AcGePoint3d a = m.elementPoint(v, hi), b = m.elementPoint(v, lo);
    // With no width, as with a single element, there is neither a line nor a radius.
    if ((a - b).isZeroLength()) return;
    if (square) add(new AcDbLine(a, b), nullptr);
    if (!round) return;
    const AcGePoint3d c = a + (b - a) / 2;
    const double r = (a - c).length();
    // Arc angles are measured in the plane of the normal, so the directions are turned into that
    // system before atan2.
    const AcGeVector3d ua = wcsToOcs(a - c, n), ub = wcsToOcs(b - c, n), uo = wcsToOcs(outward, n);
    double start = std::atan2(ua.y, ua.x), end = std::atan2(ub.y, ub.x);
    // The half circle that bulges outward: counter-clockwise from start
    // to end, else the other way round.
    const double mid = start + normalizeAngle(end - start) / 2;
    if (std::cos(mid) * uo.x + std::sin(mid) * uo.y < 0) std::swap(start, end);
    // The arc takes the properties of the element at hi, while the square cap and the miters keep
    // the multiline's own.
    add(new AcDbArc(c, n, r, normalizeAngle(start), normalizeAngle(end)), elementStyle(hi));
  };
  const size_t lastVertex = m.vertices.size() - 1;
  // The multiline's flags override the style's caps. The axis points into the first segment, so
  // its reverse faces outward.
  if (!(m.flags & kNoStartCaps)) cap(0, s.flags & kStartSquare, s.flags & kStartRound, -m.axis(0));
  // A lone vertex has no last segment to take the outward direction from.
  if (!(m.flags & kNoEndCaps) && lastVertex > 0) {
    const AcGeVector3d outward = m.point(lastVertex) - m.point(lastVertex - 1);
    cap(lastVertex, s.flags & kEndSquare, s.flags & kEndRound, outward);
  }
  return Acad::eOk;
}

void qarx::MlineFill(const AcDbMline* mline, AcDbVoidPtrArray& solids) {
  const MlineModel m(mline->keptData());
  const AcDbMlineStyle* style = styleOf(mline, m);
  if (!style) return;
  const StyleModel s(style->keptData());
  // Two elements are the least that can enclose an area; in the cases returned on here, solids is
  // left as it came.
  if (!(s.flags & kFill) || m.numElements() < 2) return;
  const auto [hi, lo] = m.outermost();
  for (size_t seg = 0; seg < m.numSegments(); ++seg) {
    const size_t next = (seg + 1) % m.vertices.size();
    // A solid takes its corners in zigzag order, both on one side and then both on the other in
    // the same direction; going round the outline would give a bow tie.
    auto* solid = new AcDbSolid(m.elementPoint(seg, hi), m.elementPoint(next, hi), m.elementPoint(seg, lo),
                                m.elementPoint(next, lo));
    solid->setPropertiesFrom(mline);
    // A fill colour that is by block leaves the colour copied from the multiline.
    if (!s.fill.isByBlock()) solid->setColor(s.fill);
    solids.append(solid);
  }
}

Acad::ErrorStatus AcDbMline::subGetGeomExtents(AcDbExtents& ext) const {
  const MlineModel m(keptData());
  bool any = false;
  for (size_t v = 0; v < m.vertices.size(); ++v)
    for (size_t e = 0; e < m.numElements(); ++e) {
      // Counted apart from the drawn parts, so that elements with no visible piece still have
      // extents.
      ext.addPoint(m.elementPoint(v, e));
      any = true;
    }
  AcDbVoidPtrArray parts;
  // The parts are needed as well because a round cap bulges beyond the element points.
  explode(parts);
  for (int i = 0; i < parts.length(); ++i) {
    auto* part = static_cast<AcDbEntity*>(parts[i]);
    AcDbExtents e;
    // The comma keeps both actions under the test, so a part without extents does not set any.
    if (part->getGeomExtents(e) == Acad::eOk) ext.addExt(e), any = true;
    // The exploded parts are temporary and owned here, so each is deleted whether or not it had
    // extents.
    delete part;
  }
  return any ? Acad::eOk : Acad::eInvalidExtents;
}
