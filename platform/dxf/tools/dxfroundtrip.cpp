// dxfroundtrip IN OUT: reads a drawing into the database and writes it
// again, for tests and for trying real drawings by hand. With "-" as OUT
// it only reads. Exit status 0 on success, 1 on a read or write failure,
// 2 on wrong arguments.
#include <cstdio>
#include <cstring>
#include <string>

#include "arx/db/db.h"
#include "dxf/dxfformat.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: dxfroundtrip IN.dxf OUT.dxf|-\n");
    return 2;
  }
  qor::dxf::registerFileFormat();
  AcDbDatabase db(false);
  const std::wstring in = CString(argv[1]).ToStdWstring();
  if (Acad::ErrorStatus es = db.readDwgFile(in.c_str()); es != Acad::eOk) {
    std::fprintf(stderr, "dxfroundtrip: cannot read %s: %ls (%ls)\n", argv[1], db.lastFileError(),
                 acadErrorStatusText(es));
    return 1;
  }
  if (std::strcmp(argv[2], "-") == 0) return 0;
  const std::wstring out = CString(argv[2]).ToStdWstring();
  if (Acad::ErrorStatus es = db.saveAs(out.c_str()); es != Acad::eOk) {
    std::fprintf(stderr, "dxfroundtrip: cannot write %s: %ls (%ls)\n", argv[2], db.lastFileError(),
                 acadErrorStatusText(es));
    return 1;
  }
  return 0;
}
