// The containers of DWG files: the file header of each release family, the
// section locators (R13 to 2000), the page and section maps (2004 and
// later, 2007 with its own coding), and the sections they hold, unpacked.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "arx/db/dbmain.h"

namespace qor::dwg {

struct Section {
  std::string name;     // "AcDb:Header" …; R13 to 2000 sections get the same names
  std::string data;     // unpacked
  std::uint32_t id = 0; // its number in the file (locator record or section id)
};

struct FileSections {
  AcDb::AcDbDwgVersion version = AcDb::kDHL_Unknown;
  std::string versionName;  // "AC1015" …
  int maintenance = 0;
  int codepage = 0;         // the header's code page number
  std::uint32_t securityFlags = 0;
  // The sections that hold the drawing, each whole (the header and the
  // classes with their sentinels). R13 to 2000 keep objects at file
  // addresses: objects is then the whole file and the object map's
  // addresses are offsets into it.
  std::string_view header, classes, handles, objects;
  // Every section in file order, the ones above included, whole.
  std::vector<Section> sections;
  // The bytes of the file around the sections (file header, second header,
  // preview of R13 to 2000) kept for a later save.
  std::string fileHeader;
  const Section* find(std::string_view name) const;
};

// The release of a file from its first six bytes; kDHL_Unknown when they
// are no DWG release this reader knows.
AcDb::AcDbDwgVersion releaseOf(std::string_view magic);

// Reads the container of a whole file. On failure why says what is wrong
// and where, and the answer is false.
bool readSections(std::string_view file, FileSections& out, std::string& why);

// The container of 2007 (sections_r21.cpp).
bool readR21(std::string_view file, FileSections& out, std::string& why);

// The decompressors (exposed for tests).
bool decompressR18(std::string_view in, std::size_t outSize, std::string& out);
bool decompressR21(std::string_view in, std::size_t outSize, std::string& out);

// The sequence the 2004 file header is masked with.
std::string r18HeaderMask(std::size_t n);

// The name of a code page number of the file header, as $DWGCODEPAGE
// names it ("ANSI_1252"); "ANSI_1252" for numbers no table knows.
const char* codePageName(int number);

}  // namespace qor::dwg
