// libFuzzer target: any byte string as a formula. Every input must end in a
// result or an error code with its text; no crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <string>

#include "afx/encoding.h"
#include "formula/basestringanalyse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CString formula;
  if (!afx::Utf8Decode(std::string_view(reinterpret_cast<const char*>(data), size), formula)) return 0;
  CQORBaseStringAnalyse analyser;
  analyser.SetInputString(formula);
  const int code = analyser.DoAnalyse();
  if (code == AEC_SUCCESS) {
    const CString output = analyser.GetOutputString();
    if (analyser.GetOutputType() == OVT_STRING && (output.length() < 2 || output[0] != L'"')) __builtin_trap();
  } else if (code != AEC_NOTHING && analyser.GetAnalyseErrorInfo().IsEmpty()) {
    __builtin_trap();  // every error but "nothing to evaluate" has its text
  }
  return 0;
}
