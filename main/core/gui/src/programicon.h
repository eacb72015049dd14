// The program icon's images (res/program*.png), built into the program by
// CMakeLists.txt.
#pragma once

#include <cstddef>
#include <vector>

struct ProgramIconImage {
  const unsigned char* data;
  std::size_t size;
};

std::vector<ProgramIconImage> ProgramIconImages();
