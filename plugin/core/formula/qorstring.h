// Letters, Chinese and Roman numerals, zero-padded numbers and number texts
// for sheet numbers, catalogue entries and formula results. Every index is
// 0-based: index 0 stands for the first item (value 1).
#pragma once

#include "afx/cstring.h"

class CQORString {
 public:
  CQORString() = default;
  CQORString(const CQORString&) = default;
  CQORString& operator=(const CQORString&) = default;
  virtual ~CQORString() = default;

  // a..z, aa..zz, aaa..zzz (style 0) or in capitals (style non-zero);
  // empty below 0 and beyond ZZZ (index 18277).
  static CString GetAlpha(int index, int style);
  // 一 … 一千零一 (style 0) or 壹 … 壹仟零壹 (financial); empty below 0 and
  // above index 1000.
  static CString GetChineseNumber(int index, int style);
  // ⅰ … (style 0) or Ⅰ … (style non-zero): tens as repeated Ⅹ, then the unit;
  // empty below 0 and above index 1000.
  static CString GetRomanNum(int index, int style);
  // index + 1 in decimal, padded on the left with "0" to width (never cut);
  // empty when the index exceeds 10000.
  static CString GetNumber(int index, int width);
  // The index-th item of a comma-separated list; empty when there is none.
  static CString GetDefineString(int index, const CString& list);

  // |n| decimals (at most 10); a negative n then drops trailing zeros and
  // the point.
  static CString GetDoubleString(double value, int n);
  // |maxDecimals| decimals, trailing zeros and point dropped, then padded
  // with "0" to at least minDecimals decimals.
  static CString GetFDoubleString(double value, int minDecimals, int maxDecimals);
  // The value rounded to n decimals through its text.
  static double FormatDoublePrev(double value, int n);
  static CString GetFIntString(int value);
  static int GetFIntValue(const CString& text, int absolute);
  static double GetFDoubleValue(const CString& text, int absolute);

  // The clipboard's Unicode text (CQORClipboardData).
  static BOOL GetClipText(CString& text);
  static BOOL SetClipText(const CString& text);
};

// The index texts of the text templates, with the rules of CQORString.
class CKWTGetIndexString {
 public:
  virtual ~CKWTGetIndexString() = default;

  CString GetAlpha(int index, int style) const { return CQORString::GetAlpha(index, style); }
  CString GetAlphaUpper(int index) const { return CQORString::GetAlpha(index, 1); }
  CString GetAlphaLower(int index) const { return CQORString::GetAlpha(index, 0); }
  CString GetChineseNumber(int index, int style) const { return CQORString::GetChineseNumber(index, style); }
  CString GetRomanNum(int index, int style) const { return CQORString::GetRomanNum(index, style); }
  CString GetNumber(int index, int width) const { return CQORString::GetNumber(index, width); }
  CString GetDefineString(int index, const CString& list) const { return CQORString::GetDefineString(index, list); }
};
