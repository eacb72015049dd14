// A binary copy of a drawing in text form: the same groups, each code in
// two bytes and each value by the kind of its code, as the binary form of
// the file format holds them. The DXF benchmark times the binary reader on
// copies of its drawings, and the reader's tests read copies against the
// text they were made from.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qor::dxf {

// How a copy puts group codes: in two bytes each, or as R12 files put
// them, in one byte, and from 255 on as the byte 255 and two bytes.
enum class CodeBytes { Two, OneAsR12 };

// The groups of ascii (a line for the code, one for the value; lines end
// in "\n" or "\r\n"; codes may stand between spaces) in binary form, up to
// and with "0 EOF" (the reading stops there). False, with why
// ("line 12: …"), for a group the binary form cannot hold as it stands: a
// code that is none, a number that does not read or does not fit its kind,
// a binary chunk that is not hex or longer than 255 bytes, a text with a
// zero byte, a code without its value. groupStarts, when given, gets where
// each group starts in binary.
bool binaryCopy(std::string_view ascii, std::string& binary, std::string& why,
                std::vector<size_t>* groupStarts = nullptr, CodeBytes codes = CodeBytes::Two);

// The same from the file asciiPath to the file binaryPath (written anew).
bool writeBinaryCopy(const std::string& asciiPath, const std::string& binaryPath, std::string& why);

}  // namespace qor::dxf
