#include <sched.h>

#include <algorithm>
#include <thread>

#include "arx/db/fileformats.h"
#include "dxf/dxfformat.h"
#include "dxfio.h"

namespace qor::dxf {

size_t helperThreadCount(size_t most) {
  cpu_set_t set;
  CPU_ZERO(&set);
  const int processors = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set)
                                                                     : static_cast<int>(std::thread::hardware_concurrency());
  return std::min<size_t>(most, processors > 1 ? static_cast<size_t>(processors - 1) : 0);
}

void registerFileFormat() {
  qarx::DrawingFileFormat format;
  format.name = "DXF";
  format.read = readDrawing;
  format.write = writeDrawing;
  format.writeToMemory = writeDrawingToMemory;
  format.readFromMemory = readDrawingFromMemory;
  qarx::RegisterDrawingFileFormat(format);
}

}  // namespace qor::dxf
