// The module's resources (its icon), built into the module from the files
// under res/.
#pragma once

#include <cstddef>

struct KvtResource {
  const unsigned char* data = nullptr;
  std::size_t size = 0;
};

// The resource of that id; an empty one when there is none.
KvtResource KvtFindResource(int id);
