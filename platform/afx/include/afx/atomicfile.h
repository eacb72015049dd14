// Atomic replacement of a file: the data goes to a temporary file in the same
// folder, is flushed to disk, and is renamed over the target only when all of
// it was written. A run that stops or a program that dies leaves the old file
// whole.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace afx {

class CAtomicFile {
 public:
  CAtomicFile() = default;
  ~CAtomicFile();  // abandons an uncommitted file
  CAtomicFile(const CAtomicFile&) = delete;
  CAtomicFile& operator=(const CAtomicFile&) = delete;

  // Starts a new version of path; the target is untouched until Commit.
  bool Open(const std::string& path, std::string* why = nullptr);
  bool Write(const void* data, size_t size);
  bool Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }
  // Flushes, syncs and renames over the target. False (with the reason) when
  // any write failed; the target is then left as it was.
  bool Commit(std::string* why = nullptr);
  void Abort();
  bool IsOpen() const { return m_fd >= 0; }
  const std::string& Path() const { return m_path; }

 private:
  bool Flush();
  int m_fd = -1;
  bool m_failed = false;
  int m_errno = 0;
  std::string m_path;
  std::string m_tempPath;
  std::string m_buffer;
};

// Writes bytes as the new content of path, atomically.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* why = nullptr);

// Reads a whole file; false (with the reason) when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string* why = nullptr);

}  // namespace afx
