#include "selection.h"

#include "plot/spatialindex.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <functional>
#include <map>

#include "arx/services/adslib.h"
#include "viewcoords.h"

namespace editor {

// ---------------------------------------------------------------- filters

struct EntityFilter::Node {
  enum Op { Leaf, And, Or, Not, Xor };
  Op op = And;
  int code = 0;
  short valueType = RTNONE;
  wxString text;
  double number = 0;
  double point[3] = {0, 0, 0};
  wxString relation;  // "" means "="
  std::vector<Node> kids;
  // A text without wildcard characters, upper-cased: compared as it stands
  // (a selection of the whole drawing tests every entity against it).
  bool plainText = false;
  std::wstring upperText;
};

namespace {

using Node = EntityFilter::Node;

int GroupCode(const resbuf* rb) { return rb->restype == RTDXF0 ? 0 : rb->restype; }

// Parses items until the closing operator `closing` (empty: the list's end).
bool ParseSequence(const resbuf*& rb, const wxString& closing, std::vector<Node>& out) {
  wxString relation;
  while (rb != nullptr) {
    if (rb->restype == -4) {
      wxString op = rb->resval.rstring ? wxString(rb->resval.rstring).Upper() : wxString();
      op.Trim(true).Trim(false);
      rb = rb->rbnext;
      Node::Op groupOp = Node::Leaf;
      if (op == L"<AND") groupOp = Node::And;
      else if (op == L"<OR") groupOp = Node::Or;
      else if (op == L"<NOT") groupOp = Node::Not;
      else if (op == L"<XOR") groupOp = Node::Xor;
      if (groupOp != Node::Leaf) {
        Node group;
        group.op = groupOp;
        if (!ParseSequence(rb, op.Mid(1) + L">", group.kids)) return false;
        if (group.op == Node::Not && group.kids.size() != 1) return false;
        if (group.op == Node::Xor && group.kids.size() != 2) return false;
        if ((group.op == Node::And || group.op == Node::Or) && group.kids.empty()) return false;
        out.push_back(std::move(group));
        continue;
      }
      if (op == L"AND>" || op == L"OR>" || op == L"NOT>" || op == L"XOR>") return op == closing;
      relation = op;
      continue;
    }
    Node leaf;
    leaf.op = Node::Leaf;
    leaf.code = GroupCode(rb);
    leaf.relation = relation;
    relation.clear();
    leaf.valueType = static_cast<short>(acdbGroupCodeToType(leaf.code));
    switch (leaf.valueType) {
      case RTSTR:
        leaf.text = rb->resval.rstring ? rb->resval.rstring : L"";
        leaf.plainText = leaf.text.find_first_of(L"#@.*?~[]-`,") == wxString::npos;
        leaf.upperText = leaf.text.Upper().ToStdWstring();
        break;
      case RTSHORT: leaf.number = rb->resval.rint; break;
      case RTLONG: leaf.number = rb->resval.rlong; break;
      case RTREAL: leaf.number = rb->resval.rreal; break;
      case RTINT64: leaf.number = static_cast<double>(rb->resval.mnInt64); break;
      case RT3DPOINT:
        for (int k = 0; k < 3; ++k) leaf.point[k] = rb->resval.rpoint[k];
        break;
      default: break;
    }
    out.push_back(std::move(leaf));
    rb = rb->rbnext;
  }
  return closing.empty();
}

// The value an entity has for a group code, as text or number.
struct EntityValue {
  bool isText = false;
  wxString text;
  double number = 0;
};

wxString SymbolName(AcDbObjectId id) {
  AcDbSymbolTableRecord* rec = nullptr;
  if (acdbOpenObject(rec, id, AcDb::kForRead) != Acad::eOk) return wxString();
  AcString name;
  rec->getName(name);
  rec->close();
  return name;
}

wxString LayoutNameOfOwner(AcDbEntity* entity) {
  AcDbBlockTableRecord* owner = nullptr;
  if (acdbOpenObject(owner, entity->ownerId(), AcDb::kForRead) != Acad::eOk) return wxString();
  AcDbObjectId layoutId = owner->getLayoutId();
  owner->close();
  AcDbLayout* layout = nullptr;
  if (acdbOpenObject(layout, layoutId, AcDb::kForRead) != Acad::eOk) return wxString();
  AcString name;
  layout->getLayoutName(name);
  layout->close();
  return name;
}

std::optional<EntityValue> ValueOf(AcDbEntity* entity, int code) {
  EntityValue v;
  switch (code) {
    case 0:
      v.isText = true;
      v.text = entity->dxfTypeName();
      return v;
    case 8:
      v.isText = true;
      v.text = entity->layerName();
      return v;
    case 6:
      v.isText = true;
      v.text = entity->linetypeName();
      return v;
    case 62: v.number = entity->colorIndex(); return v;
    case 67: {
      AcDbDatabase* db = entity->database();
      v.number = (db != nullptr && entity->ownerId() != db->modelSpaceId()) ? 1 : 0;
      return v;
    }
    case 410:
      v.isText = true;
      v.text = LayoutNameOfOwner(entity);
      return v;
    case 2: {
      AcDbBlockReference* ref = AcDbBlockReference::cast(entity);
      if (ref == nullptr) return std::nullopt;
      v.isText = true;
      v.text = SymbolName(ref->blockTableRecord());
      return v;
    }
    case 1:
      // The text of a single-line text, attribute or definition, or the
      // contents of a paragraph text.
      if (AcDbText* text = AcDbText::cast(entity)) {
        v.isText = true;
        v.text = text->textStringConst();
        return v;
      }
      if (AcDbMText* mtext = AcDbMText::cast(entity)) {
        ACHAR* contents = mtext->contents();
        v.isText = true;
        v.text = contents;
        acutDelString(contents);
        return v;
      }
      return std::nullopt;
    case 7: {
      AcDbObjectId style;
      if (AcDbText* text = AcDbText::cast(entity)) style = text->textStyle();
      else if (AcDbMText* mtext = AcDbMText::cast(entity)) style = mtext->textStyle();
      else return std::nullopt;
      v.isText = true;
      v.text = SymbolName(style);
      return v;
    }
    case 90: {
      AcDbPolyline* pline = AcDbPolyline::cast(entity);
      if (pline == nullptr) return std::nullopt;
      v.number = pline->numVerts();
      return v;
    }
    default: return std::nullopt;
  }
}

bool CompareNumbers(double a, const wxString& relation, double b) {
  if (relation.empty() || relation == L"=") return a == b;
  if (relation == L"*") return true;
  if (relation == L"!=" || relation == L"/=" || relation == L"<>") return a != b;
  if (relation == L"<") return a < b;
  if (relation == L"<=") return a <= b;
  if (relation == L">") return a > b;
  if (relation == L">=") return a >= b;
  long ia = static_cast<long>(a);
  long ib = static_cast<long>(b);
  if (relation == L"&") return (ia & ib) != 0;
  if (relation == L"&=") return (ia & ib) == ib;
  return false;
}

// Does the text equal the upper-cased pattern, without regard to case?
bool EqualsUpper(const wchar_t* text, const std::wstring& upper) {
  size_t k = 0;
  for (; text[k] != 0; ++k) {
    // Type names are ASCII: the library's case mapping is only asked for
    // the rest (it costs a call and a locale lookup per character).
    wchar_t c = text[k];
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    else if (c >= 0x80) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    if (k == upper.size() || c != upper[k]) return false;
  }
  return k == upper.size();
}

// A test of one value, but for the entity's type. Kept out of line: its
// locals would make every call of Evaluate, the type tests of a
// whole-drawing selection above all, pay for a large frame.
[[gnu::noinline]] bool EvaluateValue(const Node& node, AcDbEntity* entity) {
  std::optional<EntityValue> v = ValueOf(entity, node.code);
  if (!v) return false;
  if (node.relation == L"*") return true;
  if (node.valueType == RTSTR) {
    bool match = v->isText && qarx::WildcardMatch(v->text, node.text, true);
    if (node.relation.empty() || node.relation == L"=") return match;
    if (node.relation == L"!=" || node.relation == L"/=" || node.relation == L"<>") return !match;
    return false;
  }
  if (v->isText) return false;
  return CompareNumbers(v->number, node.relation, node.number);
}

bool Evaluate(const Node& node, AcDbEntity* entity) {
  switch (node.op) {
    case Node::Leaf:
      if (node.code == 0 && node.plainText && node.relation.empty()) {
        return EqualsUpper(entity->dxfTypeName(), node.upperText);
      }
      return EvaluateValue(node, entity);
    case Node::And:
      return std::all_of(node.kids.begin(), node.kids.end(), [&](const Node& k) { return Evaluate(k, entity); });
    case Node::Or:
      return std::any_of(node.kids.begin(), node.kids.end(), [&](const Node& k) { return Evaluate(k, entity); });
    case Node::Not: return !Evaluate(node.kids[0], entity);
    case Node::Xor: return Evaluate(node.kids[0], entity) != Evaluate(node.kids[1], entity);
  }
  return false;
}

}  // namespace

std::optional<EntityFilter> EntityFilter::Parse(const resbuf* list) {
  auto root = std::make_shared<Node>();
  root->op = Node::And;
  const resbuf* rb = list;
  if (!ParseSequence(rb, wxString(), root->kids)) return std::nullopt;
  EntityFilter f;
  f.m_root = std::move(root);
  return f;
}

bool EntityFilter::Matches(AcDbEntity* entity) const { return !m_root || Evaluate(*m_root, entity); }

// ---------------------------------------------------------------- walking

namespace {

// Layer states by id, read once per selection.
class LayerStates {
 public:
  bool Hidden(AcDbObjectId layer, bool countOff) {
    // Neighbouring entities mostly share a layer.
    if (layer == m_lastLayer) return m_last.frozen || (countOff && m_last.off);
    auto it = m_states.find(layer);
    if (it == m_states.end()) {
      State s;
      AcDbLayerTableRecord* rec = nullptr;
      if (acdbOpenObject(rec, layer, AcDb::kForRead) == Acad::eOk) {
        s.frozen = rec->isFrozen();
        s.off = rec->isOff();
        rec->close();
      }
      it = m_states.emplace(layer, s).first;
    }
    m_lastLayer = layer;
    m_last = it->second;
    return it->second.frozen || (countOff && it->second.off);
  }

 private:
  struct State {
    bool frozen = false;
    bool off = false;
  };
  std::map<AcDbObjectId, State> m_states;
  AcDbObjectId m_lastLayer;
  State m_last;
};

// The block records of model space and the layouts, model space first,
// then the layouts by tab order.
std::vector<AcDbObjectId> SpaceIds(AcDbDatabase* db) {
  std::vector<AcDbObjectId> spaces;
  AcDbLayoutManager* lm = acdbHostApplicationServices()->layoutManager();
  if (lm != nullptr) {
    AcDbObjectIdArray layouts = lm->layoutIds(db, true);
    for (int i = 0; i < layouts.length(); ++i) {
      AcDbLayout* layout = nullptr;
      if (acdbOpenObject(layout, layouts[i], AcDb::kForRead) != Acad::eOk) continue;
      spaces.push_back(layout->getBlockTableRecordId());
      layout->close();
    }
  }
  if (std::find(spaces.begin(), spaces.end(), db->modelSpaceId()) == spaces.end()) {
    spaces.insert(spaces.begin(), db->modelSpaceId());
  }
  return spaces;
}

// Calls visit for each entity (open for read) of the block record, not erased.
void ForEachEntity(AcDbObjectId space, const std::function<void(AcDbEntity*)>& visit) {
  AcDbBlockTableRecord* record = nullptr;
  if (acdbOpenObject(record, space, AcDb::kForRead) != Acad::eOk) return;
  std::vector<AcDbObjectId> ids = record->entityIds();
  record->close();
  for (const AcDbObjectId& id : ids) {
    if (id.isErased()) continue;
    AcDbEntity* entity = nullptr;
    if (acdbOpenAcDbEntity(entity, id, AcDb::kForRead) != Acad::eOk) continue;
    visit(entity);
    entity->close();
  }
}

// The entity's extents in the current user system.
bool UserExtents(AcDbEntity* entity, const AcGeMatrix3d& worldToUser, bool identity, AcDbExtents& box) {
  if (identity) return entity->getGeomExtents(box) == Acad::eOk;
  AcDbEntity* copy = nullptr;
  if (entity->getTransformedCopy(worldToUser, copy) != Acad::eOk || copy == nullptr) {
    // No copy: the corners of the world box, converted.
    if (entity->getGeomExtents(box) != Acad::eOk) return false;
    box.transformBy(worldToUser);
    return true;
  }
  bool ok = copy->getGeomExtents(box) == Acad::eOk;
  delete copy;
  return ok;
}

// Whether a segment (x, y) crosses or touches the rectangle.
bool SegmentTouchesRect(AcGePoint2d a, AcGePoint2d b, double x0, double y0, double x1, double y1) {
  // Liang-Barsky clipping.
  double t0 = 0;
  double t1 = 1;
  double dx = b.x - a.x;
  double dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - x0, x1 - a.x, a.y - y0, y1 - a.y};
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0) {
      if (q[k] < 0) return false;
    } else {
      double t = q[k] / p[k];
      if (p[k] < 0) t0 = std::max(t0, t);
      else t1 = std::min(t1, t);
      if (t0 > t1) return false;
    }
  }
  return true;
}

// Straight pieces of lines and polylines in user coordinates, for an exact
// crossing test; false for other kinds.
bool UserSegments(AcDbEntity* entity, const AcGeMatrix3d& worldToUser, std::vector<AcGePoint2d>& pts,
                  bool& closed) {
  closed = false;
  pts.clear();
  if (AcDbLine* line = AcDbLine::cast(entity)) {
    pts.push_back((worldToUser * line->startPoint()).convert2d());
    pts.push_back((worldToUser * line->endPoint()).convert2d());
    return true;
  }
  if (AcDbPolyline* pline = AcDbPolyline::cast(entity)) {
    for (unsigned i = 0; i < pline->numVerts(); ++i) {
      double bulge = 0;
      pline->getBulgeAt(i, bulge);
      if (bulge != 0) return false;
      AcGePoint3d p;
      pline->getPointAt(i, p);
      pts.push_back((worldToUser * p).convert2d());
    }
    closed = pline->isClosed();
    return !pts.empty();
  }
  return false;
}

}  // namespace

std::vector<AcDbObjectId> SelectAll(AcDbDatabase* db, Scope scope, const EntityFilter& filter) {
  std::vector<AcDbObjectId> result;
  if (db == nullptr) return result;
  LayerStates layers;
  for (const AcDbObjectId& space : SpaceIds(db)) {
    ForEachEntity(space, [&](AcDbEntity* e) {
      if (scope == Scope::AllThawed && layers.Hidden(e->layerId(), false)) return;
      if (filter.Matches(e)) result.push_back(e->objectId());
    });
  }
  return result;
}

std::vector<AcDbObjectId> SelectWindow(AcDbDatabase* db, const AcGePoint3d& c1, const AcGePoint3d& c2,
                                       bool crossing, const EntityFilter& filter) {
  std::vector<AcDbObjectId> result;
  if (db == nullptr) return result;
  const double x0 = std::min(c1.x, c2.x);
  const double x1 = std::max(c1.x, c2.x);
  const double y0 = std::min(c1.y, c2.y);
  const double y1 = std::max(c1.y, c2.y);
  const AcGeMatrix3d worldToUser = WorldToUser(db);
  const bool identity = worldToUser.isEqualTo(AcGeMatrix3d::kIdentity);
  LayerStates layers;
  auto visit = [&](AcDbEntity* e, const AcDbExtents& box) {
    if (layers.Hidden(e->layerId(), true)) return;
    AcGePoint3d lo = box.minPoint();
    AcGePoint3d hi = box.maxPoint();
    bool inside = lo.x >= x0 && hi.x <= x1 && lo.y >= y0 && hi.y <= y1;
    bool hit = inside;
    if (!inside && crossing) {
      bool overlaps = lo.x <= x1 && hi.x >= x0 && lo.y <= y1 && hi.y >= y0;
      if (overlaps) {
        std::vector<AcGePoint2d> pts;
        bool closed = false;
        if (UserSegments(e, worldToUser, pts, closed)) {
          size_t n = pts.size();
          for (size_t i = 0; i + 1 < n && !hit; ++i) hit = SegmentTouchesRect(pts[i], pts[i + 1], x0, y0, x1, y1);
          if (!hit && closed && n > 2) hit = SegmentTouchesRect(pts[n - 1], pts[0], x0, y0, x1, y1);
          if (!hit && n == 1) hit = true;
        } else {
          hit = true;
        }
      }
    }
    if (hit && filter.Matches(e)) result.push_back(e->objectId());
  };
  if (identity) {
    // World and user coordinates agree: the space's index gives what meets
    // the window, with the extents it knows, in drawing order.
    std::shared_ptr<const plot::detail::SpaceIndex> index = plot::detail::IndexOfSpace(db, db->currentSpaceId());
    std::vector<uint32_t> positions;
    index->Query(plot::detail::Box2{x0, y0, x1, y1}, positions);
    std::vector<bool> unbounded(index->ids.size(), false);
    for (uint32_t pos : index->unbounded) unbounded[pos] = true;
    for (uint32_t pos : positions) {
      if (unbounded[pos]) continue;
      AcDbEntity* e = nullptr;
      if (acdbOpenAcDbEntity(e, index->ids[pos], AcDb::kForRead) != Acad::eOk) continue;
      const plot::detail::Box2& b = index->boxes[pos];
      visit(e, AcDbExtents(AcGePoint3d(b.minX, b.minY, 0), AcGePoint3d(b.maxX, b.maxY, 0)));
      e->close();
    }
    return result;
  }
  ForEachEntity(db->currentSpaceId(), [&](AcDbEntity* e) {
    AcDbExtents box;
    if (UserExtents(e, worldToUser, false, box)) visit(e, box);
  });
  return result;
}

std::optional<AcDbObjectId> PickAt(AcDbDatabase* db, const AcGePoint3d& p, double aperture,
                                   const EntityFilter& filter) {
  if (db == nullptr) return std::nullopt;
  const AcGeMatrix3d worldToUser = WorldToUser(db);
  const bool identity = worldToUser.isEqualTo(AcGeMatrix3d::kIdentity);
  LayerStates layers;
  std::optional<AcDbObjectId> best;
  double bestArea = 0;
  ForEachEntity(db->currentSpaceId(), [&](AcDbEntity* e) {
    if (layers.Hidden(e->layerId(), true)) return;
    AcDbExtents box;
    if (!UserExtents(e, worldToUser, identity, box)) return;
    AcGePoint3d lo = box.minPoint();
    AcGePoint3d hi = box.maxPoint();
    if (p.x < lo.x - aperture || p.x > hi.x + aperture || p.y < lo.y - aperture || p.y > hi.y + aperture) return;
    if (!filter.Matches(e)) return;
    double area = (hi.x - lo.x + aperture) * (hi.y - lo.y + aperture);
    if (!best || area <= bestArea) {
      best = e->objectId();
      bestArea = area;
    }
  });
  return best;
}

// ---------------------------------------------------------------- sets

void SelectionSets::Create(std::vector<AcDbObjectId> ids, ads_name name) {
  Adesk::LongPtr key = m_next++;
  m_sets[key] = std::move(ids);
  name[0] = key;
  name[1] = 0;
}

std::vector<AcDbObjectId>* SelectionSets::Find(const ads_name name) {
  if (name == nullptr || name[1] != 0) return nullptr;
  auto it = m_sets.find(name[0]);
  return it == m_sets.end() ? nullptr : &it->second;
}

bool SelectionSets::Free(const ads_name name) {
  if (name == nullptr || name[1] != 0) return false;
  return m_sets.erase(name[0]) > 0;
}

}  // namespace editor
