// qorcalc: evaluates each line of standard input as a formula (with
// --numeric as a numeric expression) and prints one line per input line:
//   <type>\t<output>             type: text, integer, real or boolean;
//                                output as GetOutputString gives it
//   error\t<code>\t<error text>
// A line end inside a result is written as \n (\r for a carriage return) so
// that every result stays on its line. Numeric results are written in the
// shortest decimal form that reads back to the same number.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "afx/encoding.h"
#include "formula/basestringanalyse.h"
#include "formula/getvalfromstring.h"

namespace {

const char* TypeName(int type) {
  switch (type) {
    case OVT_STRING: return "text";
    case OVT_INT: return "integer";
    case OVT_DOUBLE: return "real";
    case OVT_BOOL: return "boolean";
    default: return "none";
  }
}

std::string OneLine(const CString& text) {
  std::string out;
  for (char c : text.ToUtf8String()) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      out += c;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  bool numeric = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--numeric") == 0) {
      numeric = true;
    } else {
      std::fprintf(stderr,
                   "usage: qorcalc [--numeric] < lines\n"
                   "Evaluates each input line as a formula (--numeric: a numeric expression).\n");
      return std::strcmp(argv[i], "--help") == 0 ? 0 : 2;
    }
  }

  CQORBaseStringAnalyse analyser;
  CGetValFromString evaluator;
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    CString input;
    if (!afx::Utf8Decode(line, input)) {
      std::cout << "error\t\tinput line is not UTF-8\n";
      continue;
    }
    if (numeric) {
      double value = 0;
      const int code = evaluator.GetValue(input, value);
      if (code != 0) {
        std::cout << "error\t" << code << '\t' << CGetValFromString::GetErrorText(code).ToUtf8String() << '\n';
        continue;
      }
      char buffer[400];
      const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
      std::cout << "real\t" << std::string(buffer, result.ptr) << '\n';
      continue;
    }
    analyser.SetInputString(input);
    const int code = analyser.DoAnalyse();
    // Code 99 (nothing to evaluate) has no text; the analyser keeps the
    // previous error's.
    if (code != 0)
      std::cout << "error\t" << code << '\t' << (code == AEC_NOTHING ? "" : OneLine(analyser.GetAnalyseErrorInfo()))
                << '\n';
    else
      std::cout << TypeName(analyser.GetOutputType()) << '\t' << OneLine(analyser.GetOutputString()) << '\n';
  }
  return 0;
}
