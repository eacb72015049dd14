// The property table of the standard reinforcing-bar diameters and the
// hook, bend, weight and link values computed from it or from formulas.
// Diameters in millimetres; area in square centimetres; weight in kg/m;
// hook increases, bend decreases, arc, straight and link lengths in
// centimetres. A grade is a grade index 0 to 3. -1 in the table means that
// the table holds no value for that case.
#pragma once

#include "afx/carray.h"
#include "afx/wintypes.h"

class CSteelStandAddDec {
 public:
  void InitParam(double hook90, double hook135, double hook180, double bend45, double bend90Large, double bend90);

  double m_dHook90 = 0;
  double m_dHook135 = 0;
  double m_dHook180 = 0;
  double m_dBend45 = 0;
  double m_dBend90Large = 0;
  double m_dBend90 = 0;
};

class CSteelProperty {
 public:
  void InitParam(double diameter, double outer, double inner, double area, double weight);

  double m_dDiameter = 0;
  double m_dOuter = 0;
  double m_dInner = 0;
  double m_dArea = 0;
  double m_dWeight = 0;
  CSteelStandAddDec m_grade[4];
};

class CQORSteelPropInfo {
 public:
  CQORSteelPropInfo();
  virtual ~CQORSteelPropInfo();

  BOOL IsStandRadio(int diameter) const;
  double GetOutRadio(int diameter) const;
  double GetIntRadio(int diameter) const;
  double GetDensity(int diameter);
  int GetSteelRadioList(CArray<int, int>& diameters, int grade);
  // arcLength and straightLength may be null.
  double GetIncrease(int grade, int diameter, double angle, double* arcLength = nullptr,
                     double* straightLength = nullptr) const;
  double GetDecrease(int grade, int diameter, double angle, int largeMandrel) const;
  double GetSteelLink(int grade, int diameter, int kind) const;

 protected:
  void InitParam();
  void InitSteelProperty(CArray<CSteelProperty>& table) const;
  const CSteelProperty* GetProperty(int diameter) const;
  double GetIncreaseByFormula(int grade, int diameter, double angle, double* arcLength, double* straightLength) const;
  double GetIncreaseByGrid(int grade, int diameter, double angle, double* arcLength, double* straightLength) const;
  double GetDecreaseByFormula(int grade, int diameter, double angle, int largeMandrel) const;
  double GetDecreaseByGrid(int grade, int diameter, double angle, int largeMandrel) const;

  CArray<CSteelProperty> m_table;
  int m_nIncreaseSnap;
  int m_nDecreaseSnap;
  int m_nIncreaseSnapMode;
  int m_nDecreaseSnapMode;
  double m_dStraightBelow135;
  double m_dStraightFrom135;
  int m_nRoundWeight;
  int m_nUseFormula;
  int m_nRoundCoefficient;
  double m_dBend90Mandrel[4];
  double m_dBendMandrel[4];
  double m_dHookMandrel[4];
  double m_dHookStraight[3];  // at 90°, 135°, 180°
  int m_nLinkBasis;
  double m_dLinkFactor[2];  // kind 0, other kinds
  double m_dLinkFactorKind2[4];

 private:
  const CSteelProperty* FindExact(int diameter) const;
  double SnapAngle(double theta, const double* standard, int count, int snapOn, int mode, bool* keep) const;
};
