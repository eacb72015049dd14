// Reading DWG files into the database (internal to the codec; programs
// register it through dwg/dwgformat.h).
#pragma once

#include <string>
#include <string_view>

#include "arx/db/db.h"

namespace qor::dwg {

// Reads a DWG file into db, replacing what it held. On failure why says
// what is wrong and where (the section, the object), not naming the file
// (the database does), and db is left as a new drawing; on success it says
// what the drawing lacks of the file (qarx::DrawingFileFormat::read).
Acad::ErrorStatus readDrawing(AcDbDatabase& db, const std::string& path, std::string& why);
Acad::ErrorStatus readDrawingFromMemory(AcDbDatabase& db, std::string_view bytes, std::string& why);

}  // namespace qor::dwg
