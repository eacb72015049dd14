// The drawing editor's system variables, read and set through acedGetVar and
// acedSetVar. A variable that cannot be read yields a neutral value (0, 0.0,
// an empty text or the origin) and a set that fails goes unnoticed: callers
// treat 0 as a valid value.
#pragma once

#include "afx/cstring.h"
#include "arx/ge/ge.h"

class CAutoCADVar {
 public:
  virtual ~CAutoCADVar();

  // Any variable by name. Integers are the editor's 16-bit values widened
  // with their sign.
  static int GetIntVar(const CString& name);
  static double GetDoubleVar(const CString& name);
  static CString GetStringVar(const CString& name);
  static AcGePoint3d GetPointVar(const CString& name);
  static void SetIntVar(const CString& name, int value);
  static void SetDoubleVar(const CString& name, double value);

  static int GetAttMode();
  static int GetAuPrec();
  static int GetCvport();
  static CString GetCLayer();
  // EXTMIN and EXTMAX, each read on its own.
  static void GetExtents(AcGePoint3d& minPoint, AcGePoint3d& maxPoint);
  static int GetLwDefault();
  static int GetDwgCheck();
  static int GetLayerNotify();
  static int GetOsMode();
  static int GetOrthoMode();
  static CString GetCProfile();
  static int GetCmdEcho();
  static CString GetAcadPrefix();
  static AcGePoint3d GetTarget();
  static int GetTileMode();
  static int GetLuPrec();
  // 1 when the paper space of a layout is active (TILEMODE 0 and CVPORT 1),
  // not a viewport's model space.
  static int IsPaperSpace();

  static void SetPdMode(int value);
  static void SetPdSize(double value);
  static void SetDwgCheck(int value);
  static void SetLayerNotify(int value);
  static void SetOsMode(int value);
  // Stores 1 for any non-zero flag, else 0.
  static void SetCmdEcho(int flag);

  static void SwapString(CString& a, CString& b);
  static void SwapPoint(AcGePoint3d& a, AcGePoint3d& b);
};

// While one lives, the editor shows no file dialogs: FILEDIA is 0 from its
// construction to its destruction, which restores the value it found.
class CAutoCADDlgUI : public CAutoCADVar {
 public:
  CAutoCADDlgUI();
  ~CAutoCADDlgUI() override;
  CAutoCADDlgUI(const CAutoCADDlgUI&) = delete;
  CAutoCADDlgUI& operator=(const CAutoCADDlgUI&) = delete;

 private:
  short m_nFileDia;
};
