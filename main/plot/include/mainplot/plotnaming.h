// The names of the new plot's output files: the naming context that the run
// keeps up to date drawing by drawing, layout by layout and page by page,
// the expansion of the file-name template with its placeholders, and the
// names of the merged PDF files.
//
// Placeholders of the template: {F} drawing title, {T} layout name, {fc}
// {fi} file count and index, {ri} page number in the run (from IndexStart),
// {tc} {ti} layouts of the drawing and layout index, {ic} {ii} pages of the
// drawing and page index in it, {yc} {yi} pages of the layout and page index
// in it; "{*}" and any other "*" stand for {ri}. "{P}" is left for the
// plug-in, which knows the drawing name of each frame.
#pragma once

#include <ctime>

#include "afx/cstring.h"
#include "profile/plotfilenames.h"

class CPlotNameInfo {
 public:
  CString m_strFolder;     // output folder, with its trailing "/"
  CString m_strTitle;      // drawing file name without its extension ({F})
  CString m_strExtension;  // the device's plot-file extension, from "."
  int m_nFileCount = 0;         // {fc}
  int m_nFileIndex = 0;         // {fi}, from 1
  int m_nRunPage = 0;           // page number in the run, from 1
  int m_nLayoutCount = 0;       // {tc}
  int m_nLayoutIndex = 0;       // {ti}, from 1
  CString m_strLayoutName;      // {T}
  int m_nDrawingPageCount = 0;  // {ic}
  int m_nDrawingPageIndex = 0;  // {ii}, from 1
  int m_nLayoutPageCount = 0;   // {yc}
  int m_nLayoutPageIndex = 0;   // {yi}, from 1
  int m_nStartValue = 1;        // the first {ri}: IndexStart

  // The extension as the device named it, with a "." put in front when it
  // has none.
  void SetExtension(const CString& extension);
};

// The output folder and the drawing title of a drawing path. With
// folderType 1 the folder is plotPath (a "/" appended when it ends with
// none); otherwise it is the drawing's own folder, up to and including its
// last separator ("/" or "\"), empty for a bare name. The title is the file
// name cut before its last ".".
void SplitDrawingPath(const CString& path, int folderType, const CString& plotPath, CString& folder, CString& title);

// The number with leading zeros up to indexLen + 1 digits; more digits are
// all kept.
CString FormatIndex(int number, int indexLen);

// Expands the template in one pass over it, so that a drawing or layout
// name is put in as it stands and never expanded again. Names put into the
// file name have their separators and control characters made "_"
// (PlotFileNameSafe), so that no drawing steers a file out of its folder.
// Unknown placeholders, "{P}" among them, stay.
CString ExpandPlotFileName(const CString& plotFile, const CPlotNameInfo& info, int indexLen);

// "%d-%d-%d-%d-%d" of the time (month, day, hour, minute, second) with
// ".pdf", in the folder: the name of the run's merged PDF.
CString RunPdfName(const CString& folder, const std::tm& time);
