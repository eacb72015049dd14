// The parameter set of the new batch plot: every value of the command
// profile "KVT_PLDYEX", which the main program's sheet edits and writes and
// the plug-in's three plot steps read. Both programs hold the set in this
// record and read and write it with the same names, types and storage
// order; the defaults are the same except two that the plug-in has of its
// own (TrueSize empty, PlotFile "{F}{ri}"), and the plug-in leaves out the
// two values only the main program keeps (HasPdfMark2, TimeSep).
//
// Reading: a value that is missing takes its default; one that is present
// is taken unchanged (a negative integer stays negative); ExtendArea and
// OffsetRelative become 0 or 1. A list reads its count and that many
// entries (a missing text entry is empty, a missing colour 0); the rules
// read MatchCount records, each missing field taking its reading default.
// Writing writes every value in the same order and never deletes the
// entries or rules beyond a smaller count.
#pragma once

#include "afx/carray.h"
#include "afx/cstring.h"
#include "profile/commandprofile.h"
#include "profile/pagesizerule.h"

inline constexpr const wchar_t* kNewPlotProfile = L"KVT_PLDYEX";

// PlotArea values.
enum NewPlotArea : int { kAreaLimits = 0, kAreaLayout = 1, kAreaExtents = 2, kAreaDisplay = 3, kAreaWindow = 4 };

struct CNewPlotParams {
  CNewPlotParams();

  // Layouts, plot area and frame order.
  int m_nHasMode;
  int m_nHasPaper;
  int m_nPaperPart;
  int m_nPlotArea;
  int m_nLayoutType;
  CString m_strLayoutName;
  int m_nLayoutNameEuqal;
  int m_nLayoutNameAlpha;
  int m_nFrameSortType;
  // Frame kinds and the frame-area analysis.
  int m_nHasBlock;
  int m_nHasXref;
  int m_nHasPoly;
  int m_nHasLine;
  int m_nFrameLC;
  int m_nFrameProp;
  double m_dMinH;
  double m_dMaxH;
  double m_dMinF;
  double m_dMaxF;
  CString m_strBlock;
  CString m_strFile;
  int m_nNotHide;
  int m_nNotZero;
  int m_nSameColor;
  int m_nExtendArea;
  int m_nOffsetRelative;
  double m_dLOffset;
  double m_dROffset;
  double m_dTOffset;
  double m_dBOffset;
  // Colour and layer lists.
  int m_nHasColor;
  int m_nHasLayer;
  CStringArray m_aAllLayers;  // AllLayer%d
  CStringArray m_aLayers;     // Layer%d
  CArray<int, int> m_aColors;  // Color%d: 0 ByLayer, 1 ByBlock, n + 1 colour n
  // Device and page setup.
  CString m_strDevice;
  CString m_strTable;
  CString m_strSize;
  CString m_strTrueSize;
  int m_nDirect;
  CString m_strPlotMm;
  CString m_strPlotPu;
  double m_dLitterSize;
  int m_nCenter;
  double m_dOffsetX;
  double m_dOffsetY;
  int m_nMirro;
  int m_nScale;
  int m_nMult;
  int m_nMatchType;
  CPageSizeRuleArray m_aRules;
  // Output to files and naming.
  int m_nToFile;
  int m_nSameType;
  int m_nFolderType;
  CString m_strPlotPath;
  CString m_strPlotFile;
  int m_nIndexStart;
  int m_nIndexLen;
  int m_nNameType;
  CString m_strAtrName;
  int m_nOrginType;
  double m_dNameSX;
  double m_dNameSY;
  double m_dNameEX;
  double m_dNameEY;
  // PDF output.
  int m_nMergePdf;
  int m_nHasPdfMark1;
  int m_nHasPdfMark2;
  // Only kept.
  int m_nIndexClass;
  int m_nTimeSep;

  // The whole set from the profile and back (the profile's own section).
  void Read(const CQORCommandProfile& profile);
  void Write(const CQORCommandProfile& profile) const;
};
