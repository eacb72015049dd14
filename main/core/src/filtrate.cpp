#include "maincore/filtrate.h"

#include "afx/crt.h"

namespace {

constexpr const wchar_t* kPatterns[kFiltrateRuleCount] = {L"*N*", L"N*", L"*N", L"N"};
constexpr const wchar_t* kChoices[kFiltrateRuleCount] = {
    L"文件名称中包含指定字符；*N*", L"文件名称以指定字符开始；N*", L"文件名称以指定字符结束；*N",
    L"文件名称和指定字符相同；N"};

}  // namespace

CString FiltrateRulePattern(int rule) {
  return rule >= 0 && rule < kFiltrateRuleCount ? CString(kPatterns[rule]) : CString(L"?");
}

int FiltrateRuleOfPattern(const CString& pattern) {
  for (int i = 0; i < kFiltrateRuleCount; ++i)
    if (pattern == kPatterns[i]) return i;
  return -1;
}

CString FiltrateRuleChoice(int rule) {
  return rule >= 0 && rule < kFiltrateRuleCount ? CString(kChoices[rule]) : CString();
}

std::vector<CFiltrateRule> ParseFiltrateRegulation(const CString& text) {
  std::vector<CFiltrateRule> rules;
  int start = 0;
  for (;;) {
    const int end = text.Find(L'|', start);
    if (end < 0) break;
    const CString record = text.Mid(start, end - start);
    const int first = record.Find(L'&');
    const int second = first < 0 ? -1 : record.Find(L'&', first + 1);
    if (second < 0) break;
    CFiltrateRule rule;
    rule.m_bEnabled = _wtoi(record.Left(first));
    rule.m_nRule = _wtoi(record.Mid(first + 1, second - first - 1));
    rule.m_strChars = record.Mid(second + 1);
    rules.push_back(rule);
    start = end + 1;
  }
  return rules;
}

CString FormatFiltrateRegulation(const std::vector<CFiltrateRule>& rules) {
  CString text;
  for (const CFiltrateRule& rule : rules) text.AppendFormat(L"%d&%d&%s|", rule.m_bEnabled, rule.m_nRule, rule.m_strChars);
  return text;
}

CString CheckFiltrateChars(const CString& chars) {
  return chars.Find(L'|') >= 0 ? CString(L"指定字符中不能包含“|”，请重新输入！") : CString();
}
