/*
 * Decides whether a number or a text meets a condition given by code. Numbers go through
 * MatchNumber, which answers the comparisons with a reference itself and hands the other codes to
 * MatchRange, where an unknown code ends as no match. Texts are upper-cased as copies when case
 * does not count, then compared, searched or split at "*". No state is kept between calls.
 */
#include "formula/matching.h"

#include <cstdlib>

#include "formula/textutil.h"

namespace {

// The codes 1 to 6, 10 and 11 to 18 on any ordered type.
template <typename T>
BOOL MatchRange(T value, T low, T high, int code) {
  bool inside;
  switch (code) {
    case MO_INCLOSED: case MO_OUTCLOSED: inside = low <= value && value <= high; break;
    case MO_INLOWCLOSED: case MO_OUTLOWCLOSED: inside = low <= value && value < high; break;
    case MO_INHIGHCLOSED: case MO_OUTHIGHCLOSED: inside = low < value && value <= high; break;
    case MO_INOPEN: case MO_OUTOPEN: inside = low < value && value < high; break;
    // An unknown code has to leave here, as inside has no value for the rule below.
    default: return FALSE;
  }
  // Odd codes ask for inside, even ones for outside. Value 5 in 5 to 10 with code 12: inside is
  // true, 12 is even, so FALSE. With low above high nothing is inside and each even range code
  // matches.
  return (code % 2 == 1 ? inside : !inside) ? TRUE : FALSE;
}

template <typename T>
BOOL MatchNumber(T value, T reference, T low, T high, T magnitude, int code) {
  switch (code) {
    case MO_EQUAL: return value == reference;
    case MO_NOTEQUAL: return value != reference;
    case MO_GREATER: return value > reference;
    case MO_GREATEREQUAL: return value >= reference;
    case MO_LESS: return value < reference;
    case MO_LESSEQUAL: return value <= reference;
    // The reference keeps its sign, so a negative one never matches: -3 against -3 compares 3 with
    // -3.
    case MO_ABSEQUAL: return magnitude == reference;
    default: return MatchRange(value, low, high, code);
  }
}

bool StartsWith(const CString& text, const CString& prefix) {
  return text.length() >= prefix.length() && text.compare(0, prefix.length(), prefix) == 0;
}
bool EndsWith(const CString& text, const CString& suffix) {
  // The length test must come first: lengths are unsigned, and with a suffix longer than the text
  // the start position would wrap round to a huge number.
  return text.length() >= suffix.length() && text.compare(text.length() - suffix.length(), suffix.length(), suffix) == 0;
}

}  // namespace

BOOL CINMatchingDouble::IsMatch(double value, double reference, double low, double high, int code) {
  return MatchNumber(value, reference, low, high, value < 0 ? -value : value, code);
}

BOOL CINMatchingDouble::IsMatchRange(double value, double low, double high, int code) {
  return MatchRange(value, low, high, code);
}

BOOL CINMatchingInt::IsMatch(int value, int reference, int low, int high, int code) {
  // The magnitude of the smallest integer does not fit in 32 bits.
  const long long magnitude = std::llabs(static_cast<long long>(value));
  // Naming long long widens the int arguments; left to deduction, int and long long would conflict
  // for T.
  return MatchNumber<long long>(value, reference, low, high, magnitude, code);
}

BOOL CINMatchingInt::IsMatchRange(int value, int low, int high, int code) { return MatchRange(value, low, high, code); }

BOOL CINMatchingString::IsMatch(const CString& text, const CString& pattern, BOOL caseSensitive, int code) {
  CString t = text, p = pattern;
  if (!caseSensitive) {
    t.MakeUpper();
    p.MakeUpper();
  }
  const int order = qorformula::CompareOrdinal(t, p);
  switch (code) {
    case MO_EQUAL: return order == 0;
    case MO_NOTEQUAL: return order != 0;
    case MO_GREATER: return order > 0;
    case MO_GREATEREQUAL: return order >= 0;
    case MO_LESS: return order < 0;
    case MO_LESSEQUAL: return order <= 0;
    case MO_BEGINWITH: return StartsWith(t, p);
    case MO_NOTBEGINWITH: return !StartsWith(t, p);
    case MO_ENDWITH: return EndsWith(t, p);
    case MO_NOTENDWITH: return !EndsWith(t, p);
    case MO_WILDCARD: return IsMatchWildcard(t, p, TRUE);
    case MO_NOTWILDCARD: return !IsMatchWildcard(t, p, TRUE);
    case MO_CONTAIN: return t.find(p) != wxString::npos;
    case MO_NOTCONTAIN: return t.find(p) == wxString::npos;
    default: return FALSE;
  }
}

BOOL CINMatchingString::IsMatchWildcard(const CString& text, const CString& pattern, BOOL caseSensitive) {
  CString t = text, p = pattern;
  if (!caseSensitive) {
    t.MakeUpper();
    p.MakeUpper();
  }
  // Tested before the empty text, so that "" still matches "" and "*". A "**" is not folded yet at
  // this point and fails on an empty text.
  if (p.IsEmpty() || p == L"*") return TRUE;
  if (t.IsEmpty()) return FALSE;
  // "**" folds to "*" in one pass from the left.
  CString folded;
  for (int i = 0; i < p.GetLength(); ++i) {
    folded += p.GetAt(i);
    if (p.GetAt(i) == L'*' && i + 1 < p.GetLength() && p.GetAt(i + 1) == L'*') ++i;
  }
  CStringArray pieces;
  const int count = SplitByStar(folded, pieces);
  if (count == 1) return t == folded;
  const CString& first = pieces[0];
  const CString& last = pieces[count - 1];
  if (!first.IsEmpty() && !StartsWith(t, first)) return FALSE;
  if (!last.IsEmpty() && !EndsWith(t, last)) return FALSE;
  // Each piece is searched from the end of the one before, so pieces never overlap: "ABC" with
  // "AB*BC" finds "AB" at 0, then looks for "BC" from 2 and fails. An empty middle piece is found
  // at once, where pos stands.
  size_t pos = 0;
  for (int i = 0; i < count; ++i) {
    if ((i == 0 || i == count - 1) && pieces[i].IsEmpty()) continue;
    const size_t at = t.find(pieces[i], pos);
    if (at == wxString::npos) return FALSE;
    pos = at + pieces[i].length();
  }
  return TRUE;
}

// A pattern with n stars gives n + 1 pieces, empty ones included. The count covers this call
// alone, so it fits the array's indexes only when the array comes in empty.
int CINMatchingString::SplitByStar(const CString& pattern, CStringArray& pieces) {
  int count = 0;
  size_t start = 0;
  for (;;) {
    const size_t star = pattern.find(L'*', start);
    pieces.Add(CString(pattern.substr(start, star == wxString::npos ? wxString::npos : star - start)));
    ++count;
    if (star == wxString::npos) return count;
    start = star + 1;
  }
}
