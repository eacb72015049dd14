// One node of a formula evaluation: an operator, a function call or a value.
#pragma once

#include "afx/carray.h"
#include "afx/cstring.h"

// The value type of a node and of a result; 0: no value yet.
enum OperateValueType : int {
  OVT_NONE = 0,
  OVT_STRING = 1,
  OVT_INT = 2,
  OVT_DOUBLE = 3,
  OVT_BOOL = 4,
};

class CQOROperateVar {
 public:
  CQOROperateVar();
  CQOROperateVar(const CQOROperateVar& other);
  virtual ~CQOROperateVar();
  CQOROperateVar& operator=(const CQOROperateVar& other);

  void QORCopySet(const CQOROperateVar& other);
  void QORClear();
  void AddParamIndex(int index);
  void AddParamIndex(const CArray<int, int>& indexes);
  int GetParamSize() const { return m_arrParam.GetSize(); }
  // The n-th parameter index; throws std::invalid_argument outside the array.
  int operator[](int n) const;
  // An operator node: its operator text is not empty and does not begin
  // with a letter (a function node's does).
  BOOL IsOperate() const;

  // The value converted: a real number as GetDoubleString with -7, an
  // integer with "%d", a boolean as "1" or "0".
  CString GetSValue() const;
  // A text through the platform's text-to-double conversion (0 when none).
  double GetDValue() const;
  // A text through the platform's text-to-integer conversion; a real number
  // truncated toward zero (held to the 32-bit range).
  int GetIValue() const;
  // TRUE when the integer reading is not 0 (0.5 is FALSE).
  BOOL GetOValue() const;

  void SetStringValue(const CString& text);
  void SetIntValue(int value);
  void SetDoubleValue(double value);
  void SetBoolValue(BOOL value);

  // "SFV<n>" for operator and function nodes, empty for a constant, the
  // variable's name for a preset variable.
  CString m_strName;
  // The operator (one character) or the function name; empty for a value.
  CString m_strOperate;
  // Indexes into the analyser's node list: the operands or the arguments.
  CArray<int, int> m_arrParam;
  int m_nType;
  CString m_strValue;
  double m_dValue;
  int m_nValue;  // also the boolean
};
