#include "arx/db/fileformats.h"
#include "dxf/dxfformat.h"
#include "dxfio.h"

namespace qor::dxf {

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
