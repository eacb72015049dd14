// KVT_WBCZGL: manages the drawing's external references: selects them (all,
// by name or by file name) and cuts the folder off the stored path, makes
// it relative to the drawing, points it at another file, binds (as
// NAME$n$record or with the reference's own names), detaches, or leaves
// the definition and moves, scales, rotates or erases its references.
// Leaves "Count", "Total" and "ReferenceCount" in its profile.
#pragma once

#include "afx/cstring.h"
#include "arx/db/db.h"
#include "module/kwtcmdbase.h"
#include "refchange.h"

class CBatXrefManger : public CKWTCmdBase {
 public:
  CBatXrefManger();
  ~CBatXrefManger() override;
  BOOL Execute();

  // The path made relative to the drawing's folder; FALSE (path left) when
  // either is not absolute ("/…" or a drive "X:\…") or they lie on other
  // roots. "\" and "/" both separate folders, names compare without regard
  // to case; the result uses "/" and keeps the path's own case.
  static BOOL MakeRelativePath(CString& path, const CString& drawing);

 private:
  void ReadParams();
  BOOL IsSelected(const CString& name, const CString& path) const;
  BOOL TransformReferences(AcDbObjectId xref);
  // Runs -XREF with the option and the name; whether the definition is
  // then what the option makes of it.
  bool RunXrefCommand(const wchar_t* option, const CString& name, AcDbObjectId id);

  int m_nXrefType = 0, m_nXrefDo = 0;
  CString m_strXrefName, m_strXrefFile, m_strNewFile;
  int m_nRefNameOperator = 1, m_nRefFileOperator = 1;
  kvtedit::ReferenceChange m_change;
  int m_nCount = 0, m_nTotal = 0, m_nReferenceCount = 0;
};
