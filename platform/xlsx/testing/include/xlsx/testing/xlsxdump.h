// A workbook as openpyxl (/usr/bin/python3) reads it, for tests that check
// a written file with a reader of its own.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace xlsxtest {

struct CellFacts {
  std::string type;       // openpyxl's data type: "s" text, "n" number …
  std::string alignment;  // "left", "center" or "-"
  int rotation = 0;
  std::string left, top, right, bottom;  // "thin", "medium" or "-"
  std::string value;
  std::string Edges() const { return left + " " + top + " " + right + " " + bottom; }
};

struct SheetFacts {
  std::string name;
  bool active = false;
  std::vector<std::string> merges;  // "A1:G1", sorted
  std::map<int, double> rowHeights;
  std::map<std::string, double> columnWidths;  // by letters
  std::map<std::string, CellFacts> cells;       // by name ("B3")
  // The cell's value, "" for none.
  std::string Value(const std::string& cell) const;
  const CellFacts& At(const std::string& cell) const;
};

struct BookFacts {
  bool read = false;
  std::string error;  // the reader's output when it failed
  std::vector<SheetFacts> sheets;
  std::vector<std::string> Names() const;
};

BookFacts ReadWorkbook(const std::string& path);

}  // namespace xlsxtest
