// Reading and writing drawing files (DXF, ASCII and binary, releases R12
// to 2018) for the database. Internal to the library.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include "afx/process.h"
#include "arx/db/db.h"

namespace qor::dxf {

// Reads a DXF file into db, replacing what it held. On failure why says
// what is wrong and where ("line 12: …"), and db is left empty. Paths are
// the bytes the system calls take; why never names the path.
Acad::ErrorStatus readDrawing(AcDbDatabase& db, const std::string& path, std::string& why);
Acad::ErrorStatus readDrawingFromMemory(AcDbDatabase& db, std::string_view bytes, std::string& why);

// For tests: called after each part of a file being read comes in, with
// the bytes read so far (a test cuts the file short there). Empty: none.
void setPartReadHook(std::function<void(size_t)> hook);
// For tests: the size of the parts a file is read in (0: the usual size),
// from 8 KiB to 2 MiB. Small parts make a small file meet many part ends.
void setReadPartSize(size_t bytes);

// For tests: whether the reading waits for a helper to read each part
// after the first instead of reading a part no helper has taken yet itself,
// so that what the helpers read and build does not depend on the load of
// the machine.
void setReadingWaitsForHelpers(bool wait);

// For tests: how many entities of the last drawing read on this thread
// helper threads built ahead of the reading.
size_t entitiesBuiltAhead();

// For tests: the number of objects of a section written in one part on one
// thread (0: the usual number); a section of more parts is written on
// helper threads. SIZE_MAX: every section in one part, on the calling
// thread.
void setWritePartSize(size_t objects);

// The threads that may help reading or writing one drawing: one fewer than
// the processors this process may run on, and at most most.
size_t helperThreadCount(size_t most);

// Writing: seven at most. The writing thread only puts the parts in the
// file in order, so the formatting spreads over all of them.
inline size_t writeHelperThreadCount() { return helperThreadCount(7); }

// Reading: eight at most. The helpers turn the file into entities and the
// reading only adds them to the database, so the helpers are the slower
// side up to about eight of them.
inline size_t readHelperThreadCount() { return helperThreadCount(8); }

// The C library's heap step (how much a heap grows by at least) for the
// whole process while a file of fileSize bytes is read, and after it.
class HeapStepWhileReading {
 public:
  explicit HeapStepWhileReading(size_t fileSize);

  // For tests: the step reads have set (0: the C library's own).
  static size_t current();

 private:
  afx::HeapStep m_step;
};

// Writes db as ASCII DXF of the release, atomically.
Acad::ErrorStatus writeDrawing(AcDbDatabase& db, const std::string& path, AcDb::AcDbDwgVersion version,
                               std::string& why);
Acad::ErrorStatus writeDrawingToMemory(AcDbDatabase& db, AcDb::AcDbDwgVersion version, std::string& out,
                                       std::string& why);

// "AC1015" … for a release, and back (kDHL_Unknown when not known).
const char* versionName(AcDb::AcDbDwgVersion version);
AcDb::AcDbDwgVersion versionFromName(std::string_view name);

}  // namespace qor::dxf
