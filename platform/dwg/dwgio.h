// Reading DWG files into the database (internal to the codec; programs
// register it through dwg/dwgformat.h).
#pragma once

#include <string>
#include <string_view>

#include "arx/db/db.h"

namespace qor::dwg {

// Reads a DWG file into db, replacing what it held. On failure why says
// what is wrong and where (the section, the object), and db is left as a
// new drawing.
Acad::ErrorStatus readDrawing(AcDbDatabase& db, const std::string& path, std::string& why);
Acad::ErrorStatus readDrawingFromMemory(AcDbDatabase& db, std::string_view bytes, std::string& why);

}  // namespace qor::dwg
