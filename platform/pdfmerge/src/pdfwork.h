// The PDF work of the helper program, on libqpdf. Every input is read
// strictly: a file that qpdf can only read by repairing it, or with
// warnings, counts as damaged, so that a merge never quietly drops what it
// could not read. Outputs go through afx::CAtomicFile.
#pragma once

#include <string>
#include <vector>

namespace pdfmerge::work {

struct Outcome {
  bool ok = false;
  std::string value;   // ok: the answer's value
  std::string which;   // not ok: "source N", "target" or ""
  std::string reason;  // not ok: why, in UTF-8, naming no path
};

Outcome CountPages(const std::string& source);
Outcome Merge(const std::vector<std::string>& sources, const std::string& target);

struct OutlineItem {
  std::string title;  // UTF-8
  long page = 0;      // 0-based
  long parent = -1;   // index of an earlier item, -1 at the top
};
// Writes source to target with the items added to its outline.
Outcome WriteWithOutline(const std::string& source, const std::vector<OutlineItem>& items, const std::string& target);

}  // namespace pdfmerge::work
