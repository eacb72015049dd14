#include "batmark.h"

#include <cmath>

#include "arx/services/aced.h"
#include "module/dbopen.h"
#include "module/kvtgeom.h"
#include "module/xyzbasedraw.h"

using kvt::Opened;

namespace {

const wchar_t kMarkPrefix[] = L"QORMARK_";

// The base point of the signatures in a frame window: 0 lower left, 1
// lower right, 2 upper left, 3 upper right; the drawing's origin for any
// other number.
AcGePoint3d BaseCorner(int posType, const AcGePoint3d& minPoint, const AcGePoint3d& maxPoint) {
  switch (posType) {
    case 0: return {minPoint.x, minPoint.y, 0};
    case 1: return {maxPoint.x, minPoint.y, 0};
    case 2: return {minPoint.x, maxPoint.y, 0};
    case 3: return {maxPoint.x, maxPoint.y, 0};
    default: return {0, 0, 0};
  }
}

AcDbExtents Extents(const AcDbEntity* entity) {
  AcDbExtents extents;
  entity->getGeomExtents(extents);
  return extents;
}
double Width(const AcDbExtents& e) { return CKWTGeom::GetExtentsWidth(e.minPoint(), e.maxPoint()); }
double Height(const AcDbExtents& e) { return CKWTGeom::GetExtentsHeight(e.minPoint(), e.maxPoint()); }
AcGePoint3d Centre(const AcDbExtents& e) { return CKWTGeom::GetExtentsCenter(e.minPoint(), e.maxPoint()); }

}  // namespace

CBatMark::CBatMark() {
  SetCommandName(L"KVT_PLCLQM");
  ReadFrameSearchParams();
  m_values.Read(*this);
}

CBatMark::~CBatMark() {
  SaveIValue(L"MarkError", m_nMarkError);
  SaveIValue(L"FrameCount", m_nFrameCount);
  SaveIValue(L"DelRefCount", m_nDelRefCount);
  SaveIValue(L"DelBlkCount", m_nDelBlkCount);
}

double CBatMark::Random() { return std::uniform_int_distribution<int>(0, 32767)(m_random) / 32767.0; }

std::unique_ptr<AcDbDatabase> CBatMark::ReadMarkFile(const CString& file) {
  auto side = std::make_unique<AcDbDatabase>(false, true);
  if (side->readDwgFile(file.wc_str(), AcDbDatabase::kForReadAndReadShare) != Acad::eOk) return nullptr;
  return side;
}

BOOL CBatMark::InsertMarkDrawing(AcDbDatabase* side, const CString& blockName, AcDbObjectId& blockId) {
  AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
  return db != nullptr && db->insert(blockId, blockName.wc_str(), side, true) == Acad::eOk;
}

BOOL CBatMark::InsertMarkFile(const CString& file, const CString& blockName) {
  const std::unique_ptr<AcDbDatabase> side = ReadMarkFile(file);
  AcDbObjectId id;
  return side != nullptr && InsertMarkDrawing(side.get(), blockName, id);
}

CString CBatMark::GetNewMarkName() {
  AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
  Opened<AcDbBlockTable> table;
  if (db == nullptr || db->getBlockTable(table.out(), AcDb::kForRead) != Acad::eOk) return CString();
  for (int n = 0;; ++n) {
    CString name;
    name.Format(L"%s%d", kMarkPrefix, n);
    if (!table->has(name.wc_str())) return name;
  }
}

void CBatMark::SetMarkBlockColor(const CString& blockName) {
  const AcDbObjectId blockId = CXYZBaseDraw().GetBlockId(blockName);
  Opened<AcDbBlockTableRecord> block;
  if (blockId.isNull() || !block.open(blockId, AcDb::kForWrite)) return;
  AcDbBlockTableRecordIterator* raw = nullptr;
  if (block->newIterator(raw) != Acad::eOk) return;
  const std::unique_ptr<AcDbBlockTableRecordIterator> it(raw);
  for (; !it->done(); it->step()) {
    AcDbObjectId id;
    Opened<AcDbEntity> entity;
    if (it->getEntityId(id) != Acad::eOk || !entity.open(id, AcDb::kForWrite)) continue;
    entity->setColorIndex(0);
  }
}

void CBatMark::ClearMarks() {
  CStringArray names;
  CXYZBaseDraw draw;
  draw.GetBlockNames(names, TRUE);
  for (int i = 0; i < names.GetSize(); ++i) {
    const CString& name = names[i];
    if (name.Find(kMarkPrefix) != 0) continue;
    const AcDbObjectId blockId = draw.GetBlockId(name);
    AcDbObjectIdArray references;
    {
      Opened<AcDbBlockTableRecord> block;
      if (blockId.isNull() || !block.open(blockId, AcDb::kForRead)) continue;
      block->getBlockReferenceIds(references);
    }
    int remaining = 0;
    for (int k = 0; k < references.length(); ++k) {
      Opened<AcDbEntity> reference;
      // A reference on a locked layer stays, and so does its block.
      if (m_values.m_nClearRef != 0 && reference.open(references[k], AcDb::kForWrite) && reference->erase() == Acad::eOk) {
        ++m_nDelRefCount;
      } else {
        ++remaining;
      }
    }
    if (remaining > 0) continue;
    acedCommandS(RTSTR, L"-PURGE", RTSTR, L"B", RTSTR, name.wc_str(), RTSTR, L"N", RTNONE);
    // Counted when the block is really gone.
    if (draw.GetBlockId(name).isNull()) ++m_nDelBlkCount;
  }
}

void CBatMark::RemoveInsertedBlocks() {
  for (Role& role : m_aRoles) {
    if (role.m_idBlock.isNull()) continue;
    Opened<AcDbBlockTableRecord> block;
    if (block.open(role.m_idBlock, AcDb::kForWrite)) block->erase();
    role.m_idBlock = AcDbObjectId();
    role.m_strBlock.Empty();
  }
}

BOOL CBatMark::Execute() {
  if (!LoadLayoutNames()) return FALSE;
  ReadFrameFitOptions();
  if (m_aLayoutNames.GetSize() == 0) return FALSE;

  // Every signature drawing is read before the drawing changes at all, so
  // that one that cannot be read leaves it as it was.
  const CString* files = m_values.m_strSignFile;
  std::unique_ptr<AcDbDatabase> sides[CMarkValues::kRoles];
  for (int k = 0; k < CMarkValues::kRoles; ++k) {
    if (files[k].IsEmpty()) continue;
    sides[k] = ReadMarkFile(files[k]);
    if (sides[k] == nullptr) {
      acutPrintf(L"签名文件无法读取：%s\n", files[k]);
      m_nMarkError = 1;
      return FALSE;
    }
  }

  if (m_values.m_nClearBlock != 0) ClearMarks();
  CXYZBaseDraw draw;
  if (m_values.m_nHasMarkLayer != 0 && !m_values.m_strMarkLayer.IsEmpty()) {
    AcDbObjectId layerId;
    if (!draw.CreateLayer(m_values.m_strMarkLayer, layerId, 7)) return FALSE;
  }
  for (int k = 0; k < CMarkValues::kRoles; ++k) {
    Role& role = m_aRoles[k];
    if (sides[k] == nullptr) continue;
    role.m_strBlock = GetNewMarkName();
    AcDbObjectId blockId;
    if (role.m_strBlock.IsEmpty() || !InsertMarkDrawing(sides[k].get(), role.m_strBlock, blockId)) {
      acutPrintf(L"签名文件无法插入：%s\n", files[k]);
      RemoveInsertedBlocks();
      m_nMarkError = 1;
      return FALSE;
    }
    role.m_idBlock = blockId;
    if (m_values.m_nEditBlockColor != 0) SetMarkBlockColor(role.m_strBlock);
  }

  SearchLayouts(true, [&](int) {
    for (int i = 0; i < GetFrameCount(); ++i) {
      const double scale = GetFrameScale(i);
      AcGePoint3d minPoint, maxPoint;
      GetFrameWindow(i, scale, minPoint, maxPoint);
      const AcGePoint3d base = BaseCorner(m_values.m_nPosType, minPoint, maxPoint);
      ++m_nFrameCount;
      for (int k = 0; k < CMarkValues::kRoles; ++k) {
        if (m_aRoles[k].m_idBlock.isNull()) continue;
        const AcGePoint3d p(base.x + scale * FrameNumber(m_values.m_strX[k]),
                            base.y + scale * FrameNumber(m_values.m_strY[k]), m_aMinPoints[i].z);
        PlaceMark(k, p, scale);
      }
    }
  });
  return TRUE;
}

void CBatMark::PlaceMark(int k, const AcGePoint3d& p, double scale) {
  auto* reference = new AcDbBlockReference(p, m_aRoles[k].m_idBlock);
  reference->setRotation(CKWTGeom::DegreeToRadian(FrameNumber(m_values.m_strA[k])));
  AcDbObjectId id;
  if (!CXYZBaseDraw().AppendEntity(reference, id, CXYZBaseDraw::kCurrentSpace)) {
    delete reference;
    return;
  }
  Opened<AcDbBlockReference> mark(reference);
  // Centred at p.
  reference->transformBy(AcGeMatrix3d::translation(p - Centre(Extents(reference))));
  const double width = Width(Extents(reference));
  const double height = FrameNumber(m_values.m_strTextHeigh);
  const double factor = height > 0 && width > 0 ? height * scale / width : scale;
  reference->transformBy(AcGeMatrix3d::scaling(factor, p));

  if (m_values.m_nHasMove != 0) {
    const AcDbExtents e = Extents(reference);
    const double a = std::fabs(FrameNumber(m_values.m_strMoveValue));
    const double dx = (2 * Random() - 1) * a * Width(e);
    const double dy = (2 * Random() - 1) * a * Height(e);
    reference->transformBy(AcGeMatrix3d::translation(AcGeVector3d(dx, dy, 0)));
  }
  if (m_values.m_nHasRoate != 0) {
    const double b = CKWTGeom::DegreeToRadian(std::fabs(FrameNumber(m_values.m_strRoateValue)));
    reference->transformBy(AcGeMatrix3d::rotation((2 * Random() - 1) * b, AcGeVector3d::kZAxis,
                                                  Centre(Extents(reference))));
  }
  if (m_values.m_nHasScale != 0) {
    const double c = std::fabs(FrameNumber(m_values.m_strScaleValue));
    reference->transformBy(
        AcGeMatrix3d::scaling((2 * Random() - 1) * c + 1, Centre(Extents(reference))));
  }
  if (m_values.m_nHasStretch != 0) {
    const double d = std::fabs(FrameNumber(m_values.m_strStretchValue));
    const AcGePoint3d centre = Centre(Extents(reference));
    AcGeScale3d factors = reference->scaleFactors();
    factors.sx *= (2 * Random() - 1) * d + 1;
    factors.sy *= (2 * Random() - 1) * d + 1;
    reference->setScaleFactors(factors);
    reference->transformBy(AcGeMatrix3d::translation(centre - Centre(Extents(reference))));
  }
  if (m_values.m_nHasMarkLayer != 0) reference->setLayer(m_values.m_strMarkLayer.wc_str());
  if (m_values.m_nHasMarkColor != 0 && m_values.m_nMarkColor >= 0 && m_values.m_nMarkColor <= 256)
    reference->setColorIndex(static_cast<Adesk::UInt16>(m_values.m_nMarkColor));
}
