// What the component and its helper program say to each other: fields of
// bytes, each ended by a NUL, on the helper's standard input (the request)
// and standard output (the answer). File names travel as the bytes they
// are, titles as UTF-8.
//
// Requests:  pages SOURCE
//            merge TARGET SOURCE…
//            outline SOURCE TARGET (TITLE PAGE PARENT)…   PARENT: the index
//                                                        of an earlier entry, or -1
// Answers:   ok VALUE                 (pages: the page count)
//            error WHICH REASON       WHICH: "source N" (0-based), "target" or ""
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pdfmerge::wire {

std::string Pack(const std::vector<std::string>& fields);
// The fields of bytes; false when the last one is not ended.
bool Unpack(std::string_view bytes, std::vector<std::string>& fields);

}  // namespace pdfmerge::wire
