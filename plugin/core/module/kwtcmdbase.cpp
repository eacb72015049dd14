/*
 * Implements the base of the module's command objects. The constructor notes the working database
 * and, if the option is on, the active layout; the destructor puts the layout and a remembered
 * LAYERNOTIFY back. Coordinate conversions funnel into three point functions, which ConvertXyz and
 * ConvertAll spread over the other overloads, and the zoom functions build on them. ExplodeEntity
 * calls itself for nested pieces, with CExplodingBlocks keeping the blocks on the way down.
 * Program files are loaded by queueing a command line.
 */
#include "kwtcmdbase.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "arx/services/acdocman.h"
#include "arx/services/aced.h"
#include "autocadvar.h"
#include "dbopen.h"
#include "settings/commandcontrol.h"
#include "xyzbasedraw.h"

using kvt::Opened;

namespace {

AcDbLayoutManager* LayoutManager() { return acdbHostApplicationServices()->layoutManager(); }

// The numbers are the editor's own codes for acedTrans and cannot be renumbered.
enum CoordinateSystem : short { kWorld = 0, kUser = 1, kDisplay = 2 };

int Trans(AcGePoint3d& point, short from, short to) {
  resbuf fromRb{};
  resbuf toRb{};
  fromRb.restype = RTSHORT;
  fromRb.resval.rint = from;
  toRb.restype = RTSHORT;
  toRb.resval.rint = to;
  ads_point in = {point.x, point.y, point.z};
  ads_point out = {0, 0, 0};
  // acedTrans takes the two systems as result buffers holding a short code. The 0 says that the
  // input is a point, not a displacement.
  const int rc = acedTrans(in, &fromRb, &toRb, 0, out);
  // A failed conversion leaves the caller's point as it was.
  if (rc == RTNORM) point.set(out[0], out[1], out[2]);
  return rc;
}

int UcsToWcsPoint(AcGePoint3d& point) {
  ads_point in = {point.x, point.y, point.z};
  ads_point out = {0, 0, 0};
  // This call answers a boolean, which is mapped to the editor's status codes so that ConvertAll
  // can treat it like Trans. The false marks a point rather than a vector.
  if (!acdbUcs2Wcs(in, out, false)) return RTERROR;
  point.set(out[0], out[1], out[2]);
  return RTNORM;
}

int WcsToUcsPoint(AcGePoint3d& point) {
  ads_point in = {point.x, point.y, point.z};
  ads_point out = {0, 0, 0};
  if (!acdbWcs2Ucs(in, out, false)) return RTERROR;
  point.set(out[0], out[1], out[2]);
  return RTNORM;
}

// One conversion over x, y and z.
template <class Convert>
int ConvertXyz(double& x, double& y, double& z, Convert convert) {
  AcGePoint3d p(x, y, z);
  // The converters used here leave p alone on failure, so writing it back then changes nothing.
  const int rc = convert(p);
  x = p.x;
  y = p.y;
  z = p.z;
  return rc;
}

// One conversion over count points, from the last to the first; the first
// failure is answered, the rest still converted.
template <class Convert>
int ConvertAll(AcGePoint3d* points, int count, Convert convert) {
  int result = RTNORM;
  for (int i = count - 1; i >= 0; --i) {
    const int rc = convert(points[i]);
    // Only the first failure is kept, and since the loop runs backward that is the one with the
    // highest index.
    if (rc != RTNORM && result == RTNORM) result = rc;
  }
  return result;
}

// A piece of an explosion that never joined the drawing goes with its maker.
void DeletePieces(AcDbVoidPtrArray& pieces, int from, int to) {
  // Both bounds are included. For an empty array the caller passes to = -1, and the loop does not
  // run.
  for (int i = from; i <= to; ++i) delete static_cast<AcDbEntity*>(pieces[i]);
}

// These pieces belong to the database already, so they are erased through their ids and must not
// be deleted.
void EraseAppended(const AcDbObjectIdArray& appended) {
  for (const AcDbObjectId& id : appended) {
    Opened<AcDbEntity> piece;
    if (piece.open(id, AcDb::kForWrite)) piece->erase();
  }
}

// The blocks whose references are being exploded in depth, outermost
// first. A broken drawing may hold a block that references itself, directly
// or through others: a reference of a block met again on the way down is not
// exploded, so the explosion ends.
class CExplodingBlocks {
 public:
  // Enters the entity's block when it is a block reference; false when that
  // block is being exploded further up.
  explicit CExplodingBlocks(const AcDbEntity* entity) {
    // The cast gives null for anything but a block reference; such an entity neither enters the
    // path nor counts as recurring.
    const auto* reference = AcDbBlockReference::cast(entity);
    if (reference == nullptr) return;
    const AcDbObjectId block = reference->blockTableRecord();
    // If block A holds B and B holds A again, the path is A, B when the inner A is met, and
    // m_bRecurs is set without a second entry.
    if (std::find(Path().begin(), Path().end(), block) != Path().end()) {
      m_bRecurs = true;
      return;
    }
    Path().push_back(block);
    m_bEntered = true;
  }
  ~CExplodingBlocks() {
    // Only an object that pushed its block pops one. The objects nest with the calls, so the last
    // entry is its own.
    if (m_bEntered) Path().pop_back();
  }
  // A copy would pop the same entry a second time.
  CExplodingBlocks(const CExplodingBlocks&) = delete;
  CExplodingBlocks& operator=(const CExplodingBlocks&) = delete;
  bool Recurs() const { return m_bRecurs; }

 private:
  // One path serves all nested ExplodeEntity calls, which is how an inner call sees the blocks of
  // the outer ones.
  static std::vector<AcDbObjectId>& Path() {
    static std::vector<AcDbObjectId> path;
    return path;
  }
  bool m_bEntered = false;
  bool m_bRecurs = false;
};

// Escapes the characters that end or change a LISP string.
CString LispStringText(const CString& text) {
  CString escaped;
  for (int i = 0; i < text.GetLength(); ++i) {
    const wchar_t ch = text.GetAt(i);
    // A backslash goes before each quote and each backslash, so a"b becomes a\"b.
    if (ch == L'\\' || ch == L'"') escaped += L'\\';
    escaped += ch;
  }
  return escaped;
}

}  // namespace

// -1 means no LAYERNOTIFY to put back. The layout name stays empty when the option is off or the
// query fails, and the destructor then leaves the layout alone.
CKWTCmdBase::CKWTCmdBase() : m_pWorkDb(acdbHostApplicationServices()->workingDatabase()), m_nLayerNotify(-1) {
  if (CCommandControl().GetAutoResetLayout() != 0) {
    AcString name;
    if (LayoutManager()->getActiveLayoutName(name, true, m_pWorkDb) == Acad::eOk) m_strResetLayout = name;
  }
}

CKWTCmdBase::~CKWTCmdBase() {
  if (m_nLayerNotify != -1) CAutoCADVar::SetLayerNotify(m_nLayerNotify);
  if (CCommandControl().GetAutoResetLayout() != 0 && !m_strResetLayout.IsEmpty()) {
    // The database noted at the start is used, even if the working database has changed since.
    LayoutManager()->setCurrentLayout(m_strResetLayout.wc_str(), m_pWorkDb);
  }
}

// Call it once per object: a second call would read the 0 set by the first as the value to put
// back.
void CKWTCmdBase::SuppressLayerNotify(int saving) {
  m_nLayerNotify = CAutoCADVar::GetLayerNotify();
  const CCommandControl control;
  const int setting = saving ? control.GetLayerNotify2() : control.GetLayerNotify1();
  if (setting != 0) CAutoCADVar::SetLayerNotify(0);
  // The found value is remembered only for a saving command with setting 1. In the other cases the
  // member goes back to -1 and the destructor leaves LAYERNOTIFY as it then is.
  if (!(saving && setting == 1)) m_nLayerNotify = -1;
}

CString CKWTCmdBase::MakeLoadAppText(const CString& pathIn) {
  CString type = pathIn.Right(3);
  type.MakeUpper();
  CString path = pathIn;
  // A backslash is the escape character in a LISP string, so the path uses slashes: C:\tools\a.lsp
  // gives (load "C:/tools/a.lsp"). The type is compared in upper case, but the path keeps its own
  // case.
  path.Replace(L'\\', L'/');
  CString text;
  if (type == L"LSP" || type == L"VLX" || type == L"FAS") {
    // The blank after the bracket ends the input, as Enter would.
    text.Format(L"(load \"%s\") ", LispStringText(path));
  } else if (type == L"ARX" || type == L"DBX") {
    text.Format(L"(ARXLOAD \"%s\") ", LispStringText(path));
  }
  return text;
}

CString CKWTCmdBase::CurrentDrawingName() {
  AcApDocManager* manager = acDocManager;
  AcApDocument* doc = manager != nullptr ? manager->curDocument() : nullptr;
  return doc != nullptr && doc->fileName() != nullptr ? CString(doc->fileName()) : CString();
}

CString CKWTCmdBase::DrawingStem(const CString& fileName) {
  CString extension = fileName.Right(4);
  extension.MakeUpper();
  // The last four characters include the point, so Plan.dwg gives Plan, while a name with another
  // ending comes back whole.
  return extension == L".DWG" || extension == L".DXF" ? fileName.Left(fileName.GetLength() - 4) : fileName;
}

void CKWTCmdBase::LoadAppFile(const CString& path) {
  const CString text = MakeLoadAppText(path);
  if (!text.IsEmpty()) QueueCommandLine(text);
}

void CKWTCmdBase::QueueCommandLine(const CString& text) {
  AcApDocManager* manager = acDocManager;
  if (manager == nullptr || manager->curDocument() == nullptr) return;
  // The flags mean: do not activate the document, do not wrap up an inactive one, and echo the
  // text.
  manager->sendStringToExecute(manager->curDocument(), text.wc_str(), false, false, true);
}

CString CKWTCmdBase::GetEntityLayer(const AcDbEntity* entity, int upperCase) {
  if (entity == nullptr) return CString();
  CString layer = entity->layerName();
  if (upperCase) layer.MakeUpper();
  return layer;
}

CString CKWTCmdBase::GetAttDefTag(const AcDbAttributeDefinition* definition) { return GetAttDefTagText(definition); }

CString CKWTCmdBase::GetTextString(const AcDbText* text) {
  return text != nullptr ? CString(text->textStringConst()) : CString();
}

AcDbObjectId CKWTCmdBase::GetModelSpaceLayoutId() {
  // A static method has no m_pWorkDb, so this reads whichever database is the working one at the
  // time of the call.
  AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
  Opened<AcDbBlockTable> table;
  if (db == nullptr || db->getBlockTable(table.out(), AcDb::kForRead) != Acad::eOk) return AcDbObjectId::kNull;
  Opened<AcDbBlockTableRecord> model;
  if (table->getAt(ACDB_MODEL_SPACE, model.out(), AcDb::kForRead) != Acad::eOk) return AcDbObjectId::kNull;
  return model->getLayoutId();
}

BOOL CKWTCmdBase::ExplodeEntity(AcDbObjectId entityId, BOOL recurse, AcDbObjectIdArray* ids) {
  Opened<AcDbEntity> entity;
  // Opened for write from the start because a successful explosion ends with erasing it.
  if (!entity.open(entityId, AcDb::kForWrite)) return FALSE;
  const AcDbObjectId owner = entity->blockId();
  // This object must live until the method returns: the block has to stay on the path while the
  // pieces are exploded further down.
  const CExplodingBlocks path(entity.get());
  // The FALSE makes the outer call keep this reference as a piece that cannot be exploded further.
  if (path.Recurs()) return FALSE;
  AcDbVoidPtrArray pieces;
  if (entity->explode(pieces) != Acad::eOk || pieces.isEmpty()) {
    // A failed explosion may still have handed out some pieces, and nobody else owns them.
    DeletePieces(pieces, 0, pieces.length() - 1);
    return FALSE;
  }
  CXYZBaseDraw draw;
  AcDbObjectIdArray appended;
  // Going backward keeps the pieces not yet appended at 0 to i. If piece 2 of five fails, 2, 1 and
  // 0 are deleted, while 4 and 3 are already in the drawing and are erased by id.
  for (int i = pieces.length() - 1; i >= 0; --i) {
    auto* piece = static_cast<AcDbEntity*>(pieces[i]);
    AcDbObjectId id;
    if (!draw.AppendEntity(piece, id, CXYZBaseDraw::kGivenBlock, owner)) {
      DeletePieces(pieces, 0, i);
      EraseAppended(appended);
      return FALSE;
    }
    // The piece must be closed before the recursion or EraseAppended can open it for write.
    piece->close();
    appended.append(id);
  }
  // The original goes only now, when every piece is in the drawing.
  entity->erase();
  // The entity is released before the recursion starts, so it is not held through the deeper
  // calls.
  entity.reset();
  for (const AcDbObjectId& id : appended) {
    // A piece that was exploded further has had its own pieces added to ids by the inner call, so
    // only one that answered FALSE is added here. That FALSE does not change the result of this
    // level.
    const bool keep = !recurse || !ExplodeEntity(id, TRUE, ids);
    if (keep && ids != nullptr) ids->append(id);
  }
  return TRUE;
}

// ---------------------------------------------------------------- coordinates

int CKWTCmdBase::DcsToUcs(AcGePoint3d& point) { return Trans(point, kDisplay, kUser); }
int CKWTCmdBase::DcsToUcs(double& x, double& y, double& z) {
  // The lambda picks the single-point overload; the bare name DcsToUcs would be ambiguous as a
  // template argument.
  return ConvertXyz(x, y, z, [](AcGePoint3d& p) { return DcsToUcs(p); });
}
// The array form hands its storage to the pointer form, so the points change in place; an empty
// array answers RTNORM.
int CKWTCmdBase::DcsToUcs(AcGePoint3dArray& points) { return DcsToUcs(points.asArrayPtr(), points.length()); }
int CKWTCmdBase::DcsToUcs(AcGePoint3d* points, int count) {
  return ConvertAll(points, count, [](AcGePoint3d& p) { return DcsToUcs(p); });
}

int CKWTCmdBase::DcsToWcs(AcGePoint3d& point) { return Trans(point, kDisplay, kWorld); }
int CKWTCmdBase::DcsToWcs(double& x, double& y, double& z) {
  return ConvertXyz(x, y, z, [](AcGePoint3d& p) { return DcsToWcs(p); });
}
int CKWTCmdBase::DcsToWcs(AcGePoint3dArray& points) { return DcsToWcs(points.asArrayPtr(), points.length()); }
int CKWTCmdBase::DcsToWcs(AcGePoint3d* points, int count) {
  return ConvertAll(points, count, [](AcGePoint3d& p) { return DcsToWcs(p); });
}

int CKWTCmdBase::UcsToDcs(AcGePoint3d& point) { return Trans(point, kUser, kDisplay); }
int CKWTCmdBase::UcsToDcs(double& x, double& y, double& z) {
  return ConvertXyz(x, y, z, [](AcGePoint3d& p) { return UcsToDcs(p); });
}
int CKWTCmdBase::UcsToDcs(AcGePoint3dArray& points) { return UcsToDcs(points.asArrayPtr(), points.length()); }
int CKWTCmdBase::UcsToDcs(AcGePoint3d* points, int count) {
  return ConvertAll(points, count, [](AcGePoint3d& p) { return UcsToDcs(p); });
}

int CKWTCmdBase::UcsToWcs(AcGePoint3d& point) { return UcsToWcsPoint(point); }
int CKWTCmdBase::UcsToWcs(AcGePoint3dArray& points) { return UcsToWcs(points.asArrayPtr(), points.length()); }
// UcsToWcsPoint has no overloads, so its address can be passed without a lambda.
int CKWTCmdBase::UcsToWcs(AcGePoint3d* points, int count) { return ConvertAll(points, count, &UcsToWcsPoint); }

int CKWTCmdBase::WcsToDcs(AcGePoint3d& point) { return Trans(point, kWorld, kDisplay); }
int CKWTCmdBase::WcsToDcs(double& x, double& y, double& z) {
  return ConvertXyz(x, y, z, [](AcGePoint3d& p) { return WcsToDcs(p); });
}
int CKWTCmdBase::WcsToDcs(AcGePoint3dArray& points) { return WcsToDcs(points.asArrayPtr(), points.length()); }
int CKWTCmdBase::WcsToDcs(AcGePoint3d* points, int count) {
  return ConvertAll(points, count, [](AcGePoint3d& p) { return WcsToDcs(p); });
}

int CKWTCmdBase::WcsToUcs(AcGePoint3d& point) { return WcsToUcsPoint(point); }
int CKWTCmdBase::WcsToUcs(AcGePoint3dArray& points) { return WcsToUcs(points.asArrayPtr(), points.length()); }
int CKWTCmdBase::WcsToUcs(AcGePoint3d* points, int count) { return ConvertAll(points, count, &WcsToUcsPoint); }

// ---------------------------------------------------------------- zoom

void CKWTCmdBase::ZoomToCorners(AcGePoint2d p1, AcGePoint2d p2, AcGePoint2d p3, AcGePoint2d p4) {
  AcGePoint3d corners[4] = {{p1.x, p1.y, 0}, {p2.x, p2.y, 0}, {p3.x, p3.y, 0}, {p4.x, p4.y, 0}};
  // The view's box lies along the screen axes, so it is measured in display coordinates. In a
  // turned view any of the four corners may hold an extreme, hence all are compared.
  WcsToDcs(corners, 4);
  AcGePoint3d low = corners[0];
  AcGePoint3d high = corners[0];
  for (const AcGePoint3d& c : corners) {
    low.set(std::min(low.x, c.x), std::min(low.y, c.y), std::min(low.z, c.z));
    high.set(std::max(high.x, c.x), std::max(high.y, c.y), std::max(high.z, c.z));
  }
  // Points passed to a command are read in user coordinates, so the box is converted once more.
  DcsToUcs(low);
  DcsToUcs(high);
  const int echo = CAutoCADVar::GetCmdEcho();
  CAutoCADVar::SetCmdEcho(0);
  const ads_point a = {low.x, low.y, low.z};
  const ads_point b = {high.x, high.y, high.z};
  // The command runs to its end inside this call, so CMDECHO can be put back right after it.
  acedCommandS(RTSTR, L"Zoom", RT3DPOINT, a, RT3DPOINT, b, RTNONE);
  CAutoCADVar::SetIntVar(L"CMDECHO", echo);
}

void CKWTCmdBase::ZoomToCorners(const AcGePoint3dArray& corners) {
  // With fewer than four corners the view stays as it is.
  if (corners.length() < 4) return;
  ZoomToCorners(AcGePoint2d(corners[0].x, corners[0].y), AcGePoint2d(corners[1].x, corners[1].y),
                AcGePoint2d(corners[2].x, corners[2].y), AcGePoint2d(corners[3].x, corners[3].y));
}

void CKWTCmdBase::ZoomWindow(AcGePoint2d corner1, AcGePoint2d corner2, BOOL world) {
  AcGePoint3d a(corner1.x, corner1.y, 0);
  AcGePoint3d b(corner2.x, corner2.y, 0);
  // The rectangle's sides run along the user axes, so world corners are brought into user
  // coordinates before the other two corners are formed.
  if (world) {
    WcsToUcs(a);
    WcsToUcs(b);
  }
  // From (0, 0) and (4, 3) this makes (0, 0), (0, 3), (4, 3) and (4, 0). All four go to world
  // coordinates, as ZoomToCorners expects.
  AcGePoint3d rect[4] = {{a.x, a.y, 0}, {a.x, b.y, 0}, {b.x, b.y, 0}, {b.x, a.y, 0}};
  UcsToWcs(rect, 4);
  ZoomToCorners(AcGePoint2d(rect[0].x, rect[0].y), AcGePoint2d(rect[1].x, rect[1].y),
                AcGePoint2d(rect[2].x, rect[2].y), AcGePoint2d(rect[3].x, rect[3].y));
}
