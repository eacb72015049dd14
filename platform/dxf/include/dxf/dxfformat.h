// The DXF codec as a drawing file format of the database: programs that
// read or write drawings call this once at start (more calls do nothing
// more). Files with any name but another registered format's are DXF.
#pragma once

namespace qor::dxf {

void registerFileFormat();

}  // namespace qor::dxf
