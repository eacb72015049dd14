#include "formula/stringreplace.h"

#include <climits>
#include <vector>

#include "afx/crt.h"
#include "afx/folders.h"
#include "afx/textfile.h"
#include "formula/getvalfromstring.h"
#include "formula/messagebox.h"
#include "formula/qorstring.h"
#include "formula/textutil.h"

namespace {

struct Option {
  CString key;
  CString value;
};

// The options before the item's ";": trimmed, empty ones dropped; FALSE
// when one has no "=".
bool SplitOptions(const CString& list, std::vector<Option>& options) {
  size_t start = 0;
  for (;;) {
    const size_t comma = list.find(L',', start);
    const CString option = qorformula::TrimWhite(CString(list.substr(start, comma == wxString::npos ? wxString::npos : comma - start)));
    if (!option.IsEmpty()) {
      const size_t equals = option.find(L'=');
      if (equals == wxString::npos) return false;
      options.push_back({CString(option.substr(0, equals)), CString(option.substr(equals + 1))});
    }
    if (comma == wxString::npos) return true;
    start = comma + 1;
  }
}

// Upper case outside quoted texts: the keys and options are case-blind,
// while "S" and "E" search for a quoted text exactly as written.
CString UpperOutsideQuotes(const CString& text) {
  CString result = text;
  bool quoted = false;
  for (int i = 0; i < result.GetLength(); ++i) {
    const wchar_t c = result.GetAt(i);
    if (c == L'"')
      quoted = !quoted;
    else if (!quoted)
      result.SetAt(i, afx::ToUpperChar(c));
  }
  return result;
}

bool IsQuoted(const CString& value) {
  return value.GetLength() >= 2 && value.GetAt(0) == L'"' && value.GetAt(value.GetLength() - 1) == L'"';
}

// Word boundaries for NL, NR, UL and UR: the start of the text after the
// first k words (a space ends a word, white space after it is skipped), and
// the end of the text before the last k words. npos when there are fewer
// spaces than k.
size_t AfterFirstWords(const CString& text, int k) {
  size_t pos = 0;
  for (int i = 0; i < k; ++i) {
    const size_t space = text.find(L' ', pos);
    if (space == wxString::npos) return wxString::npos;
    pos = space + 1;
    while (pos < text.length() && qorformula::IsWhite(text[pos])) ++pos;
  }
  return pos;
}

size_t BeforeLastWords(const CString& text, int k) {
  size_t end = text.length();
  for (int i = 0; i < k; ++i) {
    if (end == 0) return wxString::npos;
    const size_t space = text.rfind(L' ', end - 1);
    if (space == wxString::npos) return wxString::npos;
    end = space;
    while (end > 0 && qorformula::IsWhite(text[end - 1])) --end;
  }
  return end;
}

// The end of the first k words and the start of the last k words.
size_t EndOfFirstWords(const CString& text, int k) {
  size_t pos = 0, end = 0;
  for (int i = 0; i < k; ++i) {
    const size_t space = text.find(L' ', pos);
    if (space == wxString::npos) return wxString::npos;
    end = space;
    pos = space + 1;
  }
  return end;
}

size_t StartOfLastWords(const CString& text, int k) {
  size_t start = text.length();
  for (int i = 0; i < k; ++i) {
    if (start == 0) return wxString::npos;
    const size_t space = text.rfind(L' ', start - 1);
    if (space == wxString::npos) return wxString::npos;
    start = space;
  }
  size_t pos = start + 1;
  while (pos < text.length() && qorformula::IsWhite(text[pos])) ++pos;
  return pos;
}

void ShowSyntaxMessage(const CString& text) { qorformula::ShowMessage(nullptr, text, L"语法错误"); }

}  // namespace

BOOL CStringReplace::DoReplace() {
  if (m_strTemplate == kUserStringMarker) return GetUserString();

  int depth = 0;
  for (int i = 0; i < m_strTemplate.GetLength(); ++i) {
    const wchar_t c = m_strTemplate.GetAt(i);
    depth += c == L'{' ? 1 : c == L'}' ? -1 : 0;
    if (depth < 0) return FALSE;
  }

  CString output;
  size_t pos = 0;
  const CString& t = m_strTemplate;
  for (;;) {
    const size_t open = t.find(L'{', pos);
    if (open == wxString::npos || open + 1 == t.length()) {
      output += t.substr(pos);
      break;
    }
    if (t[open + 1] == L'{') {
      output += t.substr(pos, open + 1 - pos);
      pos = open + 2;
      continue;
    }
    const size_t close = t.find(L'}', open + 1);
    if (close == wxString::npos) {
      ShowSyntaxMessage(L"'{'找不到匹配的'}'，请检查后重试！");
      return FALSE;
    }
    const CString content(t.substr(open + 1, close - open - 1));
    CString value;
    if (!ExpandItem(content, value)) {
      ShowSyntaxMessage(L"以下语句中存在语法错误，请检查后重试！\n{" + content + L"}");
      return FALSE;
    }
    output += t.substr(pos, open - pos);
    output += value;
    pos = close + 1;
  }
  m_strOutput = output;
  return TRUE;
}

BOOL CStringReplace::ExpandItem(const CString& content, CString& value) const {
  const CString upper = UpperOutsideQuotes(content);
  const size_t semicolon = upper.rfind(L';');
  const CString options = semicolon == wxString::npos ? CString() : CString(upper.substr(0, semicolon));
  const CString body = qorformula::TrimWhite(semicolon == wxString::npos ? upper : CString(upper.substr(semicolon + 1)));
  if (body == L"F" || body == L"P" || body == L"S") return ExpandTextItem(body, options, value);
  return ExpandNumberItem(body, options, value);
}

BOOL CStringReplace::ExpandTextItem(const CString& key, const CString& optionList, CString& value) const {
  CString text = key == L"F" ? m_strF : key == L"P" ? m_strP : m_strS;
  std::vector<Option> options;
  if (!SplitOptions(optionList, options)) return FALSE;
  const long long length = text.GetLength();
  long long startCut = 0, endCut = 0;
  int caseSetting = 0;
  for (const Option& o : options) {
    const int k = _wtoi(o.value);
    if (o.key == L"S") {
      if (IsQuoted(o.value)) {
        const CString sought(o.value.substr(1, o.value.length() - 2));
        const size_t at = text.find(sought);
        startCut = at == wxString::npos ? 0 : static_cast<long long>(at + sought.length());
      } else {
        startCut = k;
      }
    } else if (o.key == L"E") {
      if (IsQuoted(o.value)) {
        const CString sought(o.value.substr(1, o.value.length() - 2));
        const size_t at = text.rfind(sought);
        endCut = at == wxString::npos ? 0 : length - static_cast<long long>(at);
      } else {
        endCut = k;
      }
    } else if (o.key == L"T") {
      caseSetting = k;
    } else if (o.key == L"L") {
      endCut = length - k;
    } else if (o.key == L"R") {
      startCut = length - k;
    } else if (o.key == L"M") {
      const size_t point = o.value.find(L'.');
      const long long from = _wtoi(o.value);
      startCut = from - 1;
      endCut = point == wxString::npos ? 0 : length - (from - 1) - _wtoi(CString(o.value.substr(point + 1)));
    } else if (o.key == L"NL" || o.key == L"UR") {
      const size_t at = o.key == L"NL" ? AfterFirstWords(text, k) : StartOfLastWords(text, k);
      if (at != wxString::npos) startCut = static_cast<long long>(at);
    } else if (o.key == L"NR" || o.key == L"UL") {
      const size_t at = o.key == L"NR" ? BeforeLastWords(text, k) : EndOfFirstWords(text, k);
      if (at != wxString::npos) endCut = length - static_cast<long long>(at);
    } else {
      return FALSE;
    }
  }
  if (startCut < 1) startCut = 0;
  if (endCut < 1) endCut = 0;
  if (startCut > length) startCut = length;
  if (endCut > length) endCut = length;
  if (caseSetting == 1) text.MakeUpper();
  if (caseSetting == 2) text.MakeLower();
  text = text.Mid(static_cast<int>(startCut));
  value = endCut >= text.GetLength() ? CString() : text.Left(text.GetLength() - static_cast<int>(endCut));
  return TRUE;
}

BOOL CStringReplace::ExpandNumberItem(const CString& body, const CString& optionList, CString& value) const {
  std::vector<Option> options;
  if (!SplitOptions(optionList, options)) return FALSE;
  int valueKind = 0, style = m_nDefaultIndexStyle, param = m_nDefaultStyleParam;
  for (const Option& o : options) {
    const int k = _wtoi(o.value);
    if (o.key == L"V") {
      valueKind = k == 1 || k == 2 ? k : 0;
    } else if (o.key == L"D") {
      style = k >= 1 && k <= 7 ? k : m_nDefaultIndexStyle;
    } else if (o.key == L"L") {
      param = k >= 0 && k <= 7 ? k : m_nDefaultStyleParam;
    } else if (o.key != L"A") {
      return FALSE;  // "A" (0 or 1) is accepted and has no effect
    }
  }

  CArray<CQORMathVar> variables;
  const std::pair<const wchar_t*, int> counters[] = {
      {L"FC", m_nFC}, {L"FI", m_nFI}, {L"RC", m_nRC}, {L"RI", m_nRI}, {L"IC", m_nIC}, {L"II", m_nII},
      {L"LC", m_nLC}, {L"LI", m_nLI}, {L"NC", m_nNC}, {L"NI", m_nNI}, {L"AC", m_nAC}, {L"AI", m_nAI}};
  for (const auto& [name, counter] : counters) variables.Add(CQORMathVar(name, counter));
  CGetValFromString evaluator;
  evaluator.SetVarList(variables);
  double number = 0;
  if (evaluator.GetValue(body, number) != 0) return FALSE;

  const CString numberText = qorformula::StripTrailingZeros(qorformula::FormatFixed(number, 7));
  if (valueKind == 0) valueKind = numberText.find(L'.') != wxString::npos ? 2 : 1;
  if (valueKind == 2) {
    value = qorformula::FormatFixed(number, 2);
    return TRUE;
  }
  const int n = _wtoi(numberText);
  const int index = n == INT_MIN ? INT_MIN : n - 1;
  switch (style) {
    case 1: value = CQORString::GetNumber(index, param); break;
    case 2: value = CQORString::GetRomanNum(index, 1); break;
    case 3: value = CQORString::GetRomanNum(index, 0); break;
    case 4: value = CQORString::GetChineseNumber(index, 1); break;
    case 5: value = CQORString::GetChineseNumber(index, 0); break;
    case 6: value = CQORString::GetAlpha(index, 1); break;
    case 7: value = CQORString::GetAlpha(index, 0); break;
    default: value = numberText; break;
  }
  return TRUE;
}

BOOL CStringReplace::GetUserString() {
  CStringArray lines;
  const CString folder = afx::GetTempFolder();
  if (folder.IsEmpty() || !afx::ReadTextFileLines(folder + L"KVTString.txt", lines)) {
    m_strOutput = L"Error";
    return FALSE;
  }
  int count = 0;
  while (count < lines.GetSize() && !qorformula::TrimWhite(lines[count]).IsEmpty()) ++count;
  const int counter = m_nUserStringSelector == 1 ? m_nFI : m_nRI;
  // A counter below 1 names no line: no string rather than an empty one.
  if (count == 0 || counter < 1) {
    m_strOutput = L"Error";
    return FALSE;
  }
  CString line = qorformula::TrimWhite(lines[(counter - 1) % count]);
  if (!line.IsEmpty()) line.erase(line.length() - 1);
  m_strOutput = line;
  return TRUE;
}
