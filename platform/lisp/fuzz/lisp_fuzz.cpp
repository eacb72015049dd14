// libFuzzer target of the LISP: any text either evaluates or ends with an
// error message, never a crash, a hang or unbounded memory. File functions
// are off; the host answers commands, prompts and the drawing as a host
// without them does; a budget of steps stands in for the user's Esc.
#include <cstddef>
#include <cstdint>
#include <string>

#include "afx/encoding.h"
#include "lisp/interp.h"

namespace {

class FuzzHost : public lisp::Host {
 public:
  void Print(const std::wstring& text) override {
    // Keep the output small; what matters is that printing works.
    printed += text.size();
  }
  bool UserBreak() override { return ++polls > 4000; }  // about a million steps
  size_t printed = 0;
  int polls = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  CString text;
  if (!afx::Utf8Decode(std::string_view(reinterpret_cast<const char*>(data), size), text)) return 0;
  FuzzHost host;
  lisp::Interpreter::Options options;
  options.fileFunctions = false;
  lisp::Interpreter in(host, options);
  lisp::EvalResult r = in.Evaluate(text.ToStdWstring());
  if (!r.ok && r.error.empty()) __builtin_trap();  // a failure always says why
  if (r.ok) (void)lisp::Interpreter::ToText(r.value, true);
  return 0;
}
