/*
 * Runs a Python script on a workbook file and turns its output into BookFacts. Each line holds
 * fields split by tabs, the first naming its kind: S opens a sheet, and M, R, W and C lines add
 * merges, row heights, column widths and cells to the sheet opened last. A sheet's own line must
 * therefore come before its details.
 */
#include "xlsx/testing/xlsxdump.h"

#include <sstream>

#include "testsupport/shell.h"

namespace xlsxtest {

std::string SheetFacts::Value(const std::string& cell) const {
  const auto it = cells.find(cell);
  return it == cells.end() ? std::string() : it->second.value;
}

const CellFacts& SheetFacts::At(const std::string& cell) const {
  // One shared object for cells the file does not have, static because At returns a reference.
  static const CellFacts none{"", "-", 0, "-", "-", "-", "-", ""};
  const auto it = cells.find(cell);
  return it == cells.end() ? none : it->second;
}

std::vector<std::string> BookFacts::Names() const {
  std::vector<std::string> names;
  for (const SheetFacts& sheet : sheets) names.push_back(sheet.name);
  return names;
}

BookFacts ReadWorkbook(const std::string& path) {
  BookFacts book;
  std::string output;
  const int status = qorshell::Run("/usr/bin/python3 " + qorshell::ShellQuoted(QOR_XLSX_DUMP) + " " +
                                       qorshell::ShellQuoted(path) + " 2>&1",
                                   &output);
  if (status != 0) {
    book.error = output;
    return book;
  }
  book.read = true;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> f;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
      f.push_back(line.substr(start, tab - start));
    f.push_back(line.substr(start));
    // The script's error stream is mixed in by 2>&1, so lines with too few fields are passed over.
    if (f.size() < 3) continue;
    if (f[0] == "S") {
      book.sheets.push_back({f[1], f[2] == "1", {}, {}, {}, {}});
      continue;
    }
    if (book.sheets.empty()) continue;
    SheetFacts& sheet = book.sheets.back();
    if (f[0] == "M") sheet.merges.push_back(f[2]);
    if (f[0] == "R" && f.size() >= 4) sheet.rowHeights[std::stoi(f[2])] = std::stod(f[3]);
    if (f[0] == "W" && f.size() >= 4) sheet.columnWidths[f[2]] = std::stod(f[3]);
    if (f[0] == "C" && f.size() >= 11)
      sheet.cells[f[2]] = {f[3], f[4], std::stoi(f[5]), f[6], f[7], f[8], f[9], f[10]};
  }
  return book;
}

}  // namespace xlsxtest
