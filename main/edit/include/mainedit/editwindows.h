// The one seam through which the edit commands reach their windows. Each
// window edits a record derived from CEditWindowRecord, named by the
// window's template id: the GUI installs one editor that builds the window
// of that id over a copy of the record and hands the copy back whole on OK.
// Without an editor (a run without a display) every window answers IDOK
// with the record as it came, or IDCANCEL when the record's own OK check
// refuses it; tests install a script.
#pragma once

#include <functional>

#include "afx/cstring.h"

class CEditWindowRecord {
 public:
  explicit CEditWindowRecord(int templateId) : m_nTemplateId(templateId) {}
  virtual ~CEditWindowRecord() = default;
  int GetTemplateId() const { return m_nTemplateId; }
  // The checks of the window's OK: FALSE after the window's message when
  // the values cannot be taken (the window then stays open).
  virtual BOOL CheckOk() { return TRUE; }

 private:
  int m_nTemplateId;
};

using EditWindowEditor = std::function<int(CEditWindowRecord&)>;
// Installs the editor (empty: headless); answers the one installed before.
EditWindowEditor SetEditWindowEditor(EditWindowEditor editor);
// Shows the record's window modally: IDOK or another value.
int EditWindow(CEditWindowRecord& record);
