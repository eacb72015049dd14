// libFuzzer target of the DXF reader: any input either reads or gives an
// error, never a crash or a hang; what reads also writes, and what is
// written reads again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "../dxfio.h"
#include "arx/db/db.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  AcDbDatabase db(false);
  std::string why;
  if (qor::dxf::readDrawingFromMemory(db, bytes, why) != Acad::eOk) {
    if (why.empty()) __builtin_trap();  // a failure always says why
    return 0;
  }
  db.updateExt();
  std::string written;
  if (qor::dxf::writeDrawingToMemory(db, db.saveVersion(), written, why) != Acad::eOk) __builtin_trap();
  AcDbDatabase again(false);
  if (qor::dxf::readDrawingFromMemory(again, written, why) != Acad::eOk) {
    std::fprintf(stderr, "the copy does not read: %s\n", why.c_str());
    __builtin_trap();
  }
  return 0;
}
