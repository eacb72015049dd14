#include "kwtselect.h"

#include <memory>

#include "arx/services/aced.h"

namespace {

struct ResbufChain {
  void operator()(resbuf* rb) const { acutRelRb(rb); }
};

using Chain = std::unique_ptr<resbuf, ResbufChain>;

// Appends one (group code, text) item. Group code 0 is set directly rather
// than through acutBuildList, where 0 ends the list.
resbuf* AppendText(Chain& chain, resbuf* tail, short code, const wchar_t* text) {
  resbuf* rb = acutNewRb(code);
  acutNewStringRb(rb, text);
  if (tail == nullptr) {
    chain.reset(rb);
  } else {
    tail->rbnext = rb;
  }
  return rb;
}

// The selection filter of a kind; null for an unknown kind.
Chain KindFilter(int kind) {
  Chain chain;
  switch (kind) {
    case CKWTSelectEntity::kLine: AppendText(chain, nullptr, 0, L"LINE"); break;
    case CKWTSelectEntity::kLwPolyline: AppendText(chain, nullptr, 0, L"LWPOLYLINE"); break;
    case CKWTSelectEntity::kText: AppendText(chain, nullptr, 0, L"TEXT"); break;
    case CKWTSelectEntity::kMText: AppendText(chain, nullptr, 0, L"MTEXT"); break;
    case CKWTSelectEntity::kTextOrAttDef: {
      resbuf* tail = AppendText(chain, nullptr, -4, L"<OR");
      tail = AppendText(chain, tail, 0, L"TEXT");
      tail = AppendText(chain, tail, 0, L"ATTDEF");
      AppendText(chain, tail, -4, L"OR>");
      break;
    }
    default: break;
  }
  return chain;
}

}  // namespace

int SelectEntities(std::vector<AcDbObjectId>& ids, const ACHAR* mode, const void* pt1, const void* pt2,
                   const resbuf* filter) {
  ids.clear();
  ads_name ss = {0, 0};
  const int status = acedSSGet(mode, pt1, pt2, filter, ss);
  // The host makes a set only for RTNORM.
  if (status != RTNORM) return status;
  Adesk::Int32 length = 0;
  if (acedSSLength(ss, &length) == RTNORM) ids.reserve(static_cast<size_t>(length));
  for (Adesk::Int32 i = 0; i < length; ++i) {
    ads_name name = {0, 0};
    AcDbObjectId id;
    if (acedSSName(ss, i, name) == RTNORM && acdbGetObjectId(id, name) == Acad::eOk) ids.push_back(id);
  }
  acedSSFree(ss);
  return status;
}

std::vector<AcDbObjectId> SelectEntities(const ACHAR* mode, const resbuf* filter) {
  std::vector<AcDbObjectId> ids;
  SelectEntities(ids, mode, nullptr, nullptr, filter);
  return ids;
}

std::vector<AcDbObjectId> SelectEntities(const AcGePoint3d& corner1, const AcGePoint3d& corner2,
                                         const resbuf* filter) {
  const ads_point p1 = {corner1.x, corner1.y, corner1.z};
  const ads_point p2 = {corner2.x, corner2.y, corner2.z};
  std::vector<AcDbObjectId> ids;
  SelectEntities(ids, L"W", p1, p2, filter);
  return ids;
}

CKWTSelectEntity::~CKWTSelectEntity() = default;

BOOL CKWTSelectEntity::SelectFirstInWindow(AcDbObjectId& id, const AcGePoint3d& corner1, const AcGePoint3d& corner2,
                                           int kind) {
  const auto filter = KindFilter(kind);
  if (!filter) return FALSE;
  const std::vector<AcDbObjectId> ids = SelectEntities(corner1, corner2, filter.get());
  if (ids.empty()) return FALSE;
  id = ids.front();
  return TRUE;
}
