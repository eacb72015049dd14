/*
 * Holds one typed value together with the operator and parameter indexes of its node. Each typed
 * setter changes the type tag and the one field that belongs to it; the getters choose by that tag
 * and convert, so what an earlier setter left in another field is not read. A node without a value
 * yet reads as empty text, 0 or FALSE.
 */
#include "formula/operatevar.h"

#include <cmath>
#include <stdexcept>

#include "afx/crt.h"
#include "formula/basestringanalyse.h"
#include "formula/textutil.h"

CQOROperateVar::CQOROperateVar() : m_nType(OVT_NONE), m_dValue(0), m_nValue(0) {}

CQOROperateVar::CQOROperateVar(const CQOROperateVar& other) : CQOROperateVar() { QORCopySet(other); }

CQOROperateVar::~CQOROperateVar() = default;

CQOROperateVar& CQOROperateVar::operator=(const CQOROperateVar& other) {
  if (this != &other) QORCopySet(other);
  return *this;
}

// Copy constructor and assignment both rely on this list, so a new field has to be added here and
// to QORClear, which resets the same ones.
void CQOROperateVar::QORCopySet(const CQOROperateVar& other) {
  m_strName = other.m_strName;
  m_strOperate = other.m_strOperate;
  m_arrParam.Copy(other.m_arrParam);
  m_nType = other.m_nType;
  m_strValue = other.m_strValue;
  m_dValue = other.m_dValue;
  m_nValue = other.m_nValue;
}

void CQOROperateVar::QORClear() {
  m_strName.Empty();
  m_strOperate.Empty();
  m_arrParam.RemoveAll();
  m_nType = OVT_NONE;
  m_strValue.Empty();
  m_dValue = 0;
  m_nValue = 0;
}

void CQOROperateVar::AddParamIndex(int index) { m_arrParam.Add(index); }

void CQOROperateVar::AddParamIndex(const CArray<int, int>& indexes) {
  for (int i : indexes) m_arrParam.Add(i);
}

int CQOROperateVar::operator[](int n) const {
  if (n < 0 || n >= m_arrParam.GetSize()) throw std::invalid_argument("CQOROperateVar: parameter index out of range");
  return m_arrParam[n];
}

BOOL CQOROperateVar::IsOperate() const {
  // The empty test guards GetAt(0). "+" gives TRUE, "sum" FALSE, and so does the empty operator of
  // a value.
  return !m_strOperate.IsEmpty() && !qorformula::IsLetter(m_strOperate.GetAt(0)) ? TRUE : FALSE;
}

CString CQOROperateVar::GetSValue() const {
  switch (m_nType) {
    case OVT_STRING:
      return m_strValue;
    case OVT_INT: {
      CString text;
      text.Format(L"%d", m_nValue);
      return text;
    }
    case OVT_BOOL:
      return m_nValue != 0 ? L"1" : L"0";
    case OVT_DOUBLE:
      return CQORBaseStringAnalyse::GetDoubleString(m_dValue, -7);
    default:
      return CString();
  }
}

double CQOROperateVar::GetDValue() const {
  switch (m_nType) {
    case OVT_STRING:
      return _wtof(m_strValue);
    case OVT_INT:
    case OVT_BOOL:
      return m_nValue;
    case OVT_DOUBLE:
      return m_dValue;
    default:
      return 0;
  }
}

int CQOROperateVar::GetIValue() const {
  switch (m_nType) {
    case OVT_STRING:
      return _wtoi(m_strValue);
    case OVT_INT:
    case OVT_BOOL:
      return m_nValue;
    case OVT_DOUBLE: {
      const double t = std::trunc(m_dValue);
      // The limits are tested before the cast, since casting a double outside the int range is
      // undefined. -2147483648 itself passes; the test is written negated because NaN fails every
      // such comparison.
      if (!(t > -2147483649.0)) return -2147483647 - 1;  // NaN too
      if (t > 2147483647.0) return 2147483647;
      return static_cast<int>(t);
    }
    default:
      return 0;
  }
}

BOOL CQOROperateVar::GetOValue() const {
  // -0.9 truncates to zero and gives FALSE. A text takes the integer reading below, so "0.7" is
  // FALSE too.
  if (m_nType == OVT_DOUBLE) return std::trunc(m_dValue) != 0 ? TRUE : FALSE;
  return GetIValue() != 0 ? TRUE : FALSE;
}

void CQOROperateVar::SetStringValue(const CString& text) {
  m_nType = OVT_STRING;
  m_strValue = text;
}

void CQOROperateVar::SetIntValue(int value) {
  m_nType = OVT_INT;
  m_nValue = value;
}

void CQOROperateVar::SetDoubleValue(double value) {
  m_nType = OVT_DOUBLE;
  m_dValue = value;
}

void CQOROperateVar::SetBoolValue(BOOL value) {
  m_nType = OVT_BOOL;
  // Any non-zero input is stored as 1, so the integer reading of a true value is 1, even after 5.
  m_nValue = value != 0 ? 1 : 0;
}
