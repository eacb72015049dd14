/*
 * Evaluates formula texts in two stages. DoAnalyse first parses: spaces go, brackets are resolved
 * from the inside out, and operators and calls become nodes in m_arrVar whose generated names
 * replace them in the text. Then FinishFun computes the last node and the nodes it depends on.
 * Nodes refer to their operands by index, so the array may only grow during a run. The steps
 * return an AEC_ code and leave the message in m_strErrorInfo; the first code other than
 * AEC_SUCCESS ends the run. Variables set beforehand are kept apart in m_arrPreset and copied in
 * at each start.
 */
#include "formula/basestringanalyse.h"

#include <climits>
#include <cwchar>
#include <cmath>

#include "afx/crt.h"
#include "formula/messagebox.h"
#include "formula/qorstring.h"
#include "formula/textutil.h"

namespace qorformula {
// The built-in functions (builtins.cpp): 2 when the name is none of them.
int CallBuiltinFunction(CQORBaseStringAnalyse& analyser, CQOROperateVar& node);
}  // namespace qorformula

using qorformula::IsDigit;
using qorformula::IsLetter;

namespace {

const wchar_t* const kDefaultTitle = L"QOR基本类库";

// The end of the quoted string that opens at `open`: the next quote that is
// not followed by another one (a doubled quote stays part of the string); a
// quote at the very end of the text always ends it. False when none ends it.
bool FindStringEnd(const std::wstring& text, size_t open, size_t& close) {
  size_t i = open + 1;
  for (;;) {
    const size_t q = text.find(L'"', i);
    if (q == std::wstring::npos) return false;
    // In the six characters "a""b" the search from 1 finds the quote at 2, sees its twin at 3 and
    // goes on from 4, then ends at 5.
    if (q + 1 == text.size() || text[q + 1] != L'"') {
      close = q;
      return true;
    }
    i = q + 2;
  }
}

bool IsAllDigits(const std::wstring& text) {
  if (text.empty()) return false;
  for (wchar_t c : text)
    if (!IsDigit(c)) return false;
  return true;
}

// A text that reads whole as a finite number, blanks at both ends ignored.
bool IsNumberText(const CString& text) {
  const CString trimmed = qorformula::TrimWhite(text);
  if (trimmed.IsEmpty()) return false;
  size_t consumed = 0;
  const double v = WtofEx(trimmed.wc_str(), &consumed);
  return consumed == trimmed.length() && std::isfinite(v);
}

}  // namespace

CQORBaseStringAnalyse::CQORBaseStringAnalyse()
    : m_nOutputType(OVT_NONE), m_bShowError(FALSE), m_hMessageWnd(nullptr), m_strErrorTitle(kDefaultTitle) {}

CQORBaseStringAnalyse::~CQORBaseStringAnalyse() {
  m_arrVar.RemoveAll();
  m_arrPreset.RemoveAll();
}

// Takes off one leading = only, so that =1+2 and 1+2 are the same formula. A second one stays and
// fails later as an operator with nothing before it.
void CQORBaseStringAnalyse::SetInputString(const CString& formula) {
  m_strInput = formula;
  if (!m_strInput.IsEmpty() && m_strInput.GetAt(0) == L'=') m_strInput.erase(0, 1);
}

void CQORBaseStringAnalyse::ShowLastError() { qorformula::ShowMessage(m_hMessageWnd, m_strErrorInfo, m_strErrorTitle); }

void CQORBaseStringAnalyse::SetTextVariable(const CString& name, const CString& text) {
  CQOROperateVar variable;
  variable.m_strName = name;
  variable.SetStringValue(text);
  // A name already set is overwritten in place. AppendNode keeps only the first node of a name in
  // its index, so a second entry would never be found.
  for (int i = 0; i < m_arrPreset.GetSize(); ++i) {
    if (m_arrPreset[i].m_strName == name) {
      m_arrPreset[i] = variable;
      return;
    }
  }
  m_arrPreset.Add(variable);
}

void CQORBaseStringAnalyse::InitParam(BOOL clearPresets) {
  m_strInput.Empty();
  m_strErrorInfo.Empty();
  m_bShowError = FALSE;
  m_hMessageWnd = nullptr;
  m_strErrorTitle = kDefaultTitle;
  m_arrVar.RemoveAll();
  m_nameIndex.clear();
  m_evaluated.clear();
  if (clearPresets) m_arrPreset.RemoveAll();
}

CString CQORBaseStringAnalyse::GetDoubleString(double value, int n) { return CQORString::GetDoubleString(value, n); }

// With m_bShowError set, each call shows a message at once, so a failure should be reported at one
// place only and the callers pass on just the code.
void CQORBaseStringAnalyse::SetLastErrorInfo(const CString& text) {
  m_strErrorInfo = text;
  if (m_bShowError) ShowLastError();
}

bool CQORBaseStringAnalyse::FindQuoteEnd(const std::wstring& text, size_t open, size_t& close) {
  if (FindStringEnd(text, open, close)) return true;
  SetLastErrorInfo(L"引号不匹配");
  return false;
}

// Nodes must be added through here: m_evaluated runs parallel to m_arrVar and needs an entry for
// each node. emplace leaves an existing name alone, so the first node of a name stays the one that
// is found.
int CQORBaseStringAnalyse::AppendNode(const CQOROperateVar& node) {
  const int index = m_arrVar.Add(node);
  m_evaluated.push_back(0);
  if (!node.m_strName.IsEmpty()) m_nameIndex.emplace(node.m_strName.ToStdWstring(), index);
  return index;
}

// Counts the text produced over a whole run, not just what is left at the end. The comparison
// subtracts from the budget instead of adding to m_textUsed, so a huge request cannot overflow the
// sum, and a refused charge changes nothing.
bool CQORBaseStringAnalyse::ChargeText(long long units) {
  if (units > kTextBudget - m_textUsed) return false;
  m_textUsed += units;
  return true;
}

int CQORBaseStringAnalyse::TextBudgetExceeded(const CQOROperateVar& node) {
  CString message;
  if (node.IsOperate()) {
    message.Format(L"运算产生的文字总长度超过%lld个字符", kTextBudget);
    SetLastErrorInfo(message);
    return AEC_OPERATOR;
  }
  message.Format(L"函数%s运算产生的文字总长度超过%lld个字符", node.m_strOperate, kTextBudget);
  SetLastErrorInfo(message);
  return AEC_PARAMVALUE;
}

int CQORBaseStringAnalyse::StoreTextResult(CQOROperateVar& node, const CString& text) {
  if (!ChargeText(text.Utf16Length())) return TextBudgetExceeded(node);
  node.SetStringValue(text);
  return AEC_SUCCESS;
}

int CQORBaseStringAnalyse::StoreRealResult(CQOROperateVar& node, double value) {
  // Keeps infinity and NaN out of the node: (0-1)^0.5 gives NaN in pow and ends here with an
  // error.
  if (!std::isfinite(value)) {
    if (node.IsOperate()) {
      SetLastErrorInfo(L"运算结果超出数值范围");
      return AEC_OPERATOR;
    }
    CString message;
    message.Format(L"函数%s的计算结果超出数值范围", node.m_strOperate);
    SetLastErrorInfo(message);
    return AEC_PARAMVALUE;
  }
  node.SetDoubleValue(value);
  return AEC_SUCCESS;
}

int CQORBaseStringAnalyse::DoAnalyse() {
  m_arrVar.RemoveAll();
  m_nameIndex.clear();
  m_evaluated.clear();
  m_textUsed = 0;
  // Presets go in first, so that operands find them by name while the formula is parsed.
  for (const CQOROperateVar& preset : m_arrPreset) AppendNode(preset);

  if (m_strInput.IsEmpty()) {
    SetLastErrorInfo(L"用户输入的表达式为空");
    return AEC_EMPTYINPUT;
  }
  CString text = m_strInput;
  // The order matters: the later steps do not skip spaces, and CalChildString needs a text whose
  // bracket groups have already been replaced by operands.
  int code = DoWithSpace(text);
  if (code == AEC_SUCCESS) code = DoWithBracket(text);
  if (code == AEC_SUCCESS) code = CalChildString(text);
  if (code != AEC_SUCCESS) return code;
  if (!text.IsEmpty()) {
    const int index = AddToVarList(text);
    if (index < 0) return AEC_OPERAND;
    // FinishFun computes the last node, so the result has to stand there. With presets x and y the
    // formula x finds index 0, and a copy of it is appended as index 2. The copy is made first so
    // that the append does not read from the array it is growing.
    if (index != m_arrVar.GetSize() - 1) {
      const CQOROperateVar copy = m_arrVar[index];
      AppendNode(copy);
    }
  }
  code = DoWithAllFun();
  if (code != AEC_SUCCESS) return code;

  const CQOROperateVar& result = m_arrVar[m_arrVar.GetSize() - 1];
  m_nOutputType = result.m_nType;
  switch (result.m_nType) {
    case OVT_STRING:
      m_strOutput = L"\"" + result.m_strValue + L"\"";
      break;
    case OVT_BOOL:
      m_strOutput = result.m_nValue != 0 ? L"TRUE" : L"FALSE";
      break;
    default:
      m_strOutput = result.GetSValue();
      break;
  }
  return AEC_SUCCESS;
}

int CQORBaseStringAnalyse::DoWithAllFun() {
  if (m_arrVar.IsEmpty()) return AEC_NOTHING;
  return FinishFun(m_arrVar.GetSize() - 1);
}

int CQORBaseStringAnalyse::GetStringMark(int& start, int& end, const CString& text, int from, int limit) {
  start = end = -1;
  const std::wstring s = text.ToStdWstring();
  const size_t stop = limit < 0 ? s.size() : std::min(s.size(), static_cast<size_t>(limit));
  const size_t open = s.find(L'"', from < 0 ? 0 : static_cast<size_t>(from));
  if (open == std::wstring::npos || open >= stop) return AEC_SUCCESS;
  size_t close = 0;
  if (!FindQuoteEnd(s, open, close)) return AEC_QUOTE;
  start = static_cast<int>(open);
  end = static_cast<int>(close);
  return AEC_SUCCESS;
}

// Drops the blanks outside quoted strings, so 1 2 becomes 12. Only the space character goes; a tab
// stays in the text.
int CQORBaseStringAnalyse::DoWithSpace(CString& text) {
  const std::wstring s = text.ToStdWstring();
  std::wstring out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == L'"') {
      size_t close = 0;
      if (!FindQuoteEnd(s, i, close)) return AEC_QUOTE;
      out.append(s, i, close - i + 1);
      i = close;
    } else if (s[i] != L' ') {
      out.push_back(s[i]);
    }
  }
  text = CString(out);
  return AEC_SUCCESS;
}

// Resolves the innermost groups first: at each ")" the last "(" before it
// closes the group. The text left of the current position is kept in `out`
// with the positions of its open brackets, so each character is looked at a
// bounded number of times however many groups there are.
int CQORBaseStringAnalyse::DoWithBracket(CString& text) {
  const std::wstring s = text.ToStdWstring();
  std::wstring out;
  out.reserve(s.size());
  std::vector<size_t> opens;
  // Without presets, in f(1,(2+3)) the first ) closes the bracket at 4 and 2+3 becomes node SFV3,
  // behind its two constants. out is then f(1,SFV3 and the second ) hands 1,SFV3 to GetFunValue as
  // the arguments of f.
  for (size_t i = 0; i < s.size(); ++i) {
    const wchar_t c = s[i];
    if (c == L'"') {
      size_t close = 0;
      if (!FindQuoteEnd(s, i, close)) return AEC_QUOTE;
      out.append(s, i, close - i + 1);
      i = close;
      continue;
    }
    if (c == L'(') {
      opens.push_back(out.size());
      out.push_back(c);
      continue;
    }
    if (c != L')') {
      out.push_back(c);
      continue;
    }
    if (opens.empty()) {
      SetLastErrorInfo(L"括号不匹配");
      return AEC_BRACKET;
    }
    const size_t open = opens.back();
    opens.pop_back();
    CString inner(out.substr(open + 1));
    size_t run = open;
    while (run > 0 && (IsLetter(out[run - 1]) || IsDigit(out[run - 1]))) --run;
    // A name directly before the bracket makes it a call. Whether such a function exists is not
    // asked until the node is evaluated, so an unknown one in an if branch not taken raises no
    // error.
    if (run < open && IsLetter(out[run])) {
      CString nodeName;
      const int code = GetFunValue(CString(out.substr(run, open - run)), inner, nodeName);
      if (code != AEC_SUCCESS) return code;
      out.resize(run);
      out += nodeName.ToStdWstring();
    } else {
      // A run that begins with a digit stays in front: 2(3) reads as 23.
      const int code = CalChildString(inner);
      if (code != AEC_SUCCESS) return code;
      out.resize(open);
      out += inner.ToStdWstring();
    }
  }
  text = CString(out);
  return AEC_SUCCESS;
}

// Reduces a bracket-free text in four passes (^; * /; + - &; > < = !), the
// leftmost operator of a pass first. The text already passed over is kept in
// `out`; it holds no operator of the pass, so each reduction continues where
// the last one ended and the whole pass is linear in the text.
int CQORBaseStringAnalyse::CalChildString(CString& text) {
  // A sign is read only at the very start: - becomes 0-, so -2^2 is 0-(2^2), which is -4. Groups
  // and arguments each come through here, so 2*(-3) works, while 2*-3 is refused as two operators
  // in a row.
  std::wstring s = text.ToStdWstring();
  if (!s.empty() && s[0] == L'+')
    s.erase(0, 1);
  else if (!s.empty() && s[0] == L'-')
    s.insert(0, 1, L'0');

  // Earlier passes bind tighter: in 1+2*3 the second pass turns 2*3 into a node and the third adds
  // it to 1. The operators +, - and & are equal and group from the left, so 10-2-3 is 5 and 1&2+3
  // is (1&2)+3.
  static const wchar_t* const kPasses[4] = {L"^", L"*/", L"+-&", L"><=!"};
  auto validOperand = [](const std::wstring& operand) {
    return !operand.empty() && (IsLetter(operand[0]) || CheckConst(CString(operand)));
  };
  for (const wchar_t* pass : kPasses) {
    std::wstring out;
    out.reserve(s.size());
    std::vector<size_t> quoteStarts;  // where the quoted strings in `out` begin
    size_t i = 0;
    while (i < s.size()) {
      const wchar_t c = s[i];
      if (c == L'"') {
        size_t close = 0;
        if (!FindQuoteEnd(s, i, close)) return AEC_QUOTE;
        quoteStarts.push_back(out.size());
        out.append(s, i, close - i + 1);
        i = close + 1;
        continue;
      }
      if (std::wcschr(pass, c) == nullptr) {
        out.push_back(c);
        ++i;
        continue;
      }

      // The right operand first.
      std::wstring right;
      size_t rightEnd = 0;
      if (i + 1 == s.size()) {
        SetLastErrorInfo(L"运算符号后面没有参数");
        return AEC_OPERATOR;
      }
      if (s[i + 1] == L'"') {
        size_t close = 0;
        if (!FindQuoteEnd(s, i + 1, close)) return AEC_QUOTE;
        right = s.substr(i + 1, close - i);
        rightEnd = close;
      } else {
        size_t j = i + 1;
        while (j < s.size() && !IsOperateCode(s[j])) {
          if (s[j] == L'"') {
            SetLastErrorInfo(L"运算符号后面参数中出现意外引号");
            return AEC_OPERATOR;
          }
          ++j;
        }
        if (j == i + 1) {
          SetLastErrorInfo(L"出现连续运算符号或运算符号后面没有参数");
          return AEC_OPERATOR;
        }
        right = s.substr(i + 1, j - i - 1);
        if (!validOperand(right)) {
          SetLastErrorInfo(L"常量错误");
          return AEC_CONST;
        }
        rightEnd = j - 1;
      }

      // Then the left operand, at the end of what was passed over.
      size_t leftStart = 0;
      if (out.empty()) {
        SetLastErrorInfo(L"运算符号前面没有参数");
        return AEC_OPERATOR;
      }
      if (out.back() == L'"') {
        // A quoted operand is taken back to its recorded start. Scanning backwards would stop at
        // operator characters or doubled quotes inside the string.
        leftStart = quoteStarts.back();
      } else {
        size_t k = out.size();
        while (k > 0 && !IsOperateCode(out[k - 1])) {
          if (out[k - 1] == L'"') {
            SetLastErrorInfo(L"运算符号前面参数中出现意外引号");
            return AEC_OPERATOR;
          }
          --k;
        }
        if (k == out.size()) {
          SetLastErrorInfo(L"出现连续运算符号或运算符号前面没有参数");
          return AEC_OPERATOR;
        }
        if (!validOperand(out.substr(k))) {
          SetLastErrorInfo(L"常量错误");
          return AEC_CONST;
        }
        leftStart = k;
      }

      CString nodeName;
      const int code = AddOperate(c, CString(out.substr(leftStart)), CString(right), nodeName);
      if (code != AEC_SUCCESS) return code;
      // The left operand gives way to the node's name. Starts of strings that were cut off go too,
      // or back() would later point at a string no longer in out.
      out.resize(leftStart);
      while (!quoteStarts.empty() && quoteStarts.back() >= leftStart) quoteStarts.pop_back();
      out += nodeName.ToStdWstring();
      i = rightEnd + 1;
    }
    s.swap(out);
  }
  text = CString(s);
  return AEC_SUCCESS;
}

// Adds the operands before the node itself, so a node's operands have lower indexes than the node.
// This keeps the nodes free of cycles, which FinishFun needs to come to an end.
int CQORBaseStringAnalyse::AddOperate(wchar_t op, const CString& left, const CString& right, CString& nodeName) {
  const int leftIndex = AddToVarList(left);
  if (leftIndex < 0) return AEC_OPERAND;
  const int rightIndex = AddToVarList(right);
  if (rightIndex < 0) return AEC_OPERAND;
  CQOROperateVar node;
  node.m_strName = GetNewOperateName();
  node.m_strOperate = CString(op);
  node.AddParamIndex(leftIndex);
  node.AddParamIndex(rightIndex);
  AppendNode(node);
  nodeName = node.m_strName;
  return AEC_SUCCESS;
}

int CQORBaseStringAnalyse::GetFunValue(const CString& name, const CString& arguments, CString& nodeName) {
  const std::wstring a = arguments.ToStdWstring();
  // A comma at either end would make an empty argument and is refused with the function's name. An
  // empty one in the middle, as in f(1,,2), gets through the split and fails in AddToVarList.
  if (!a.empty() && (a.front() == L',' || a.back() == L',')) {
    CString message;
    message.Format(L"函数%s参数错误", name);
    SetLastErrorInfo(message);
    return AEC_PARAMVALUE;
  }
  CStringArray pieces;
  if (!a.empty()) {
    size_t start = 0;
    // i runs one past the end, where the last argument is closed without a comma. Commas in quoted
    // strings do not split.
    for (size_t i = 0; i <= a.size(); ++i) {
      if (i < a.size() && a[i] == L'"') {
        size_t close = 0;
        if (!FindQuoteEnd(a, i, close)) return AEC_QUOTE;
        i = close;
        continue;
      }
      if (i == a.size() || a[i] == L',') {
        pieces.Add(CString(a.substr(start, i - start)));
        start = i + 1;
      }
    }
  }
  for (CString& piece : pieces) {
    const int code = CalChildString(piece);
    if (code != AEC_SUCCESS) return code;
  }
  return AddFunValue(name, pieces, nodeName);
}

int CQORBaseStringAnalyse::AddFunValue(const CString& name, const CStringArray& arguments, CString& nodeName) {
  CQOROperateVar node;
  node.m_strName = GetNewOperateName();
  node.m_strOperate = name;
  for (const CString& argument : arguments) {
    const int index = AddToVarList(argument);
    if (index < 0) return AEC_OPERAND;
    node.AddParamIndex(index);
  }
  AppendNode(node);
  nodeName = node.m_strName;
  return AEC_SUCCESS;
}

// Unique among the generated names of a run: a node is appended after each name is made, so the
// next name gets a higher number. In AddFunValue the arguments are added in between, so the number
// need not match the node's index. The letter in front lets the name pass as an operand.
CString CQORBaseStringAnalyse::GetNewOperateName() const {
  CString name;
  name.Format(L"SFV%d", m_arrVar.GetSize() + 1);
  return name;
}

int CQORBaseStringAnalyse::GetSAVIndex(const CString& name) const {
  const auto it = m_nameIndex.find(name.ToStdWstring());
  return it == m_nameIndex.end() ? -1 : it->second;
}

// Answers the index of the node for one operand, or -1 with the message set. Names come first, so
// a variable called TRUE hides the constant; they are compared with case, while TRUE and FALSE are
// not. Each constant gets a node of its own, even if it occurred before.
int CQORBaseStringAnalyse::AddToVarList(const CString& operand) {
  if (operand.IsEmpty()) {
    SetLastErrorInfo(L"常量或变量为空错误");
    return -1;
  }
  const int named = GetSAVIndex(operand);
  if (named >= 0) return named;

  const std::wstring s = operand.ToStdWstring();
  CQOROperateVar node;
  if (s.size() >= 2 && s.front() == L'"' && s.back() == L'"') {
    node.SetStringValue(CString(s.substr(1, s.size() - 2)));
    return AppendNode(node);
  }
  // A digit string beyond the 32-bit range is read as a real number, so
  // that it keeps its value.
  if (IsAllDigits(s) && _wtoi64(s.c_str()) <= INT_MAX) {
    node.SetIntValue(_wtoi(s.c_str()));
    return AppendNode(node);
  }
  if (CheckConst(operand)) {
    const double value = _wtof(s.c_str());
    if (std::isfinite(value)) {
      node.SetDoubleValue(value);
      return AppendNode(node);
    }
  } else if (operand.CmpNoCase(L"TRUE") == 0 || operand.CmpNoCase(L"FALSE") == 0) {
    node.SetBoolValue(operand.CmpNoCase(L"TRUE") == 0);
    return AppendNode(node);
  }
  CString message;
  message.Format(L"变量或常量%s错误", operand);
  SetLastErrorInfo(message);
  return -1;
}

// Allows a sign, digits and at most one point: -1.5 passes, 1.2.3 has two points and fails. An
// empty text passes too, so callers that need an operand test for it themselves.
BOOL CQORBaseStringAnalyse::CheckConst(const CString& text) {
  if (text.IsEmpty()) return TRUE;
  const wchar_t first = text.GetAt(0);
  if (!IsDigit(first) && first != L'.' && first != L'+' && first != L'-') return FALSE;
  int points = first == L'.' ? 1 : 0;
  for (int i = 1; i < text.GetLength(); ++i) {
    const wchar_t c = text.GetAt(i);
    if (c == L'.')
      ++points;
    else if (!IsDigit(c))
      return FALSE;
  }
  return points <= 1 ? TRUE : FALSE;
}

BOOL CQORBaseStringAnalyse::IsOperateCode(wchar_t c) {
  switch (c) {
    case L'&': case L'*': case L'+': case L'-': case L'/': case L'<': case L'=': case L'>':
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL CQORBaseStringAnalyse::CheckParamSize(const CQOROperateVar& node, int count) {
  if (node.GetParamSize() == count) return TRUE;
  CString message;
  message.Format(L"函数%s的形参个数应该为%d个,当前指定的个数是%d", node.m_strOperate, count, node.GetParamSize());
  SetLastErrorInfo(message);
  return FALSE;
}

BOOL CQORBaseStringAnalyse::CheckParamAtLeastOne(const CQOROperateVar& node) {
  if (node.GetParamSize() > 0) return TRUE;
  CString message;
  message.Format(L"函数%s的形参个数至少1个,当前指定的个数是0个", node.m_strOperate);
  SetLastErrorInfo(message);
  return FALSE;
}

CString CQORBaseStringAnalyse::GetSValue(int n) const { return m_arrVar[n].GetSValue(); }

int CQORBaseStringAnalyse::GetDValue(int n, double& value) const {
  value = m_arrVar[n].GetDValue();
  return AEC_SUCCESS;
}

// The value is set even if the number does not fit; only the code tells. The text 3000000000 is
// read again in 64 bits and exceeds INT_MAX, so the answer is AEC_PARAMVALUE, without a message.
int CQORBaseStringAnalyse::GetIValue(int n, int& value) const {
  const CQOROperateVar& node = m_arrVar[n];
  value = node.GetIValue();
  long long wide = value;
  if (node.m_nType == OVT_STRING) {
    wide = _wtoi64(node.m_strValue);
  } else if (node.m_nType == OVT_DOUBLE) {
    const double t = std::trunc(node.m_dValue);
    if (!(t >= INT_MIN && t <= INT_MAX)) return AEC_PARAMVALUE;
  }
  return wide >= INT_MIN && wide <= INT_MAX ? AEC_SUCCESS : AEC_PARAMVALUE;
}

int CQORBaseStringAnalyse::GetOValue(int n, BOOL& value) const {
  value = m_arrVar[n].GetOValue();
  return AEC_SUCCESS;
}

long long CQORBaseStringAnalyse::Base_fact(int n) {
  // Exact in 64 bits up to 20!; beyond, the largest value stands for "too
  // large", never a product that wrapped around.
  long long product = 1;
  for (int i = 2; i <= n; ++i) {
    // Tested before multiplying, since signed overflow is undefined. 20! is 2432902008176640000
    // and exceeds LLONG_MAX / 21, so 21 gives LLONG_MAX; n below 2 gives 1.
    if (product > LLONG_MAX / i) return LLONG_MAX;
    product *= i;
  }
  return product;
}

// Overrides answer AEC_NOFUNCTION for names they do not know; GetFunValue then goes on to the
// built-in functions and writes the message only if those decline too.
int CQORBaseStringAnalyse::GetExtendFunValue(CQOROperateVar& /*node*/) { return AEC_NOFUNCTION; }

int CQORBaseStringAnalyse::GetFunValue(CQOROperateVar& node) {
  int code = GetExtendFunValue(node);
  if (code != AEC_NOFUNCTION) return code;
  code = qorformula::CallBuiltinFunction(*this, node);
  if (code != AEC_NOFUNCTION) return code;
  CString message;
  message.Format(L"函数%s不存在", node.m_strOperate);
  SetLastErrorInfo(message);
  return AEC_NOFUNCTION;
}

int CQORBaseStringAnalyse::DoOperate(CQOROperateVar& node) {
  if (node.GetParamSize() != 2) {
    SetLastErrorInfo(L"运算符号前面没有参数");
    return AEC_OPERATOR;
  }
  const CQOROperateVar& left = m_arrVar[node[0]];
  const CQOROperateVar& right = m_arrVar[node[1]];
  // Arithmetic is done in double even for two integers, so 2147483647+1 does not wrap;
  // StoreRealResult sees to the range.
  switch (node.m_strOperate.GetAt(0)) {
    case L'^':
      return StoreRealResult(node, std::pow(left.GetDValue(), right.GetDValue()));
    case L'*':
      return StoreRealResult(node, left.GetDValue() * right.GetDValue());
    case L'/': {
      const double divisor = right.GetDValue();
      if (divisor == 0) {
        SetLastErrorInfo(L"除数为0错误");
        return AEC_OPERATOR;
      }
      return StoreRealResult(node, left.GetDValue() / divisor);
    }
    case L'+':
      return StoreRealResult(node, left.GetDValue() + right.GetDValue());
    case L'-':
      return StoreRealResult(node, left.GetDValue() - right.GetDValue());
    case L'&':
      return StoreTextResult(node, left.GetSValue() + right.GetSValue());
    case L'>':
      node.SetBoolValue(left.GetDValue() > right.GetDValue());
      return AEC_SUCCESS;
    case L'<':
      node.SetBoolValue(left.GetDValue() < right.GetDValue());
      return AEC_SUCCESS;
    case L'=':
    case L'!': {
      // Two texts of which one is no number compare as texts; reading both
      // as numbers would make any two words equal.
      bool equal;
      // The texts 1 and 1.0 both read as numbers and are equal. A text against a number is
      // compared by its numeric value.
      if (left.m_nType == OVT_STRING && right.m_nType == OVT_STRING &&
          (!IsNumberText(left.m_strValue) || !IsNumberText(right.m_strValue)))
        equal = left.m_strValue == right.m_strValue;
      else
        equal = left.GetDValue() == right.GetDValue();
      node.SetBoolValue(node.m_strOperate.GetAt(0) == L'=' ? equal : !equal);
      return AEC_SUCCESS;
    }
    default:
      SetLastErrorInfo(L"不存在的运算符号");
      return AEC_UNKNOWNOPERATOR;
  }
}

// Evaluates node `root` and the nodes it needs, each at most once, with an
// explicit stack: a formula may nest calls and operators deeper than the
// machine stack would allow. "if" evaluates only its chosen branch, "and"
// and "or" stop at the first argument that decides.
int CQORBaseStringAnalyse::FinishFun(int root) {
  // stage counts what the node has asked for so far. An operator wants its operands at 0 and 1 and
  // computes at 2. A function prepares at 0; from then on stage - 1 arguments have been asked for.
  struct Frame {
    int node;
    int stage;
  };
  std::vector<Frame> stack{{root, 0}};
  auto isDone = [this](int index) { return m_evaluated[index] != 0 || m_arrVar[index].m_strOperate.IsEmpty(); };
  auto finish = [&](int index) {
    m_evaluated[index] = 1;
    stack.pop_back();
  };
  while (!stack.empty()) {
    const size_t top = stack.size() - 1;
    const int index = stack[top].node;
    const int stage = stack[top].stage;
    // A reference into m_arrVar, so nothing called with it may append nodes: growing the array
    // could move the node.
    CQOROperateVar& node = m_arrVar[index];
    if (isDone(index)) {
      finish(index);
      continue;
    }
    auto need = [&](int child) {
      // The stage goes up before the push, which may move the stack's storage; for that reason
      // frames are reached by index. A child that is done is not pushed, and the loop returns to
      // this node at its next stage.
      stack[top].stage++;
      if (!isDone(child)) stack.push_back({child, 0});
    };

    if (node.IsOperate()) {
      if (stage < 2 && node.GetParamSize() == 2) {
        need(node[stage]);
        continue;
      }
      const int code = DoOperate(node);
      if (code != AEC_SUCCESS) return code;
      finish(index);
      continue;
    }

    const int count = node.GetParamSize();
    if (stage == 0) {
      // Function names are matched in lower case, so DWGFILE and dwgfile are the same. The
      // argument counts of if, and, or are checked here because these three do not reach
      // GetFunValue.
      node.m_strOperate.MakeLower();
      if (node.m_strOperate == L"if" && !CheckParamSize(node, 3)) return AEC_PARAMCOUNT;
      if ((node.m_strOperate == L"and" || node.m_strOperate == L"or") && !CheckParamAtLeastOne(node))
        return AEC_PARAMCOUNT;
      stack[top].stage = 1;
      continue;
    }

    if (node.m_strOperate == L"if") {
      if (stage == 1) {
        need(node[0]);
      } else if (stage == 2) {
        // In if(1>2,1/0,3) only the 3 is asked for; the node for 1/0 exists but is not computed,
        // so it raises no error.
        need(m_arrVar[node[0]].GetOValue() ? node[1] : node[2]);
      } else {
        const CQOROperateVar& chosen = m_arrVar[m_arrVar[node[0]].GetOValue() ? node[1] : node[2]];
        node.m_nType = chosen.m_nType;
        node.m_dValue = chosen.m_dValue;
        node.m_nValue = chosen.m_nValue;
        if (chosen.m_nType == OVT_STRING) {
          const int code = StoreTextResult(node, CString(chosen.m_strValue));
          if (code != AEC_SUCCESS) return code;
        }
        finish(index);
      }
      continue;
    }

    const bool isAnd = node.m_strOperate == L"and";
    if (isAnd || node.m_strOperate == L"or") {
      const int done = stage - 1;  // arguments evaluated so far, none deciding
      // Looks at the argument just computed: in and(1>2,1/0) the first is FALSE, which settles the
      // result before 1/0 is touched.
      if (done > 0 && m_arrVar[node[done - 1]].GetOValue() == (isAnd ? FALSE : TRUE)) {
        node.SetBoolValue(isAnd ? FALSE : TRUE);
        finish(index);
      } else if (done == count) {
        node.SetBoolValue(isAnd ? TRUE : FALSE);
        finish(index);
      } else {
        need(node[done]);
      }
      continue;
    }

    if (stage - 1 < count) {
      need(node[stage - 1]);
      continue;
    }
    const int code = GetFunValue(node);
    if (code != AEC_SUCCESS) return code;
    finish(index);
  }
  return AEC_SUCCESS;
}
