#include "afx/filename.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/strconv.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "afx/cstring.h"
#include "afx/encoding.h"

namespace afx {

namespace {
bool StandsForByte(char32_t cp) { return cp >= kFileNameByteBase && cp < kFileNameByteBase + 256; }
}  // namespace

std::wstring FileNameToText(std::string_view bytes) {
  std::wstring text;
  text.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    const size_t start = i;
    char32_t cp = 0;
    if (NextUtf8(bytes, i, cp) && !StandsForByte(cp)) {
      text.push_back(static_cast<wchar_t>(cp));
      continue;
    }
    // A byte that is not UTF-8, or a character that would read as one
    // standing for a byte: each byte stands for itself.
    const size_t end = i > start ? i : start + 1;
    for (size_t k = start; k < end; ++k)
      text.push_back(static_cast<wchar_t>(kFileNameByteBase + static_cast<unsigned char>(bytes[k])));
    i = end;
  }
  return text;
}

std::string FileNameToBytes(std::wstring_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (const wchar_t wc : text) {
    const auto cp = static_cast<char32_t>(wc);
    if (StandsForByte(cp)) bytes.push_back(static_cast<char>(cp - kFileNameByteBase));
    else AppendUtf8(bytes, cp);
  }
  return bytes;
}

std::string FileNameToBytes(const wxString& text) {
  return FileNameToBytes(std::wstring_view(text.wc_str(), text.length()));
}

void UseFileNameBytesInWx() {
  static wxMBConvUTF8 bytesAsCharacters(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA);
  static_assert(kFileNameByteBase == 0x100000, "wxWidgets maps a byte that is not UTF-8 to U+100000 + byte");
  wxConvFileName = &bytesAsCharacters;
}

std::wstring AbsoluteFileName(std::wstring_view name) {
  std::wstring full;
  if (name.empty() || name.front() != L'/') {
    std::string cwd(256, '\0');
    while (::getcwd(cwd.data(), cwd.size()) == nullptr && errno == ERANGE) cwd.resize(cwd.size() * 2);
    full = FileNameToText(cwd.c_str()) + L"/";
  }
  full.append(name);
  std::vector<std::wstring_view> parts;
  const std::wstring_view all(full);
  size_t at = 0;
  while (at < all.size()) {
    const size_t slash = std::min(all.find(L'/', at), all.size());
    const std::wstring_view part = all.substr(at, slash - at);
    if (part == L"..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != L".") {
      parts.push_back(part);
    }
    at = slash + 1;
  }
  std::wstring out;
  for (const std::wstring_view part : parts) out.append(L"/").append(part);
  return out.empty() ? L"/" : out;
}

size_t LastPathSeparator(std::wstring_view path) { return path.find_last_of(L"/\\"); }

int LastPathSeparator(const CString& path) {
  const size_t at = LastPathSeparator(std::wstring_view(path.wc_str(), path.length()));
  return at == std::wstring_view::npos ? -1 : static_cast<int>(at);
}

namespace {
bool StatOf(const CString& path, struct stat& st) {
  return !path.IsEmpty() && ::stat(FileNameToBytes(path).c_str(), &st) == 0;
}
bool IsOfType(const CString& path, mode_t type) {
  struct stat st {};
  return StatOf(path, st) && (st.st_mode & S_IFMT) == type;
}
}  // namespace

bool IsFolder(const CString& path) { return IsOfType(path, S_IFDIR); }

bool IsFile(const CString& path) { return IsOfType(path, S_IFREG); }

bool Exists(const CString& path) {
  struct stat st {};
  return StatOf(path, st);
}

int RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // Only a file system (or kernel) that has no such rename gets the link.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  return RenameNoReplaceByLink(from, to);
}

int RenameNoReplaceByLink(const std::string& from, const std::string& to) {
  // link() never replaces: an existing name fails it with EEXIST.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  if (::unlink(from.c_str()) != 0) {
    const int error = errno;
    ::unlink(to.c_str());
    return error;
  }
  return 0;
}

bool IsFileInUse(const std::string& path) {
  // No write bit at all is the read-only mark, which stops an administrator
  // too (root opens such a file for writing).
  struct stat info;
  if (::stat(path.c_str(), &info) != 0 || (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
  // O_NONBLOCK: a FIFO or a device must not hang the test.
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return true;
  bool inUse = false;
  if (::fcntl(fd, F_SETLEASE, F_WRLCK) == 0) {
    ::fcntl(fd, F_SETLEASE, F_UNLCK);
  } else {
    // EAGAIN/EBUSY: the file is open elsewhere. Other refusals (not the
    // owner, no leases on this file system) say nothing about that.
    inUse = errno == EAGAIN || errno == EBUSY;
  }
  ::close(fd);
  return inUse;
}

}  // namespace afx
