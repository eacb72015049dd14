// libFuzzer target: any byte string as a text template (and so as the
// numeric expressions of its items). Every input must end in TRUE with an
// output or FALSE; no crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <string>

#include "afx/encoding.h"
#include "formula/getvalfromstring.h"
#include "formula/messagebox.h"
#include "formula/stringreplace.h"

namespace {
void Silent(HWND, const CString&, const CString&) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const auto installed = qorformula::SetMessageHandler(&Silent);
  (void)installed;
  CString text;
  if (!afx::Utf8Decode(std::string_view(reinterpret_cast<const char*>(data), size), text)) return 0;
  CStringReplace replace;
  replace.m_strF = "DRAWING-01 A B";
  replace.m_strP = "结构";
  replace.m_strS = "旧文字";
  replace.m_strTemplate = text;
  replace.DoReplace();
  // The same bytes as one numeric expression.
  CGetValFromString evaluator;
  double value = 0;
  evaluator.GetValue(text, value);
  return 0;
}
