#include "afx/atomicfile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace afx {
namespace {

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

constexpr size_t kBufferSize = 1 << 16;

}  // namespace

CAtomicFile::~CAtomicFile() { Abort(); }

bool CAtomicFile::Open(const std::string& path, std::string* why) {
  Abort();
  m_path = path;
  m_tempPath = path + ".XXXXXX";
  m_fd = mkstemp(m_tempPath.data());
  if (m_fd < 0) {
    if (why) *why = path + ": " + std::strerror(errno);
    m_tempPath.clear();
    return false;
  }
  // Keep the mode an existing file had, else the usual 0644 under the umask.
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    fchmod(m_fd, st.st_mode & 07777);
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(m_fd, 0666 & ~mask);
  }
  m_failed = false;
  m_errno = 0;
  m_buffer.clear();
  return true;
}

bool CAtomicFile::Flush() {
  size_t done = 0;
  while (done < m_buffer.size()) {
    const ssize_t n = ::write(m_fd, m_buffer.data() + done, m_buffer.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      m_failed = true;
      m_errno = errno;
      break;
    }
    done += static_cast<size_t>(n);
  }
  m_buffer.clear();
  return !m_failed;
}

bool CAtomicFile::Write(const void* data, size_t size) {
  if (m_fd < 0 || m_failed) return false;
  m_buffer.append(static_cast<const char*>(data), size);
  if (m_buffer.size() >= kBufferSize) return Flush();
  return true;
}

bool CAtomicFile::Commit(std::string* why) {
  if (m_fd < 0) {
    if (why) *why = "file not open";
    return false;
  }
  Flush();
  if (!m_failed && fsync(m_fd) != 0) m_failed = true, m_errno = errno;
  if (::close(m_fd) != 0 && !m_failed) m_failed = true, m_errno = errno;
  m_fd = -1;
  if (!m_failed && std::rename(m_tempPath.c_str(), m_path.c_str()) != 0) m_failed = true, m_errno = errno;
  if (m_failed) {
    if (why) *why = m_path + ": " + std::strerror(m_errno);
    ::unlink(m_tempPath.c_str());
    m_tempPath.clear();
    return false;
  }
  // Make the rename itself durable.
  const int dir = ::open(FolderOf(m_path).c_str(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    fsync(dir);
    ::close(dir);
  }
  m_tempPath.clear();
  return true;
}

void CAtomicFile::Abort() {
  if (m_fd >= 0) {
    ::close(m_fd);
    m_fd = -1;
  }
  if (!m_tempPath.empty()) {
    ::unlink(m_tempPath.c_str());
    m_tempPath.clear();
  }
  m_buffer.clear();
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* why) {
  CAtomicFile f;
  if (!f.Open(path, why)) return false;
  f.Write(bytes);
  return f.Commit(why);
}

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string* why) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (why) *why = path + ": " + std::strerror(errno);
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    if (why) *why = path + ": read error";
    return false;
  }
  return true;
}

}  // namespace afx
