/*
 * Splits path strings and reads the times, size, line count or one line of a file on disk. The
 * size and line functions open the file through CRegularFile, whose destructor closes it on every
 * return; the time function queries the path without opening it. Text is scanned as raw bytes in
 * chunks of at most 64 KiB, so memory does not grow with the file, and only the wanted line is
 * decoded.
 */
#include "formula/fileinfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "afx/encoding.h"
#include "afx/filename.h"

namespace qorformula {
namespace {

// An open regular file, closed when the object goes.
class CRegularFile {
 public:
  explicit CRegularFile(const CString& path) {
    // O_NONBLOCK keeps open() from waiting on a pipe that has no writer. The type is tested
    // afterwards on the descriptor, so the test and the later reads concern the same file.
    m_fd = ::open(afx::FileNameToBytes(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (m_fd >= 0 && (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode))) Close();
    if (m_fd >= 0) m_size = st.st_size;
  }
  ~CRegularFile() { Close(); }
  CRegularFile(const CRegularFile&) = delete;
  CRegularFile& operator=(const CRegularFile&) = delete;

  bool IsOpen() const { return m_fd >= 0; }
  long long Size() const { return m_size; }
  // Calls take(bytes, count) for each chunk until it answers false or the
  // file ends; false when a read fails.
  template <typename Take>
  bool ForEachChunk(Take take) {
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
      if (n < 0) return false;
      if (n == 0 || !take(buffer, static_cast<size_t>(n))) return true;
    }
  }

 private:
  void Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
  }
  int m_fd = -1;
  long long m_size = 0;
};

}  // namespace

CString PathFileName(const CString& path) { return path.Mid(afx::LastPathSeparator(path) + 1); }

CString PathFolder(const CString& path) {
  const int sep = afx::LastPathSeparator(path);
  return sep < 0 ? path : path.Left(sep + 1);
}

bool ReadFileTimes(const CString& path, FileTimes& times) {
  const std::string name = afx::FileNameToBytes(path);
  struct statx st {};
  if (::statx(AT_FDCWD, name.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &st) == 0) {
    times.created = (st.stx_mask & STATX_BTIME) ? st.stx_btime.tv_sec : st.stx_ctime.tv_sec;
    times.modified = st.stx_mtime.tv_sec;
    times.accessed = st.stx_atime.tv_sec;
    return true;
  }
  // statx can fail where stat works, for instance on an old kernel, so stat decides whether the
  // file is there. It knows no birth time.
  struct stat plain {};
  if (::stat(name.c_str(), &plain) != 0) return false;
  times.created = plain.st_ctime;
  times.modified = plain.st_mtime;
  times.accessed = plain.st_atime;
  return true;
}

long long FileSizeBytes(const CString& path) {
  CRegularFile file(path);
  return file.IsOpen() ? file.Size() : -1;
}

long long CountFileLines(const CString& path) {
  CRegularFile file(path);
  if (!file.IsOpen()) return -1;
  long long lines = 0;
  // Starting with a line end makes an empty file count 0 lines. "a\nb" has one line end plus an
  // unfinished line, so 2; "a\nb\n" is 2 as well.
  char last = '\n';
  const bool ok = file.ForEachChunk([&](const char* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i)
      if (bytes[i] == '\n') ++lines;
    // n is at least 1 here: ForEachChunk stops at a read of zero bytes without calling.
    last = bytes[n - 1];
    return true;
  });
  if (!ok) return -1;
  return last == '\n' ? lines : lines + 1;
}

LineResult ReadFileLine(const CString& path, long long number, size_t maxBytes, CString& line,
                        CString* description) {
  CRegularFile file(path);
  if (!file.IsOpen()) return LineResult::CannotOpen;
  long long current = 1;
  bool found = false, complete = false, tooLong = false, first = true, utf8 = false;
  std::string bytes;
  const bool ok = file.ForEachChunk([&](const char* data, size_t n) {
    size_t i = 0;
    if (first) {
      first = false;
      utf8 = n >= 3 && static_cast<unsigned char>(data[0]) == 0xEF && static_cast<unsigned char>(data[1]) == 0xBB &&
             static_cast<unsigned char>(data[2]) == 0xBF;
      if (utf8) i = 3;
    }
    for (; i < n; ++i) {
      if (current == number) {
        found = true;
        const char* end = static_cast<const char*>(memchr(data + i, '\n', n - i));
        const size_t take = end ? static_cast<size_t>(end - (data + i)) : n - i;
        // Tested before appending, so the buffer never grows past maxBytes. A "\r" before the line
        // end counts towards the limit.
        if (bytes.size() + take > maxBytes) {
          tooLong = true;
          return false;
        }
        bytes.append(data + i, take);
        if (end) {
          complete = true;
          return false;
        }
        return true;
      }
      if (data[i] == '\n') ++current;
    }
    return true;
  });
  if (!ok) return LineResult::CannotOpen;
  if (tooLong) return LineResult::TooLong;
  if (!found) return LineResult::NoSuchLine;
  // Only a "\r" directly before "\n" belongs to the line end; one at the end of an unfinished last
  // line stays text.
  if (complete && !bytes.empty() && bytes.back() == '\r') bytes.pop_back();
  size_t bad = 0;
  const bool decoded = utf8 ? afx::Utf8Decode(bytes, line, &bad) : afx::GbkDecode(bytes, line, &bad);
  if (!decoded) {
    if (description)
      description->Format(L"%s第%lld行第%d个字节不是有效的%s文本", path, number, static_cast<int>(bad) + 1,
                          utf8 ? L"UTF-8" : L"GBK");
    return LineResult::BadText;
  }
  return LineResult::Ok;
}

}  // namespace qorformula
