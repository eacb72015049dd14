// File names between the file system and the texts in memory. A file name
// on Linux is bytes; most are UTF-8, but one copied from Windows may be GBK
// or anything else. Such a name must still open, save and list: every byte
// that is not part of well-formed UTF-8 becomes the private-use character
// U+100000 + byte (wxWidgets' convention for the same case), and turns back
// into that byte on the way to the system call. A name that really holds a
// character of that range is taken byte by byte too, so that every name
// comes back as the bytes it was.
#pragma once

#include <string>
#include <string_view>

class CString;
class wxString;

namespace afx {

// The first of the 256 characters that stand for bytes.
constexpr char32_t kFileNameByteBase = 0x100000;

// Bytes from the file system (a path, a name read from a folder, a program
// argument) to text, losslessly.
std::wstring FileNameToText(std::string_view bytes);

// Text back to the bytes the system calls take.
std::string FileNameToBytes(std::wstring_view text);
// A CString (or any wxString) as it stands.
std::string FileNameToBytes(const wxString& text);
// A std::wstring or a wide C string converts to both of the above: these settle it.
inline std::string FileNameToBytes(const std::wstring& text) { return FileNameToBytes(std::wstring_view(text)); }
inline std::string FileNameToBytes(const wchar_t* text) { return FileNameToBytes(std::wstring_view(text)); }

// Makes wxWidgets' own file functions and file dialogs take and give names
// by the same convention (its converter for file names maps bytes that are
// not UTF-8 to the same characters). Call it after the toolkit has started:
// starting it sets a converter of its own.
void UseFileNameBytesInWx();

// The absolute form of a file name (the current folder before a relative
// one, "." and ".." taken out, repeated "/" made one), by the text alone:
// no link is followed, the file need not exist.
std::wstring AbsoluteFileName(std::wstring_view name);

// Where the last folder separator of a path stands: '/', or the '\\' of a
// path written on Windows (settings, lists and drawings made there).
// std::wstring_view::npos, or -1 for a CString, when there is none.
size_t LastPathSeparator(std::wstring_view path);
int LastPathSeparator(const CString& path);
// A std::wstring converts to both of the above: this one settles it.
inline size_t LastPathSeparator(const std::wstring& path) { return LastPathSeparator(std::wstring_view(path)); }

// Whether the path names a folder (a link to one counts).
bool IsFolder(const CString& path);
// Whether the path names a regular file (a link to one counts).
bool IsFile(const CString& path);
// Whether anything is there by that name (a link is followed).
bool Exists(const CString& path);

// Renames a file (paths as bytes) without ever taking another file's place:
// a name that exists, even one created a moment before, refuses with EEXIST.
// Returns 0 or the errno value. Every rename of a user's file goes through it.
int RenameNoReplace(const std::string& from, const std::string& to);
// The same by a hard link and the removal of the old name, for a file system
// without an atomic no-replace rename; RenameNoReplace falls back to it.
int RenameNoReplaceByLink(const std::string& from, const std::string& to);

// Whether another program has the file (path as bytes) in use, as far as
// Linux can tell without mandatory locks: it is read-only (no write bit) or
// cannot be opened for writing (no right), or a write lease on it is refused because some
// other open of it exists. A file system that grants no leases at all
// (network file systems) answers by the open alone.
bool IsFileInUse(const std::string& path);

}  // namespace afx
