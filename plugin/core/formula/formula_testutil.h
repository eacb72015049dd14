// Helpers of the formula tests.
#pragma once

#include <string>
#include <vector>

#include "formula/basestringanalyse.h"
#include "formula/messagebox.h"

namespace formulatest {

// Records the message boxes shown while it lives.
class CRecordedMessages {
 public:
  struct Shown {
    HWND owner;
    CString text;
    CString caption;
  };
  CRecordedMessages() : m_previous(qorformula::SetMessageHandler(&Record)) { Messages().clear(); }
  ~CRecordedMessages() { qorformula::SetMessageHandler(m_previous); }
  const std::vector<Shown>& All() const { return Messages(); }

 private:
  static std::vector<Shown>& Messages() {
    static std::vector<Shown> messages;
    return messages;
  }
  static void Record(HWND owner, const CString& text, const CString& caption) {
    Messages().push_back({owner, text, caption});
  }
  qorformula::MessageHandler m_previous;
};

// Evaluates a formula: "<code>" on failure, else the output string.
inline std::string Eval(CQORBaseStringAnalyse& analyser, const CString& formula) {
  analyser.SetInputString(formula);
  const int code = analyser.DoAnalyse();
  if (code != 0) return "error " + std::to_string(code) + " " + analyser.GetAnalyseErrorInfo().ToUtf8String();
  return analyser.GetOutputString().ToUtf8String();
}

inline std::string Eval(const CString& formula) {
  CQORBaseStringAnalyse analyser;
  return Eval(analyser, formula);
}

}  // namespace formulatest
