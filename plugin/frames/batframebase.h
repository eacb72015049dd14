// BatFrameBase: the base of every command that works frame by frame. It
// holds the frame-search parameters the main program leaves in the
// command's profile, the drawing's layout list and, for the layout being
// worked on, the frames found there as parallel arrays of minimum corners,
// maximum corners and (block frames only) entity ids. It lists and filters
// the layouts, finds the frames with four finders (block references,
// external references, rectangular polylines, rectangles of single lines),
// drops duplicates and puts them in one of eight reading orders, and runs
// the skeleton every frame command follows:
//
//   LoadLayoutNames; for each layout the parameters select: ClearFrames,
//   SetCurrentLayout, the finder of FrameType, SortFrames, then the
//   command's own work on each frame.
#pragma once

#include <functional>

#include "afx/carray.h"
#include "afx/cstring.h"
#include "arx/db/db.h"
#include "module/dbopen.h"
#include "module/kwtcmdbase.h"
#include "profile/framesearchparams.h"

class AcDbPolyline;

// The layout filter's name test: whether a layout's name matches one of the
// names (separated by ",", empty pieces skipped), equal to it (equal set)
// or contained in it, letter case ignored with alpha 0. An empty list
// matches no layout.
bool LayoutNameMatches(const CString& layoutName, const CString& names, int equal, int alpha);

// The frame-search parameters are the shared record's members.
class BatFrameBase : public CKWTCmdBase, public CFrameSearchParams {
 public:
  BatFrameBase();
  ~BatFrameBase() override;

  // ---- layouts
  // Appends the keys of the layout dictionary and orders them by the
  // control option LayoutSort (0 dictionary order, 1 tab order, 2 names);
  // FALSE when the dictionary cannot be read.
  BOOL LoadLayoutNames();
  // Does the paper layout at index pass the name filter (LayoutName,
  // LayoutNameEuqal, LayoutNameAlpha, LayoutType).
  BOOL IsLayoutSelected(int index);
  // Is the entry at index the model layout (its block is model space).
  BOOL IsModelLayout(int index);
  // Is the layout at index searched under HasMode, HasPaper, PaperPart.
  BOOL IsLayoutSearched(int index);
  // Makes the layout of that entry current (by name), when there is a
  // layout manager.
  void SetCurrentLayout(int index);
  // The layout of that entry, opened in the mode; FALSE (nothing held)
  // when the dictionary, the entry or the layout cannot be opened.
  BOOL OpenLayout(int index, kvt::Opened<AcDbLayout>& layout, AcDb::OpenMode mode);
  // The block table record of the layout of that entry; null when the
  // layout cannot be opened.
  AcDbObjectId GetLayoutBlockId(int index);

  // ---- the skeleton
  // For every searched layout in list order: ClearFrames, SetCurrentLayout,
  // the finder of FrameType (another type passes the layout over) and,
  // when the finder could search the layout, SortFrames (with sort set)
  // and handle(index). Uses the list LoadLayoutNames made.
  void SearchLayouts(bool sort, const std::function<void(int index)>& handle);
  // LoadLayoutNames, then SearchLayouts with sorting; FALSE when the
  // layout list cannot be built.
  BOOL RunFrameSearch(const std::function<void(int index)>& handle);
  // Called from a handler: SearchLayouts goes to no further layout.
  void StopSearch() { m_bStopSearch = true; }
  // The run of the counting passes: FileFrameCount and FileLayoutCount of
  // the searched layouts (unsorted) into the command's profile; FALSE,
  // writing nothing, when the layout list cannot be built.
  BOOL CountFrames();

  // ---- finders (TRUE when the layout's block could be walked)
  void ClearFrames();
  BOOL FindBlockFrames(int index);
  BOOL FindXrefFrames(int index);
  BOOL FindPolylineFrames(int index);
  BOOL FindLineFrames(int index);
  // The finder of FrameType; FALSE for a type outside 0 to 3.
  BOOL FindFrames(int index);
  double GetWidthTolerance();
  double GetHeightTolerance();
  BOOL IsRectPolyline(const AcDbPolyline* polyline, AcDbExtents& extents);
  BOOL CheckFrameRect(const AcGePoint3dArray& points, AcDbExtents& extents);

  // ---- de-duplication and orders
  void SortFrames(int order);
  void RemoveDuplicateFrames();
  void SortFramesSimple(int order);
  void SortFramesSmart(int order);
  static BOOL IsFrameBefore(const AcGePoint3d& a, const AcGePoint3d& b, int order, double tolerance);
  static BOOL IsCellBefore(int rowA, int columnA, int rowB, int columnB, int order);

  // The frame window of frame i: for FrameType 2 and 3 widened by the
  // margins Left, Bottom, Right, Top times scale; block and reference
  // frames keep their extents.
  void GetFrameWindow(int i, double scale, AcGePoint3d& minPoint, AcGePoint3d& maxPoint);

  // The frame scale of the frame commands: with FrameSize 0 and the
  // control option FrameAutoFit each frame's height (FrameFitByHeight) or
  // width divided by the standard size, else 1. ReadFrameFitOptions reads
  // the options once for a run.
  void ReadFrameFitOptions();
  double GetFrameScale(int i) const;

  // The user's temporary folder, with a trailing separator when the flag
  // is set; FALSE when the system gives none.
  static BOOL GetTempFolder(CString& folder, BOOL withSeparator);

  int GetFrameCount() const { return m_aMinPoints.length(); }

  // ---- the layout list and the frames of the current layout
  CStringArray m_aLayoutNames;
  AcGePoint3dArray m_aMinPoints;
  AcGePoint3dArray m_aMaxPoints;
  AcDbObjectIdArray m_aEntityIds;

  // ---- control options of the frame search
  int m_nFrameCheck = 0;
  double m_dFrameCheckAbsolutely = 1.0;
  double m_dFrameCheckRelative = 1.0;
  int m_nFrameSame = 0;
  double m_dFrameSameAbsolutely = 1.0;
  double m_dFrameSameRelative = 0.01;

  // ---- frame scale (ReadFrameFitOptions)
  bool m_bFrameAutoFit = false;
  bool m_bFrameFitByHeight = false;
  double m_dStandardFitValue = 420.0;

  // ---- numbering counters of the frame-information commands
  int m_nClassPageCount = 0;
  int m_nClassPageIndex = 0;
  int m_nClassLayoutCount = 0;
  int m_nClassLayoutIndex = 1;

 protected:
  // Reads the frame-search parameters in their order from the command's
  // profile (FrameType left out when readFrameType is false) and upper-cases
  // Layer, Block and File.
  void ReadFrameSearchParams(bool readFrameType = true);

 private:
  // Walks the layout's entities (erased ones skipped), each open for read;
  // FALSE when the block cannot be walked.
  BOOL WalkLayout(int index, const std::function<void(AcDbEntity*)>& visit);
  BOOL PassesLayerAndColor(AcDbEntity* entity);
  BOOL PassesSize(const AcDbExtents& extents);
  void AddFrame(const AcDbExtents& extents, AcDbObjectId id, bool withId);
  double SmallestDiagonal() const;
  bool m_bStopSearch = false;
  void SwapFrames(int i, int j);
};

// The leading decimal number of a text (0 when it has none).
double FrameNumber(const CString& text);
