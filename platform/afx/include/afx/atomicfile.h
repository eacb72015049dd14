// Atomic replacement of a file: the data goes to a temporary file in the
// target's folder, is flushed to disk, and is renamed over the target only
// when all of it was written. A run that stops or a program that dies leaves
// the old file whole.
//
// The temporary file has no name while it is written (O_TMPFILE) where the
// file system allows, and gets one only for the rename. Elsewhere, and in
// the moment between the two steps, its name is ".qor-save.PID.START.XXXXXX"
// (the writing process and its start time): a later save into that folder
// removes such files whose process is gone.
//
// A large file is made durable while it is written, on a thread of its
// own, so that Commit waits only for what was written last.
//
// A large old version is not freed by the rename (freeing takes a while on
// some file systems): it keeps a temporary name through the rename, which
// a thread of its own removes after the save.
//
// Only a regular file is replaced. A symbolic link is written through: the
// file it points to is replaced in its own folder, and the link stays. A
// FIFO, device, folder or socket is refused.
//
// Paths are bytes as the system calls take them (see afx/filename.h); the
// reasons given back name no path, the caller puts the path it shows first.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace afx {

class CAtomicFile {
 public:
  CAtomicFile();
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
  // Why a write failed ("No space left on device" …); "" while none has.
  std::string WriteFailure() const;
  const std::string& Path() const { return m_path; }

  // For tests: writes with a named temporary file even where the file
  // system offers nameless ones.
  static void UseNamedTemporaryFilesOnly(bool on);
  // For tests: what makes the file durable behind the writing, in place of
  // fdatasync (nullptr: fdatasync again).
  static void UseFlushBehindTheWriting(int (*flush)(int fd));

 private:
  class Flusher;
  bool Flush();
  bool WriteOut(const char* data, size_t size);
  bool NameTemporaryFile();
  std::string NameOldVersion();
  int m_fd = -1;
  int m_dirFd = -1;
  bool m_nameless = false;
  bool m_failed = false;
  int m_errno = 0;
  std::string m_path;        // as given
  std::string m_targetName;  // the name in m_dirFd that is replaced
  std::string m_tempName;    // in m_dirFd; empty while nameless
  std::string m_buffer;
  size_t m_written = 0;        // bytes written to the file
  size_t m_writebackFrom = 0;  // bytes handed to the disk before this
  std::unique_ptr<Flusher> m_flusher;  // from the first step handed to the disk
};

// The prefix of temporary files of saves in progress (or cut short).
constexpr std::string_view kTemporaryFilePrefix = ".qor-save.";

// Removes the temporary files of saves whose process is gone from a folder
// (open as dirFd); the next save into a folder does it.
void RemoveAbandonedTemporaryFiles(int dirFd);

// A large file replaced by a save is freed after the save, on a thread of
// its own (it has a temporary name until then). Returns once every such
// file of this process is gone; the process does it at exit too.
void WaitUntilReplacedVersionsAreRemoved();

// Writes bytes as the new content of path, atomically.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* why = nullptr);

// Why something of this file mode is not a file to read or replace ("is a
// folder", "is a FIFO (named pipe)" …); "" for a regular file.
std::string NotRegularFileReason(unsigned mode);

// Reads a whole regular file; false (with the reason) when it cannot be
// read. Anything but a regular file is refused without being opened for
// long: a FIFO never blocks.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string* why = nullptr);

}  // namespace afx
