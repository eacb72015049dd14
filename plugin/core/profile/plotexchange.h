// The exchange archives of the new batch plot, in the user's temporary
// folder, through which the plug-in's three steps and the main program's
// run hand each other a drawing's layouts and frame areas:
//
//   KVTPlot.tmp       plug-in → main: the drawing, the device verdict and
//                     its plot-file extension, the layouts and their areas
//   KVTPlot-Lyt.tmp   main → plug-in: one layout's areas
//   KVTPlot-Lyts.tmp  plug-in → main: the same areas in plot order
//
// MFC archives: 32-bit integers, doubles, strings in the Unicode form. An
// area is twelve doubles (its four corners x, y, z in world coordinates)
// and its text. Files are written through a temporary file and renamed, so
// a reader never sees half a file; readers take a file whole or not at all
// (a count the data cannot hold, an early end or bytes after the end make
// the file unreadable and leave the caller's data as it was).
#pragma once

#include "afx/carray.h"
#include "afx/cstring.h"
#include "profile/commandprofile.h"

inline constexpr const wchar_t* kPlotFramesFile = L"KVTPlot.tmp";
inline constexpr const wchar_t* kPlotLayoutFile = L"KVTPlot-Lyt.tmp";
inline constexpr const wchar_t* kPlotSortedFile = L"KVTPlot-Lyts.tmp";

// One frame area (or the all-zero area of a whole-layout page).
struct CPlotArea {
  CQORPoint3d m_ptCorner[4];
  CString m_strFirst;  // kept by the main program, never exchanged
  CString m_strText;   // the area text: the frame's name
};
using CPlotAreaArray = CArray<CPlotArea, CPlotArea&>;

// The areas of one layout.
struct CPlotLayout {
  CPlotAreaArray m_aAreas;
  CString m_strName;
};
using CPlotLayoutArray = CArray<CPlotLayout, CPlotLayout&>;

// The content of KVTPlot.tmp.
struct CPlotFramesData {
  CString m_strDrawing;      // the drawing open in the editor
  int m_nDeviceCheck = 0;    // -10, -2, -1, 0 or 1 (CheckPlotDevice)
  CString m_strExtension;    // the device's plot-file extension
  CPlotLayoutArray m_aLayouts;

  int CountAreas() const;
};

// The older plot's form of KVTPlot.tmp (plug-in → main): the layouts to
// plot, each with its number (the layout's tab order) and its pages, each
// page its plot window (lower-left and upper-right corners in display
// coordinates) and its plot file.
struct PageInfo {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  CString strFile;
};
struct LayoutInfo {
  int nLayout = 0;
  CArray<PageInfo, PageInfo&> aPages;
};
using LayoutInfoArray = CArray<LayoutInfo, LayoutInfo&>;
// The window of a layout plotted whole: placeholders nobody reads.
inline constexpr double kWholeLayoutWindow[4] = {0.1, 1.1, 2.2, 3.3};

// The full path of an exchange file in the temporary folder; empty while
// the temporary folder is refused.
CString GetPlotExchangePath(const wchar_t* fileName);

// Writers: FALSE (with the reason) when the file cannot be written; an
// earlier file of that name then stays as it was.
BOOL WritePlotFramesFile(const CString& path, const CPlotFramesData& data, CString* error = nullptr);
BOOL WritePlotLayoutFile(const CString& path, const CPlotLayout& layout, CString* error = nullptr);
BOOL WritePlotSortedFile(const CString& path, const CPlotAreaArray& areas, CString* error = nullptr);
BOOL WriteOldPlotFile(const CString& path, const LayoutInfoArray& layouts, CString* error = nullptr);

// Readers: FALSE (with the reason, the data untouched) when the file is
// missing or not whole.
BOOL ReadPlotFramesFile(const CString& path, CPlotFramesData& data, CString* error = nullptr);
BOOL ReadPlotLayoutFile(const CString& path, CPlotLayout& layout, CString* error = nullptr);
BOOL ReadPlotSortedFile(const CString& path, CPlotAreaArray& areas, CString* error = nullptr);
BOOL ReadOldPlotFile(const CString& path, LayoutInfoArray& layouts, CString* error = nullptr);

// The page description (PlotPageInfo) of a page the plug-in could not plot:
// "打印失败：" and the first reason it was told, so that the main program
// can show why beside the count of failed pages.
inline constexpr const wchar_t* kPlotPageFailedMark = L"打印失败：";
CString PlotPageFailedDescription(const CString& reason);
// Whether a page description is that of a failed page; its reason into
// *reason when given.
BOOL IsPlotPageFailedDescription(const CString& description, CString* reason = nullptr);
