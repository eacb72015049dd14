// libFuzzer target of the LISP: any text either evaluates or ends with an
// error message, never a crash, a hang or unbounded memory. File functions
// are off; the host answers commands, prompts and the drawing as a host
// without them does (fuzzhost.h).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "afx/encoding.h"
#include "fuzzhost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  CString text;
  if (!afx::Utf8Decode(std::string_view(reinterpret_cast<const char*>(data), size), text)) return 0;
  if (!lispfuzz::EvaluateOnce(text.ToStdWstring())) __builtin_trap();  // a failure always says why
  return 0;
}
