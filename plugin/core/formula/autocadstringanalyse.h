// The formula analysers of the drawing-editor module.
//
// CQORAutoCADStringAnalyse adds four functions that read the editor:
// dwgfile() (the current drawing's file name), dwgival(name), dwgdval(name)
// and dwgsval(name) (a system variable as an integer, a real number or a
// text). CQORFrameStringAnalyse adds the page, layout and file counters of
// the frame commands and the text being replaced.
//
// The editor is reached through IQOREditorQuery, which the module installs
// at load (CQORAutoCADStringAnalyse::SetEditorQuery) and removes at unload;
// without one, dwgfile and dwgsval give an empty text and dwgival and
// dwgdval 0, as for a variable that cannot be read.
#pragma once

#include "formula/basestringanalyse.h"

class IQOREditorQuery {
 public:
  virtual ~IQOREditorQuery() = default;
  // The file name of the document manager's current document.
  virtual CString GetCurrentDrawingFile() = 0;
  // A system variable as CAutoCADVar reads it: 0, 0.0 or an empty text when
  // it cannot be read.
  virtual int GetIntVar(const CString& name) = 0;
  virtual double GetDoubleVar(const CString& name) = 0;
  virtual CString GetStringVar(const CString& name) = 0;
};

class CQORAutoCADStringAnalyse : public CQORBaseStringAnalyse {
 public:
  CQORAutoCADStringAnalyse() = default;
  ~CQORAutoCADStringAnalyse() override = default;

  // Installs the editor (null: none); answers the one installed before.
  static IQOREditorQuery* SetEditorQuery(IQOREditorQuery* query);

 protected:
  int GetExtendFunValue(CQOROperateVar& node) override;
};

class CQORFrameStringAnalyse : public CQORAutoCADStringAnalyse {
 public:
  CQORFrameStringAnalyse() = default;
  ~CQORFrameStringAnalyse() override = default;

  // Written by the frame commands before each evaluation.
  CString m_strOldString;          // oldstring()
  int m_nFileCount = 0;            // filecount()
  int m_nFileIndex = 0;            // fileindex()
  int m_nPageIndex = 0;            // pageindex()
  int m_nFilePageIndex = 0;        // filepageindex()
  int m_nFilePageCount = 0;        // filepagecount()
  int m_nFileLayoutCount = 0;      // filelayoutcount()
  int m_nFileLayoutIndex = 0;      // filelayoutindex()
  int m_nLayoutPageCount = 0;      // layoutpagecount()
  int m_nLayoutPageIndex = 0;      // layoutpageindex()
  int m_nReserved = 100;           // read by no function
  int m_nLayoutIndex = 2;          // layoutindex()

 protected:
  int GetExtendFunValue(CQOROperateVar& node) override;
};
