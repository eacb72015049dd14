// The progress values a running batch publishes for outside observers
// (nothing in the system reads them back), all REG_DWORD under
// HKEY_CURRENT_USER "<product key>\MultThread": FileIndex (the drawing being
// processed), DoStatic (the plot progress window's state), PageCount and
// PageIndex. Also generic readers and writers under the same key.
#pragma once

#include "afx/cstring.h"
#include "settings/regeditbase.h"

class CMultThreadRegedit : public CQORRegeditBase {
 public:
  ~CMultThreadRegedit() override;

  static CString GetKeyPath();

  // 0 when unreadable.
  static int GetFileIndex();
  static int GetDoStatic();
  static int GetPageCount();
  static int GetPageIndex();
  static BOOL SetFileIndex(int value);
  static BOOL SetDoStatic(int value);
  static BOOL SetPageCount(int value);
  static BOOL SetPageIndex(int value);

  // value is the stored value, or def when it cannot be read; the answer is
  // the read's.
  static BOOL ReadIValue(const CString& name, int& value, int def);
  static BOOL ReadDValue(const CString& name, double& value, double def);
  static BOOL ReadSValue(const CString& name, CString& value, const CString& def);
  static BOOL WriteIValue(const CString& name, int value);
  static BOOL WriteDValue(const CString& name, double value);
  static BOOL WriteSValue(const CString& name, const CString& value);
};
