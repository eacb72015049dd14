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

CKWTSelectEntity::~CKWTSelectEntity() = default;

BOOL CKWTSelectEntity::SelectFirstInWindow(AcDbObjectId& id, const AcGePoint3d& corner1, const AcGePoint3d& corner2,
                                           int kind) {
  const auto filter = KindFilter(kind);
  if (!filter) return FALSE;
  const ads_point p1 = {corner1.x, corner1.y, corner1.z};
  const ads_point p2 = {corner2.x, corner2.y, corner2.z};
  ads_name ss = {0, 0};
  if (acedSSGet(L"W", p1, p2, filter.get(), ss) != RTNORM) return FALSE;
  BOOL found = FALSE;
  Adesk::Int32 length = 0;
  ads_name first = {0, 0};
  if (acedSSLength(ss, &length) == RTNORM && length > 0 && acedSSName(ss, 0, first) == RTNORM) {
    AcDbObjectId firstId;
    if (acdbGetObjectId(firstId, first) == Acad::eOk) {
      id = firstId;
      found = TRUE;
    }
  }
  acedSSFree(ss);
  return found;
}
