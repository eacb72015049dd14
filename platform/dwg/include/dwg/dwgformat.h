// The DWG codec as a drawing file format of the database: programs that
// open drawings call this once at start (more calls do nothing more).
// Files named *.dwg are read with it; writing DWG comes later, so saving
// such a name is refused.
#pragma once

namespace qor::dwg {

void registerFileFormat();

}  // namespace qor::dwg
