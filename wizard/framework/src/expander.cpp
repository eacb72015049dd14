/*
 * Expands a template line by line: $$IF directives keep or drop lines, and $$name$$ is replaced by
 * the name's value in the dictionary. Run offers each line to Directive first, and a line that is
 * no directive and lies in a kept branch goes on to Substitute. The stack of open $$IFs, m_open,
 * decides what is kept. The first failure is put in m_error with its line and ends the loop, and
 * the caller's output is assigned only after the whole text went through.
 */
#include "appwiz/expander.h"

#include <vector>

namespace {

// An open $$IF: whether the lines around it are kept, whether one of its
// branches was taken already, and whether the current branch is kept.
struct COpenIf {
  // Where the $$IF stands, so a missing $$ENDIF is reported there and not at the end of the text.
  int line;
  bool outerKeeps;
  bool taken;
  bool keeping;
  bool sawElse;
};

// A carriage return counts as blank, so a directive in a text with CRLF line ends is still
// accepted.
bool IsBlank(const CString& text) {
  for (wxUniChar ch : text)
    if (ch != ' ' && ch != '\t' && ch != '\r') return false;
  return true;
}

// Checks names in conditions only. Refusing a single bar makes "A|B" an unreadable condition
// instead of one odd name that is never set.
bool IsMacroName(const CString& name) {
  if (name.IsEmpty()) return false;
  for (wxUniChar ch : name)
    if (ch == ' ' || ch == '\t' || ch == '(' || ch == ')' || ch == '!' || ch == '|' || ch == '$') return false;
  return true;
}

// "A", "!A", "A || !B …": true when one of the terms holds.
bool EvaluateCondition(const CString& condition, const CMapStringToString& dictionary, bool& value) {
  value = false;
  size_t start = 0;
  while (true) {
    const size_t bar = condition.find(L"||", start);
    CString term = condition.substr(start, bar == wxString::npos ? wxString::npos : bar - start);
    term.Trim();
    const bool negated = term.StartsWith(L"!");
    if (negated) {
      term = term.Mid(1);
      term.Trim();
    }
    // An empty term ends here too: "A ||" leaves nothing after the bars. The loop does not stop at
    // the first true term, so a bad term after it is still found.
    if (!IsMacroName(term)) return false;
    // Presence decides, so a macro set to an empty text holds. With A set and C not, "C || !A" is
    // false: C is absent, and A's presence equals its negation.
    value = value || (dictionary.Contains(term) != negated);
    if (bar == wxString::npos) return true;
    start = bar + 2;
  }
}

// Good for one Run, which does not reset the stack or the error. It keeps references to the name
// and the dictionary, so both must outlive it.
class CExpansion {
 public:
  CExpansion(const CString& name, const CMapStringToString& dictionary) : m_name(name), m_dictionary(dictionary) {}

  bool Run(const CString& text, CString& out, CString& error) {
    CString result;
    size_t start = 0;
    for (m_line = 1; start < text.length(); ++m_line) {
      size_t end = text.find(L'\n', start);
      const bool hasBreak = end != wxString::npos;
      if (!hasBreak) end = text.length();
      const CString line = text.substr(start, end - start);
      // Without a final break this goes past the text's length and ends the loop; a text that ends
      // in a break gets no extra empty line.
      start = end + 1;
      bool directive = false;
      if (!Directive(line, directive)) break;
      if (directive || !Keeping()) continue;
      CString expanded;
      bool comment = false;
      if (!Substitute(line, expanded, comment)) break;
      // A line left empty by its comment goes with its line break, while "int x; $$// why" keeps
      // "int x; " and the break.
      if (comment && expanded.IsEmpty()) continue;
      result += expanded;
      if (hasBreak) result += L'\n';
    }
    if (m_error.IsEmpty() && !m_open.empty()) {
      // Fail prints m_line, so it is set back to the innermost $$IF still open.
      m_line = m_open.back().line;
      Fail(L"$$IF 没有对应的 $$ENDIF");
    }
    if (!m_error.IsEmpty()) {
      error = m_error;
      return false;
    }
    out = result;
    return true;
  }

 private:
  bool Keeping() const { return m_open.empty() || m_open.back().keeping; }

  bool Fail(const CString& what) {
    m_error.Printf(L"模板 %s 第 %d 行：%s", m_name, m_line, what);
    return false;
  }

  // Reads "(condition)" at the text's start and nothing but blanks after.
  bool Condition(const CString& rest, const wchar_t* directive, bool& value) {
    const size_t close = rest.rfind(L')');
    if (!rest.StartsWith(L"(") || close == wxString::npos || !IsBlank(rest.Mid(static_cast<int>(close) + 1)))
      return Fail(CString(directive) + L" 的条件应写在一对括号中：" + rest);
    const CString condition = rest.substr(1, close - 1);
    if (!EvaluateCondition(condition, m_dictionary, value)) return Fail(L"读不懂的条件：" + condition);
    return true;
  }

  // Returns false only for an error; the parameter tells whether the line was a directive. It runs
  // in dropped branches too, so nested $$IFs stay paired and their conditions must be readable
  // there as well.
  bool Directive(const CString& line, bool& directive) {
    directive = true;
    bool value = false;
    if (line.StartsWith(L"$$//")) return true;
    if (line.StartsWith(L"$$IF(")) {
      if (!Condition(line.Mid(4), L"$$IF", value)) return false;
      // Read before the push, since afterwards Keeping would answer for the new entry.
      const bool outer = Keeping();
      m_open.push_back({m_line, outer, value, outer && value, false});
      return true;
    }
    if (line.StartsWith(L"$$ELIF(")) {
      if (m_open.empty()) return Fail(L"$$ELIF 没有对应的 $$IF");
      if (m_open.back().sawElse) return Fail(L"$$ELSE 之后不能再有 $$ELIF");
      if (!Condition(line.Mid(6), L"$$ELIF", value)) return false;
      COpenIf& open = m_open.back();
      // Worked out before taken is updated, or a true $$ELIF would shut itself out.
      open.keeping = open.outerKeeps && !open.taken && value;
      open.taken = open.taken || value;
      return true;
    }
    for (const bool ends : {false, true}) {
      const CString word = ends ? L"$$ENDIF" : L"$$ELSE";
      if (!line.StartsWith(word)) continue;
      const CString rest = line.Mid(word.GetLength());
      if (!IsBlank(rest)) {
        // "$$ELSEWHERE$$" is a macro, not a directive.
        if (rest.Find(L"$$") >= 0) break;
        return Fail(L"指令后不能有其他文字：" + line);
      }
      if (m_open.empty()) return Fail(word + L" 没有对应的 $$IF");
      COpenIf& open = m_open.back();
      if (ends) {
        m_open.pop_back();
      } else {
        if (open.sawElse) return Fail(L"一个 $$IF 只能有一个 $$ELSE");
        open.sawElse = true;
        open.keeping = open.outerKeeps && !open.taken;
        open.taken = true;
      }
      return true;
    }
    directive = false;
    return true;
  }

  bool Substitute(const CString& line, CString& out, bool& comment) {
    size_t pos = 0;
    while (true) {
      const size_t open = line.find(L"$$", pos);
      if (open == wxString::npos) {
        out += line.substr(pos);
        return true;
      }
      out += line.substr(pos, open - pos);
      // The rest of the line is not looked at, so an unknown macro after the comment mark is no
      // error.
      if (line.compare(open + 2, 2, L"//") == 0) {
        comment = true;
        return true;
      }
      const size_t close = line.find(L"$$", open + 2);
      if (close == wxString::npos) return Fail(L"$$ 没有结束：" + line.substr(open));
      const CString name = line.substr(open + 2, close - open - 2);
      CString value;
      if (!m_dictionary.Lookup(name, value)) return Fail(L"未知的宏 $$" + name + L"$$");
      // The search goes on behind the closing mark and not in the value, so a $$ inside a value is
      // copied as it is.
      out += value;
      pos = close + 2;
    }
  }

  const CString& m_name;
  const CMapStringToString& m_dictionary;
  std::vector<COpenIf> m_open;
  int m_line = 0;
  CString m_error;
};

}  // namespace

bool ExpandTemplate(const CString& templateName, const CString& text, const CMapStringToString& dictionary,
                    CString& out, CString& error) {
  return CExpansion(templateName, dictionary).Run(text, out, error);
}
