// The host of the fuzz target and of the test that replays its findings:
// printing counted, nothing else, and a budget of steps (the break is asked
// for every 256) in place of the user's Esc.
#pragma once

#include <cstddef>
#include <string>

#include "lisp/interp.h"

namespace lispfuzz {

class FuzzHost : public lisp::Host {
 public:
  void Print(const std::wstring& text) override { printed += text.size(); }
  bool UserBreak() override { return ++polls > 200; }  // about 50,000 steps
  size_t printed = 0;
  int polls = 0;
};

// Evaluates one input as the fuzz target does; false when an evaluation
// failed without saying why.
inline bool EvaluateOnce(const std::wstring& text) {
  FuzzHost host;
  lisp::Interpreter::Options options;
  options.fileFunctions = false;
  lisp::Interpreter in(host, options);
  lisp::EvalResult r = in.Evaluate(text);
  if (!r.ok) return !r.error.empty();
  (void)lisp::Interpreter::ToText(r.value, true);
  return true;
}

}  // namespace lispfuzz
