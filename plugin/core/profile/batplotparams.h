// The parameter set of the older batch plot: the 40 values of the command
// profile "KVT_DYTXWJ", which the main program's sheet edits and writes and
// the plug-in's KVT_DYTXWJ reads. Both programs keep the set in this record
// with the same names, types and defaults.
//
// Reading: a value that is missing takes its default; one that is present
// is taken unchanged (a negative integer stays negative). Writing writes
// every value in the order the sheet's OK writes them: the frame-search
// set, then PageType, ToFile, IndexType, FileName, PageName, FileTitle,
// FilePath, Device, StyleTable, PageSize, MM, PicUnit, OX, OY, PCenter,
// Direct and PageIndex.
#pragma once

#include "afx/cstring.h"
#include "profile/commandprofile.h"
#include "profile/framesearchparams.h"

inline constexpr const wchar_t* kBatPlotProfile = L"KVT_DYTXWJ";

// PlotArea 4 plots one page per frame.
inline constexpr int kBatPlotAreaWindow = 4;
// PageType: where a layout's plot settings come from.
enum BatPlotPageType : int { kPageOwn = 0, kPagePrevious = 1, kPageFromFile = 2, kPageLocal = 3 };
// The page-setup name that stands for the model layout of the page-setup
// drawing.
inline constexpr const wchar_t* kDefaultPageSetup = L"缺省";

// The range page edits the frame-search set (its first 23 values).
struct CBatPlotParams : CFrameSearchParams {
  CBatPlotParams();

  // Page-setup page.
  int m_nPageType;
  CString m_strFileName;
  CString m_strPageName;
  CString m_strDevice;
  CString m_strStyleTable;
  CString m_strPageSize;
  CString m_strMM;
  CString m_strPicUnit;
  CString m_strOX;
  CString m_strOY;
  int m_nPCenter;
  int m_nDirect;
  // File page.
  int m_nToFile;
  int m_nIndexType;
  CString m_strFileTitle;
  CString m_strFilePath;
  // The running page number of the plot files.
  int m_nPageIndex;

  void Read(const CQORCommandProfile& profile);
  void Write(const CQORCommandProfile& profile) const;
  // The running page number alone (the plug-in counts it on, the main
  // program resets it).
  static int ReadPageIndex(const CQORCommandProfile& profile);
  static void WritePageIndex(const CQORCommandProfile& profile, int index);

  // MM or PicUnit read as 0: the pages are scaled to fit.
  bool ScalesToFit() const;

  // "QORPlot" in the user's home folder: the plot-file folder until one is
  // chosen.
  static CString DefaultPlotFolder();
};

// The device texts that mean no device: "无", "none" in any letter case
// (the editor's own "None" among them), and an empty text.
bool IsNoPlotDevice(const CString& device);
