// qorcalc: evaluates each line of standard input as a formula (with
// --numeric as a numeric expression) and prints one line per input line:
//   <type>\t<output>             type: text, integer, real or boolean;
//                                output as GetOutputString gives it
//   error\t<code>\t<error text>
// A line end inside a result or an error text is written as \n (\r for a
// carriage return, \t for a tab) so that every result stays on its line and
// in its column. Numeric results are written in the shortest decimal form
// that reads back to the same number. An input line longer than the text
// one evaluation may hold (1 MiB) is answered with an error line, unread.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "afx/cmdline.h"
#include "afx/encoding.h"
#include "afx/process.h"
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
    else if (c == '\t')
      out += "\\t";
    else
      out += c;
  }
  return out;
}

// No evaluation holds more text than this: a longer line is never stored
// whole (a line of 100 MB would take gigabytes on its way through).
constexpr size_t kLineLimit = static_cast<size_t>(CQORBaseStringAnalyse::kTextBudget);

// Reads one line without its line end; false at the end of the input. A
// line longer than kLineLimit is not kept: tooLong is set and the rest of it
// is skipped.
bool ReadLine(std::streambuf& in, std::string& line, bool& tooLong) {
  line.clear();
  tooLong = false;
  bool any = false;
  for (int c = in.sbumpc(); c != std::char_traits<char>::eof(); c = in.sbumpc()) {
    any = true;
    if (c == '\n') break;
    if (line.size() < kLineLimit)
      line.push_back(static_cast<char>(c));
    else
      tooLong = true;
  }
  if (!tooLong && !line.empty() && line.back() == '\r') line.pop_back();
  return any;
}

constexpr const char* kUsage =
    "usage: qorcalc [--numeric] < lines\n"
    "Evaluates each input line as a formula (--numeric: a numeric expression) and\n"
    "prints one line per input line: <type> TAB <output>, or error TAB <code> TAB <text>.\n";

}  // namespace

int main(int argc, char** argv) {
  afx::IgnoreFileSizeLimitSignal();
  if (afx::AsksForHelp(argc, argv)) return afx::ShowUsage(kUsage);
  bool numeric = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--numeric") != 0) return afx::UsageError("qorcalc", std::string("unknown option ") + argv[i], kUsage);
    numeric = true;
  }

  std::ios::sync_with_stdio(false);
  CQORBaseStringAnalyse analyser;
  CGetValFromString evaluator;
  std::string line;
  bool tooLong = false;
  while (ReadLine(*std::cin.rdbuf(), line, tooLong)) {
    if (tooLong) {
      std::cout << "error\t\tinput line longer than " << kLineLimit << " bytes\n";
      continue;
    }
    CString input;
    if (!afx::Utf8Decode(line, input)) {
      std::cout << "error\t\tinput line is not UTF-8\n";
      continue;
    }
    if (numeric) {
      double value = 0;
      const int code = evaluator.GetValue(input, value);
      if (code != 0) {
        std::cout << "error\t" << code << '\t' << OneLine(CGetValFromString::GetErrorText(code)) << '\n';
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
