// Small helpers of the plot commands: the editor's previous plot settings
// applied to the current layout, and the status-bar progress meter.
#pragma once

#include "afx/cstring.h"
#include "arx/db/db.h"
#include "module/dbopen.h"
#include "settings/regeditbase.h"

// Gives the current layout the plot settings the editor keeps as its
// previous plot settings in the current user profile ("Previous plot
// settings\Model" in model space, "\Layout" in a paper layout).
class CSetLastPlot {
 public:
  CSetLastPlot();
  virtual ~CSetLastPlot();
  CSetLastPlot(const CSetLastPlot&) = delete;
  CSetLastPlot& operator=(const CSetLastPlot&) = delete;

  // FALSE (nothing changed) when the current layout cannot be opened;
  // otherwise every value the key holds is applied, in the table's order,
  // and a value the key lacks is left out.
  BOOL Apply();

  // The layout named by CTAB, open for writing; FALSE when the entry is
  // missing or no layout.
  static BOOL OpenCurrentLayout(kvt::Opened<AcDbLayout>& layout);
  // The key of the previous plot settings under the current user's root.
  static CString GetProfileKey();
  // 1 for model space (also when the active layout cannot be read), 0 for
  // a paper layout.
  static int IsModelSpace();
  // A text value of the key; FALSE when it is missing.
  BOOL ReadString(const CString& name, CString& value) const;
  const CString& GetKeyPath() const { return m_strKeyPath; }

 private:
  BOOL ReadInt(const CString& name, int& value) const;
  BOOL ReadNumber(const CString& name, double& value) const;

  CString m_strKeyPath;
  CQORRegeditBase m_reg;
};

// The editor's status-bar progress meter.
class CStepStatus {
 public:
  virtual ~CStepStatus();
  static int Start(const CString& label, int minimum, int maximum);
  static int Step(int position);
  static void End();
};
