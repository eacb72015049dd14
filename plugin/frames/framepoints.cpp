#include "framepoints.h"

#include <cmath>
#include <memory>
#include <vector>

#include "module/dbopen.h"
#include "segmentpairing.h"

namespace kvt {

namespace {

constexpr int kMaxNesting = 64;

class PointCollector {
 public:
  explicit PointCollector(const BlockPointOptions& options) : m_options(options) {}

  bool Collect(AcDbObjectId blockId, AcGePoint3dArray& out, int depth) {
    Opened<AcDbBlockTableRecord> block;
    if (!block.open(blockId, AcDb::kForRead)) return false;
    m_path.push_back(blockId);
    const std::vector<AcDbObjectId> ids = block->entityIds();
    block.reset();
    for (AcDbObjectId id : ids) {
      if (id.isErased()) continue;
      AcGePoint3dArray own;
      if (!EntityPoints(id, own, depth)) continue;
      RemoveDuplicatePoints(own);
      if (m_options.dropLonePoints && own.length() < 2) continue;
      out.append(own);
    }
    m_path.pop_back();
    RemoveDuplicatePoints(out);
    return true;
  }

 private:
  bool EntityPoints(AcDbObjectId id, AcGePoint3dArray& own, int depth) {
    Opened<AcDbEntity> entity;
    if (!entity.open(id, AcDb::kForRead)) return false;
    if (m_options.skipInvisible && entity->visibility() == AcDb::kInvisible) return false;
    if (m_options.skipHidden && IsOnHiddenLayer(entity.get())) return false;
    if (auto* line = AcDbLine::cast(entity.get())) {
      own.append(line->startPoint());
      own.append(line->endPoint());
    } else if (auto* pline = AcDbPolyline::cast(entity.get())) {
      LightweightVertices(pline, own);
    } else if (auto* ref = AcDbBlockReference::cast(entity.get())) {
      const AcDbObjectId inner = ref->blockTableRecord();
      const AcGeMatrix3d transform = ref->blockTransform();
      entity.reset();
      // A block that contains itself adds nothing where it recurs.
      if (depth >= kMaxNesting) return true;
      for (AcDbObjectId open : m_path)
        if (open == inner) return true;
      if (!Collect(inner, own, depth + 1)) return true;
      for (AcGePoint3d& p : own) p.transformBy(transform);
    } else if (AcDb2dPolyline::cast(entity.get()) != nullptr || AcDb3dPolyline::cast(entity.get()) != nullptr) {
      OldPolylineVertices(static_cast<AcDbPolylineBase*>(entity.get()), own);
    }
    return true;
  }

  const BlockPointOptions& m_options;
  std::vector<AcDbObjectId> m_path;
};

}  // namespace

std::vector<bool> RepeatedPoints(const AcGePoint3dArray& points) {
  const int n = points.length();
  std::vector<bool> repeated(static_cast<size_t>(n), false);
  if (n < 2) return repeated;
  if (n <= 16) {
    for (int i = 1; i < n; ++i)
      for (int j = 0; j < i && !repeated[static_cast<size_t>(i)]; ++j)
        repeated[static_cast<size_t>(i)] = points[j].isEqualTo(points[i]);
    return repeated;
  }
  // Each point is compared with the points before it as the list stands,
  // so the index holds them all.
  GridIndex index(1e-6, 1e-9);
  for (int i = 0; i < n; ++i) index.Add(points[i].x, points[i].y, i);
  for (int i = 1; i < n; ++i) {
    const AcGePoint3d p = points[i];
    repeated[static_cast<size_t>(i)] =
        index.First(p.x, p.y, 0, [&](int j) { return j < i && points[j].isEqualTo(p); }) >= 0;
  }
  return repeated;
}

void RemoveDuplicatePoints(AcGePoint3dArray& points) {
  const std::vector<bool> repeated = RepeatedPoints(points);
  AcGePoint3dArray kept;
  for (int i = 0; i < points.length(); ++i)
    if (!repeated[static_cast<size_t>(i)]) kept.append(points[i]);
  points = kept;
}

bool CollectBlockPoints(AcDbObjectId blockId, const BlockPointOptions& options, AcGePoint3dArray& points) {
  return PointCollector(options).Collect(blockId, points, 0);
}

void OldPolylineVertices(const AcDbPolylineBase* polyline, AcGePoint3dArray& points) {
  std::unique_ptr<AcDbObjectIterator> it(polyline->vertexIterator());
  for (; it && !it->done(); it->step()) {
    Opened<AcDbEntity> vertex;
    if (!vertex.open(it->objectId(), AcDb::kForRead)) continue;
    if (auto* v2 = AcDb2dVertex::cast(vertex.get())) points.append(v2->position());
    else if (auto* v3 = AcDb3dPolylineVertex::cast(vertex.get())) points.append(v3->position());
  }
}

bool LightweightVertices(const AcDbPolyline* polyline, AcGePoint3dArray& points) {
  bool arc = false;
  for (unsigned v = 0; v < polyline->numVerts(); ++v) {
    AcGePoint2d p;
    polyline->getPointAt(v, p);
    points.append(AcGePoint3d(p.x, p.y, 0));
    double bulge = 0;
    polyline->getBulgeAt(v, bulge);
    arc = arc || std::fabs(bulge) > 1e-5;
  }
  return arc;
}

bool IsOnHiddenLayer(const AcDbEntity* entity) {
  Opened<AcDbLayerTableRecord> layer;
  if (!layer.open(entity->layerId(), AcDb::kForRead)) return true;
  return layer->isFrozen() || layer->isOff();
}

}  // namespace kvt
