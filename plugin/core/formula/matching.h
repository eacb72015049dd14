// The filter conditions of the drawing-edit commands: a value compared with
// a reference (or a range) by a condition code.
//
// Numbers: 1 =, 2 ≠, 3 >, 4 ≥, 5 <, 6 ≤ (against the reference), 10 |v| =
// reference, 11 low ≤ v ≤ high, 13 low ≤ v < high, 15 low < v ≤ high,
// 17 low < v < high, and each even code 12 to 18 the negation of the odd
// one before it. Texts: 1 to 6 ordinal comparisons by UTF-16 units, 21/22
// (does not) begin with, 23/24 (does not) end with, 25/26 (does not) match
// the "*" wildcard pattern, 27/28 (does not) contain. Any other code does
// not match.
#pragma once

#include "afx/cstring.h"

enum MatchingOperator : int {
  MO_EQUAL = 1,
  MO_NOTEQUAL = 2,
  MO_GREATER = 3,
  MO_GREATEREQUAL = 4,
  MO_LESS = 5,
  MO_LESSEQUAL = 6,
  MO_ABSEQUAL = 10,
  MO_INCLOSED = 11,
  MO_OUTCLOSED = 12,
  MO_INLOWCLOSED = 13,
  MO_OUTLOWCLOSED = 14,
  MO_INHIGHCLOSED = 15,
  MO_OUTHIGHCLOSED = 16,
  MO_INOPEN = 17,
  MO_OUTOPEN = 18,
  MO_BEGINWITH = 21,
  MO_NOTBEGINWITH = 22,
  MO_ENDWITH = 23,
  MO_NOTENDWITH = 24,
  MO_WILDCARD = 25,
  MO_NOTWILDCARD = 26,
  MO_CONTAIN = 27,
  MO_NOTCONTAIN = 28,
};

class CINMatchingBase {
 public:
  virtual ~CINMatchingBase() = default;
};

class CINMatchingDouble : public CINMatchingBase {
 public:
  // Exact comparisons, no tolerance.
  static BOOL IsMatch(double value, double reference, double low, double high, int code);
  static BOOL IsMatchRange(double value, double low, double high, int code);
};

class CINMatchingInt : public CINMatchingBase {
 public:
  static BOOL IsMatch(int value, int reference, int low, int high, int code);
  static BOOL IsMatchRange(int value, int low, int high, int code);
};

class CINMatchingString : public CINMatchingBase {
 public:
  // caseSensitive FALSE: both texts are upper-cased first.
  static BOOL IsMatch(const CString& text, const CString& pattern, BOOL caseSensitive, int code);
  static BOOL IsMatchWildcard(const CString& text, const CString& pattern, BOOL caseSensitive);
  // Appends the pattern's pieces between "*" characters; answers their count.
  static int SplitByStar(const CString& pattern, CStringArray& pieces);
};
