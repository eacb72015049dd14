// The records of the frame-area analysis: one frame area (four corners in
// world coordinates in order around a rectangle, the block reference that
// forms it, a name) and the frame areas of one layout. The new plot writes
// them to its exchange files, orders them and plots them page by page; the
// analysis (frameareaanalyse.h) fills them and cleans each layout's list.
#pragma once

#include <memory>

#include "afx/carray.h"
#include "afx/cstring.h"
#include "arx/db/db.h"

class CFrameArea {
 public:
  CFrameArea();

  // Corner i (0 to 3), by value; an index outside 0 to 3 answers the
  // origin (and sets nothing).
  AcGePoint3d GetCorner(int i) const;
  void SetCorner(int i, const AcGePoint3d& point);
  AcDbObjectId GetEntityId() const { return m_idEntity; }
  void SetEntityId(AcDbObjectId id) { m_idEntity = id; }
  const CString& GetName() const { return m_strName; }
  void SetName(const CString& name) { m_strName = name; }

  // flag 0: the distance corner 0 to 1; flag 1: the longer side.
  double GetWidth(int flag) const;
  // flag 0: the distance corner 0 to 3; flag 1: the shorter side.
  double GetHeight(int flag) const;
  // The distance corner 0 to 2.
  double GetDiagonal() const;
  // The longer side divided by the shorter one; -1.0 when the shorter side
  // is within 1e-5 of 0.
  double GetAspectRatio() const;
  // The corners of the box around the four corners: flag 0 the box in world
  // coordinates; flag 1 the box in the current user system, its corner
  // converted back to world coordinates.
  AcGePoint3d GetMinPoint(int flag) const;
  AcGePoint3d GetMaxPoint(int flag) const;

  // 1 when both areas have the same four corners, whatever corner they
  // start at and whichever way round they run (the host's point tolerance).
  int IsSameRectangle(const CFrameArea& other) const;
  // 1 when every corner of inner lies inside this area or on its outline.
  int ContainsFrame(const CFrameArea& inner) const;

  // The four corners from world to user coordinates and back, in place.
  void WcsToUcs();
  void UcsToWcs();

 private:
  AcGePoint3d m_ptCorner[4];
  AcDbObjectId m_idEntity;
  CString m_strName;
};

using CFrameAreaArray = CArray<CFrameArea, CFrameArea&>;

// The optional settings of one layout's frame areas: three texts, two
// pairs of texts and three integers. Nothing in the system creates one yet;
// a layout record copies it whole.
struct CLayoutFrameAreaSettings {
  CString m_strText[3];
  CString m_strPair[2][2];
  int m_nValue[3] = {0, 0, 0};
};

class CLayoutFrameArea {
 public:
  CLayoutFrameArea();
  explicit CLayoutFrameArea(AcDbObjectId layoutId);
  CLayoutFrameArea(const CLayoutFrameArea& other);
  CLayoutFrameArea& operator=(const CLayoutFrameArea& other);
  ~CLayoutFrameArea();

  AcDbObjectId GetLayoutId() const { return m_idLayout; }
  void SetLayoutId(AcDbObjectId id) { m_idLayout = id; }
  int GetValue() const { return m_nValue; }
  void SetValue(int value) { m_nValue = value; }
  const CLayoutFrameAreaSettings* GetSettings() const { return m_pSettings.get(); }
  // Takes a copy (nullptr removes the record).
  void SetSettings(const CLayoutFrameAreaSettings* settings);

  int GetFrameCount() const { return m_aFrames.GetSize(); }
  // Frame i; an index outside 0 to count - 1 throws CInvalidArgException.
  CFrameArea& GetFrameAt(int i);
  const CFrameArea& GetFrameAt(int i) const;
  // Appends a copy; answers its index.
  int AddFrame(const CFrameArea& area);
  void RemoveFrameAt(int i);
  void RemoveAllFrames() { m_aFrames.RemoveAll(); }
  CFrameAreaArray& Frames() { return m_aFrames; }
  const CFrameAreaArray& Frames() const { return m_aFrames; }

  // Every frame's corners between the current user system and world
  // coordinates, in place.
  void FramesUcsToWcs();
  void FramesWcsToUcs();

  // Of equal areas the one listed first stays.
  void RemoveDuplicateFrames();
  // An area that lies inside another area of the list goes.
  void RemoveNestedFrames();
  // Appends the frames of source that equal none already held.
  void MergeFrames(const CLayoutFrameArea& source);

 private:
  AcDbObjectId m_idLayout;
  int m_nValue = 0;
  CFrameAreaArray m_aFrames;
  std::unique_ptr<CLayoutFrameAreaSettings> m_pSettings;
};

using CLayoutFrameAreaArray = CArray<CLayoutFrameArea, CLayoutFrameArea&>;
