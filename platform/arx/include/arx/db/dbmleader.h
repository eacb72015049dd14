// Multileaders and their styles. Both keep every group of their kind as
// read (the drawing format's context data nests leaders, leader lines and
// content in an order a writer must keep) and read what they are from
// those groups: what changes (a transformation, a vertex, the text's
// place) is changed in the groups themselves, so that nothing is lost.
#pragma once

#include "arx/db/dbdict.h"
#include "arx/db/dbents.h"

// MLEADERSTYLE: the defaults of the multileaders that name it; an object
// kept whole as its groups (a proxy object of that name) that reads them.
class AcDbMLeaderStyle : public AcDbProxyObject {
 public:
  QOR_DB_DECLARE_MEMBERS(AcDbMLeaderStyle);
  enum ContentType { kNoneContent = 0, kBlockContent = 1, kMTextContent = 2, kToleranceContent = 3 };
  enum LeaderType { kInVisibleLeader = 0, kStraightLeader = 1, kSplineLeader = 2 };
  AcDbMLeaderStyle();
  ~AcDbMLeaderStyle() override;
  AcString description() const;
  ContentType contentType() const;
  LeaderType leaderLineType() const;
  // The arrowhead's block; null for the closed filled arrow.
  AcDbObjectId arrowSymbolId() const;
  double arrowSize() const;
  AcDbObjectId textStyleId() const;
  double textHeight() const;
  bool enableLanding() const;
  double landingGap() const;
  bool enableDogleg() const;
  double doglegLength() const;
  AcDbObjectId blockId() const;
  double scale() const;

 private:
  AcDbMLeaderStyle(const AcDbMLeaderStyle& o);
  // The drawing a copy not (yet) in one was made from: its groups name
  // that drawing's objects by handle.
  AcDbDatabase* m_copiedFrom = nullptr;
  friend AcDbDatabase* qorReferencesOf(const AcDbMLeaderStyle*);
};

namespace qarx {
// The "Standard" multileader style of a new drawing of 2007 and later, as
// the CAD program makes it (straight leaders, a closed filled arrow 0.18,
// text content 0.18 high in the drawing's Standard text style, leader
// lines by block): a new object, not yet in the drawing, for its
// ACAD_MLEADERSTYLE dictionary.
AcDbMLeaderStyle* NewStandardMLeaderStyle(AcDbDatabase* db);

// What a leader line may hold of its own instead of its multileader's:
// the bits of its override flags (from 2010, group 93) that say so.
enum MLeaderLineOwn : int {
  kOwnLeaderType = 1, kOwnColor = 2, kOwnLinetype = 4, kOwnLineWeight = 8, kOwnArrowSize = 16, kOwnArrow = 32
};
}  // namespace qarx

// MULTILEADER: leaders (each with its leader lines and a landing) to a
// content of text or a block.
class AcDbMLeader : public AcDbEntity {
 public:
  QOR_DB_DECLARE_MEMBERS(AcDbMLeader);
  AcDbMLeader();
  ~AcDbMLeader() override;
  const ACHAR* dxfTypeName() const override { return L"MULTILEADER"; }
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

  AcDbObjectId mleaderStyle() const;
  AcDbMLeaderStyle::ContentType contentType() const;
  AcDbMLeaderStyle::LeaderType leaderLineType() const;
  double scale() const;
  // The text of a text content: a new MTEXT the caller deletes; null for
  // other contents.
  AcDbMText* mtext() const;
  Acad::ErrorStatus getTextLocation(AcGePoint3d& location) const;
  Acad::ErrorStatus setTextLocation(const AcGePoint3d& location);
  double textHeight() const;
  AcDbObjectId textStyleId() const;
  // The block of a block content (null for other contents) and where it
  // stands.
  AcDbObjectId blockContentId() const;
  Acad::ErrorStatus getBlockPosition(AcGePoint3d& position) const;
  // Leaders and their lines; leader lines by their index.
  int numLeaders() const;
  int numLeaderLines() const;
  Acad::ErrorStatus getLeaderLineIndexes(AcArray<int>& indexes) const;
  Acad::ErrorStatus numVertices(int leaderLineIndex, int& num) const;
  // Vertices from the arrowhead's end; the last is where the line meets
  // its landing.
  Acad::ErrorStatus getVertex(int leaderLineIndex, int index, AcGePoint3d& point) const;
  Acad::ErrorStatus setVertex(int leaderLineIndex, int index, const AcGePoint3d& point);
  Acad::ErrorStatus getFirstVertex(int leaderLineIndex, AcGePoint3d& point) const;
  Acad::ErrorStatus getLastVertex(int leaderLineIndex, AcGePoint3d& point) const;
  // The arrowhead's block (the entity's, else its style's); null for the
  // closed filled arrow.
  AcDbObjectId arrowSymbolId() const;
  double arrowSize() const;
  bool enableLanding() const;
  bool enableDogleg() const;
  double doglegLength() const;
  double landingGap() const;

 protected:
  Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;
  Acad::ErrorStatus subGetGeomExtents(AcDbExtents& extents) const override;
  // As the CAD program explodes it: the text or block, the leader lines as
  // lines and the arrowheads (a solid for the closed filled arrow, else a
  // reference of the arrow's block).
  Acad::ErrorStatus subExplode(AcDbVoidPtrArray& entitySet) const override;

 private:
  AcDbMLeader(const AcDbMLeader& o);
  // The drawing a copy not (yet) in one was made from: its groups name
  // that drawing's objects by handle.
  AcDbDatabase* m_copiedFrom = nullptr;
  friend AcDbDatabase* qorReferencesOf(const AcDbMLeader*);
};

namespace qarx {
// Whether explode (and so a plot) draws the multileader's own arrowhead on
// a line where the multileader lists arrowheads of its leader lines (groups
// 94 and 345, drawings of before 2010): what the list's entries are is not
// known, so it is kept and not drawn, and a plot says so.
bool DrawsOwnArrowheadInPlaceOfListed(const AcDbMLeader* mleader);
}  // namespace qarx
