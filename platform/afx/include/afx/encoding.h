// Conversions between the texts in memory and the byte forms that files and
// peers use: GBK (Windows code page 936), UTF-8 and UTF-16LE.
#pragma once

#include <string>
#include <string_view>

#include "afx/cstring.h"

namespace afx {

// GBK bytes to text. Answers false when a byte sequence does not decode;
// badOffset (when given) then receives its byte offset. Nothing is dropped.
bool GbkDecode(std::string_view bytes, CString& text, size_t* badOffset = nullptr);

// Text to GBK bytes. Answers false when a character has no GBK form;
// badIndex (when given) receives its position in the text.
bool GbkEncode(const wxString& text, std::string& bytes, size_t* badIndex = nullptr);

// True when every character of text has a GBK form.
bool GbkCanHold(const wxString& text);

// UTF-8 with validation: false on a malformed sequence.
bool Utf8Decode(std::string_view bytes, CString& text, size_t* badOffset = nullptr);

// UTF-16LE bytes (an even count) to text and back.
CString Utf16LeDecode(std::string_view bytes);
std::string Utf16LeEncode(const wxString& text);

}  // namespace afx
