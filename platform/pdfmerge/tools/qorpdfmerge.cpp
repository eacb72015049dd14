// qorpdfmerge: the helper program of the PDF-merge component. It reads one
// request from standard input and writes the answer to standard output (see
// src/wire.h); the component runs it for every merge, open and save, and
// ends it when it takes longer than the merge time allows.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "afx/cmdline.h"
#include "afx/process.h"
#include "pdfwork.h"
#include "wire.h"

namespace {

constexpr const char* kUsage =
    "usage: qorpdfmerge < request\n"
    "The helper program of the PDF-merge component: reads one request (fields ended by\n"
    "NUL: pages FILE | merge TARGET FILE... | outline FILE TARGET (TITLE PAGE PARENT)...)\n"
    "from standard input and writes the answer (ok VALUE | error WHICH REASON).\n";

pdfmerge::work::Outcome Handle(const std::vector<std::string>& f) {
  using namespace pdfmerge::work;
  const std::string op = f.empty() ? std::string() : f[0];
  if (op == "pages" && f.size() == 2) return CountPages(f[1]);
  if (op == "merge" && f.size() >= 2) return Merge(std::vector<std::string>(f.begin() + 2, f.end()), f[1]);
  if (op == "outline" && f.size() >= 3 && (f.size() - 3) % 3 == 0) {
    std::vector<OutlineItem> items;
    for (size_t i = 3; i < f.size(); i += 3) {
      char* end = nullptr;
      OutlineItem item;
      item.title = f[i];
      item.page = std::strtol(f[i + 1].c_str(), &end, 10);
      if (*end != 0) return Outcome{false, "", "", "请求无效"};
      item.parent = std::strtol(f[i + 2].c_str(), &end, 10);
      if (*end != 0) return Outcome{false, "", "", "请求无效"};
      items.push_back(item);
    }
    return WriteWithOutline(f[1], items, f[2]);
  }
  return Outcome{false, "", "", "请求无效"};
}

}  // namespace

int main(int argc, char** argv) {
  afx::IgnoreFileSizeLimitSignal();
  if (afx::AsksForHelp(argc, argv)) return afx::ShowUsage(kUsage);
  if (argc > 1) return afx::UsageError("qorpdfmerge", std::string("unknown option ") + argv[1], kUsage);
  std::string request((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  std::vector<std::string> fields;
  pdfmerge::work::Outcome outcome;
  if (!pdfmerge::wire::Unpack(request, fields))
    outcome = {false, "", "", "请求无效"};
  else
    outcome = Handle(fields);
  const std::string answer = outcome.ok ? pdfmerge::wire::Pack({"ok", outcome.value})
                                        : pdfmerge::wire::Pack({"error", outcome.which, outcome.reason});
  std::fwrite(answer.data(), 1, answer.size(), stdout);
  std::fflush(stdout);
  return outcome.ok ? 0 : 1;
}
