// One input of the reader's fuzz target, shared with the test that replays
// its findings. An input that starts as a DWG file ("AC10…") is read whole:
// it reads or fails with a reason, and what reads saves as DWG in its
// release (or is refused with a reason) and reads again holding what it
// held. Any other input is one object: its first byte picks the release,
// the rest is the object as the file holds it (size, data, CRC), decoded as
// the reader does. Checksums are not checked while it runs, so that changed
// bytes get past them to the code behind.
#pragma once

#include <string>
#include <string_view>

namespace qor::dwg {

// Empty when the input was handled soundly; else what went wrong (crashes
// are the sanitizers' to catch).
std::string fuzzOne(std::string_view bytes);

}  // namespace qor::dwg
