// A DWG file's sections and object map as the tests read them, and a 2000
// file with one object's bytes changed, for the tests of what a drawing
// lacks of its file.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../catalog.h"
#include "../objects.h"
#include "../sections.h"

namespace dwgtest {

struct FileObjects {
  qor::dwg::FileSections sections;
  std::vector<qor::dwg::MapEntry> map;
};

inline void readFileObjects(const std::string& bytes, FileObjects& out) {
  std::string why;
  ASSERT_TRUE(qor::dwg::readSections(bytes, out.sections, why)) << why;
  ASSERT_TRUE(qor::dwg::readObjectMap(out.sections, out.map, why)) << why;
}

// One line of a 2000 file with its bytes changed: its CRC no longer
// holds, so a read loses it (handle says which).
inline std::string withOneObjectBroken(const std::string& bytes, std::uint64_t& handle) {
  FileObjects file;
  readFileObjects(bytes, file);
  for (const qor::dwg::MapEntry& e : file.map) {
    if (qor::dwg::objectHeadAt(file.sections, e.offset).type != qor::dwg::kLine) continue;
    std::string broken = bytes;
    broken[e.offset + 6] = static_cast<char>(broken[e.offset + 6] ^ 0x40);
    handle = e.handle;
    return broken;
  }
  ADD_FAILURE() << "no line";
  return bytes;
}

}  // namespace dwgtest
