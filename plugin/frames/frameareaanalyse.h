// The frame-area analysis of the new plot: finds, layout by layout, the
// rectangles that look like drawing frames, with three searches that each
// can be switched off - block and external-reference frames (a block whose
// linework holds a rectangle of frame proportions, and every reference to
// it), closed rectangular polylines, and rectangles of four separate
// pieces - and then drops repeated and nested areas per layout. The result
// is one CLayoutFrameArea per layout (framearea.h).
//
// Each search works in an analyser of its own and merges its result into
// the main analyser's. Working storage belongs to each search; nothing is
// shared between analyses.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "afx/carray.h"
#include "afx/cstring.h"
#include "arx/db/db.h"
#include "framearea.h"
#include "segmentpairing.h"

class CFrameAreaScan;
class CLineFrameAreaAnalyse;

// ---- layout queries (the plot side uses them too)
// The active layout (model space allowed); null when none.
AcDbObjectId GetCurrentLayoutId();
// The layout of the block "*Model_Space"; null when it cannot be read.
AcDbObjectId GetModelLayoutId();
// The layout of exactly that name; null when none.
AcDbObjectId GetLayoutIdByName(const CString& name);
// The layout's name; empty when the object is no readable layout.
CString GetLayoutNameById(AcDbObjectId id);
// 1 when the active layout's block holds an entity.
int CurrentLayoutHasEntity();
// The word for messages: 0 "当前布局", 1 "图纸布局", 3 "模型空间", else "所有布局".
CString GetSpaceDescription(int mode);

class CFrameAreaBase {
 public:
  CFrameAreaBase();

  void ClearLayouts();
  // Frames over all layout records.
  int GetAreaCount() const;
  // The record of that layout, appended (value 0, no frames) when missing.
  // The reference stays valid until the next record is appended.
  CLayoutFrameArea& GetLayoutRecord(AcDbObjectId layoutId);
  // The layout test of an entity by the layout mode: 0 the current layout,
  // 3 model space, 1 and 2 paper layouts (all, or the selected ones) and in
  // mode 2 model space too. An entity inside a block definition lies in no
  // layout and never passes.
  BOOL IsLayoutSelected(AcDbEntity* entity) const;
  // The entity test every search makes: the layout (when one is given),
  // visibility, a layer that is neither frozen nor off, and for kind 2 or
  // 3 the colour filter, for kind 1 or 3 the layer filter.
  BOOL AcceptEntity(AcDbEntity* entity, AcDbObjectId layoutId, int kind) const;
  // Merges the source's records into this result, frame by frame, leaving
  // out frames equal to one already held; answers the frames held then.
  int MergeLayouts(const CFrameAreaBase& source);
  // Drops repeated and then nested areas in every layout record and prints
  // the totals with the label.
  void RemoveRedundantAreas(const CString& label);
  // The layout of the block that owns the entity (null for a block
  // definition), and whether the entity's layer is frozen, off or
  // unreadable; both kept for the analysis, during which nothing changes.
  AcDbObjectId OwnerLayout(const AcDbEntity* entity) const;
  bool OnHiddenLayer(const AcDbEntity* entity) const;
  // The references of a block (not erased), kept likewise.
  const AcDbObjectIdArray& BlockReferences(AcDbObjectId block) const;
  // Takes over what another analyser of the same analysis has learnt.
  void ShareCaches(const CFrameAreaBase& other);
  // Takes the references of blocks that a scan of the drawing found.
  void KeepBlockReferences(const std::unordered_map<AcDbObjectId, AcDbObjectIdArray>& references);
  // A search's analyser takes the main analyser's layout mode and selected
  // layouts and, when the search uses them, its colour and layer filters.
  void TakeLayoutsAndFilters(const CFrameAreaBase& main, int useFilters);

  int m_nLayoutMode = 2;  // 0 current, 1 paper, 2 model and paper, 3 model, 9 none
  AcDbObjectIdArray m_aLayoutIds;  // selected paper layouts; empty: all
  AcArray<int> m_aColors;          // accepted colour indices; empty: any
  AcDbObjectIdArray m_aLayerIds;   // accepted layers; empty: any
  CLayoutFrameAreaArray m_aLayouts;
  int m_nEcho = 0;

 protected:
  void Echo(const CString& text) const;

 private:
  mutable std::unordered_map<AcDbObjectId, AcDbObjectId> m_ownerLayouts;
  mutable std::unordered_map<AcDbObjectId, bool> m_hiddenLayers;
  // The last answers of both: entities of one space and layer mostly come
  // one after another.
  mutable std::pair<AcDbObjectId, AcDbObjectId> m_lastOwnerLayout;
  mutable std::pair<AcDbObjectId, bool> m_lastLayerHidden;
  mutable std::unordered_map<AcDbObjectId, AcDbObjectIdArray> m_blockReferences;
};

class CFrameAreaAnalyse : public CFrameAreaBase {
 public:
  CFrameAreaAnalyse();

  void SetLayoutMode(int hasModel, int hasPaper);
  void SetLayoutIds(const AcDbObjectIdArray& ids);
  void SetBlockMode(int hasBlock, int hasXref);
  // Appends the layers' ids (null for a name the drawing lacks), last
  // name first.
  void SetLayerFilter(const CStringArray& names);
  // Appends one colour per choice; converted: 0 by layer (256), 1 by block
  // (0), n colour n - 1.
  void SetColorFilter(const AcArray<int>& choices, int convert);

  // Runs the searches in their fixed order and the clean-up; answers the
  // number of frame areas (0 after Esc). The searches share one scan of
  // the drawing (frameareascan.h); a search called on its own scans for
  // itself.
  int Analyse();

  // ---- block and external-reference frames
  int FindBlockFrameAreas();
  int CheckFrameBlock(AcDbBlockTableRecord* record, double& size);
  int CollectBlockSegments(AcDbBlockTableRecord* record, double& size);
  int FindBlockRectangles(std::vector<kvt::PairSegment>& segments, double& size);
  // ---- polyline frames
  int FindPolylineFrameAreas();
  // ---- frames of four pieces
  int FindLineFrameAreas();

  int m_nSkipInvisible = 1;
  int m_nNotZero = 1;
  int m_nNotHide = 1;
  double m_dMinF = 1.14, m_dMaxF = 5.7;
  double m_dMinH = 200.0, m_dMaxH = 20000.0;
  int m_nBlockSearch = 1;
  int m_nLineSearch = 1;
  int m_nPolySearch = 1;
  int m_nPolyFilter = 0;
  int m_nLineFilter = 0;
  int m_nBlockFilter = 0;
  int m_nSameColor = 0;
  int m_nBlockMode = 3;  // 1 blocks, 2 external references, 3 both
  int m_nNameFilter = 0;
  CString m_strBlockFilter = L"*";
  CString m_strFileFilter = L"*";
  AcDbObjectIdArray m_aRecognised;  // polylines the polyline search took

 private:
  // The pieces of a block into the buffer (at most 200); false when it
  // overflows. name: the block's, for messages.
  bool AddBlockPieces(AcDbObjectId blockId, const AcGeMatrix3d& transform, double limit,
                      std::vector<kvt::PairSegment>& segments, int depth, std::vector<AcDbObjectId>& path);
  bool AddBlockPiece(const AcGePoint3d& a, const AcGePoint3d& b, double limit, std::vector<kvt::PairSegment>& segments);
  bool SkipsEntity(const AcDbEntity* entity) const;
  // The line search's analyser with this analysis' settings.
  void SetUpLineSearch(CLineFrameAreaAnalyse& lines) const;
  // The scan of the drawing for the searches switched on (block,
  // polyline, line): the one of the running analysis, else a new one.
  std::shared_ptr<CFrameAreaScan> Scan(bool blocks, bool polylines, bool lines) const;
  std::shared_ptr<CFrameAreaScan> m_scan;
};

class CBlockFrameAreaAnalyse : public CFrameAreaBase {
 public:
  CBlockFrameAreaAnalyse();
  ~CBlockFrameAreaAnalyse();

  // Collects each candidate's points (a candidate whose linework cannot be
  // read is left out) and analyses the references; answers the frames.
  int CheckCompliance(const AcDbObjectIdArray& ids, const AcArray<double>* sizes);
  int CollectBlockPoints(AcDbObjectId blockId, AcGePoint3dArray& points);
  void AnalyseReferences();
  void AnalyseBlockReferences(int index);
  int GetReferenceExtents(int index, const AcGeMatrix3d& transform, AcDbExtents& extents);

  AcDbObjectIdArray m_aBlocks;
  std::vector<std::unique_ptr<AcGePoint3dArray>> m_aPoints;
  AcArray<double> m_aSizes;
  int m_nSkipInvisible = 1;
  int m_nNotZero = 1;
  int m_nNotHide = 1;
  int m_nSizeFilter = 0;
  double m_dMinH = 0.0, m_dMaxH = 0.0;
  int m_nBlockMode = 3;
  int m_nNameFilter = 0;
  CString m_strBlockFilter;
  CString m_strFileFilter;

 private:
  int m_nMeter = 0;
};

class CPolylineFrameAreaAnalyse : public CFrameAreaBase {
 public:
  CPolylineFrameAreaAnalyse();

  int AnalysePolylines(int selectAll, int kind);
  // The same for a selection made already.
  int AnalysePolylines(const std::vector<AcDbObjectId>& ids, int kind);
  int AnalysePolyline(AcDbObjectId id, AcDbObjectId layoutId, int kind);

  int m_nSizeCheck = 0;
  double m_dBaseSize = 0.0;
  AcDbObjectIdArray m_aRecognised;
  double m_dMinF = 1.14, m_dMaxF = 5.7;
  double m_dLowerFactor = 0.2, m_dUpperFactor = 5.0;
};

// The points of a polyline for the polyline search: the count, or -1 not a
// polyline, -2 fewer than 5 points, -3 a lightweight polyline with an arc,
// -4 refused by the entity test.
int GetPolylinePoints(const CFrameAreaBase& analyser, AcDbObjectId id, AcDbObjectId layoutId,
                      AcGePoint3dArray& points, int kind);

class CLineFrameAreaAnalyse : public CFrameAreaBase {
 public:
  CLineFrameAreaAnalyse();

  int AnalyseLayouts();
  // The same from a scan of the drawing that holds this search's
  // selection and, unless the echo is on, its pieces (taken from it).
  int AnalyseLayouts(CFrameAreaScan& scan);
  // The layouts searched, in the layout dictionary's order.
  std::vector<AcDbObjectId> SearchedLayouts() const;
  int CollectSegments(const std::vector<AcDbObjectId>& selection, AcDbObjectId layoutId,
                      std::vector<kvt::PairSegment>& segments);
  int PairSegments(AcDbObjectId layoutId, std::vector<kvt::PairSegment>& segments);

  AcDbObjectIdArray m_aExcluded;
  double m_dMinF = 1.14, m_dMaxF = 5.7;
  double m_dMinH = 200.0, m_dMaxH = 20000.0;
  int m_nSameColor = 0;
};

// The pieces of a line or polyline of the layout into the buffer: 0 when
// pieces were added; -1 no line or polyline, -4 refused by the entity test,
// -5 no piece within the length range, -3 a lightweight polyline with an arc.
int AddLayoutSegments(const CLineFrameAreaAnalyse& analyser, AcDbObjectId id, AcDbObjectId layoutId,
                      std::vector<kvt::PairSegment>& segments);

// The same for an entity open for read.
int AddEntitySegments(const CLineFrameAreaAnalyse& analyser, AcDbEntity* entity, AcDbObjectId layoutId,
                      std::vector<kvt::PairSegment>& segments);
