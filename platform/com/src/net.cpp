/*
 * Opens both ends of a Unix-domain stream connection and writes to it completely. Listen and
 * Connect first turn the path into an address, then return a non-blocking descriptor that the
 * caller owns, or -1 with the reason in why when one was passed. Connect also checks the user
 * behind the socket before handing it out, while Listen leaves that check to whoever accepts.
 * WriteAll expects such a non-blocking descriptor, since its timeout only acts when send reports a
 * full buffer.
 */
#include "net.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace com::net {

bool PeerUidAllowed(uid_t peer, uid_t self) { return peer == self; }

bool PeerIsSameUser(int fd, std::string* why) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) {
    if (why) *why = std::string("cannot read the peer's credentials: ") + std::strerror(errno);
    return false;
  }
  if (!PeerUidAllowed(cred.uid, geteuid())) {
    if (why) *why = "peer of user " + std::to_string(cred.uid) + " refused";
    return false;
  }
  return true;
}

namespace {

bool MakeAddress(const std::string& path, sockaddr_un* addr, std::string* why) {
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  // The size must stay below that of sun_path, so that the zeroed array keeps a terminating zero
  // after the copied bytes.
  if (path.empty() || path.size() >= sizeof addr->sun_path) {
    if (why) *why = "socket path empty or too long: " + path;
    return false;
  }
  std::memcpy(addr->sun_path, path.data(), path.size());
  return true;
}

}  // namespace

int Listen(const std::string& path, std::string* why) {
  sockaddr_un addr{};
  if (!MakeAddress(path, &addr, why)) return -1;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    if (why) *why = std::string("socket: ") + std::strerror(errno);
    return -1;
  }
  struct stat st {};
  // bind fails on an existing name, so a leftover socket is removed first; a file of another kind
  // stays and makes bind fail.
  if (lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) unlink(path.c_str());
  // The socket is created private: no window in which another user could
  // connect, whatever the folder's mode.
  const mode_t old = umask(0177);
  const int rc = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  umask(old);
  if (rc != 0 || listen(fd, 64) != 0) {
    if (why) *why = path + ": " + std::strerror(errno);
    close(fd);
    return -1;
  }
  return fd;
}

int Connect(const std::string& path, std::string* why) {
  sockaddr_un addr{};
  if (!MakeAddress(path, &addr, why)) return -1;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    if (why) *why = std::string("socket: ") + std::strerror(errno);
    return -1;
  }
  int rc;
  do {
    rc = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    if (why) *why = path + ": " + std::strerror(errno);
    close(fd);
    return -1;
  }
  // Checked before the caller gets the descriptor, so no request is ever sent to another user's
  // server.
  if (!PeerIsSameUser(fd, why)) {
    close(fd);
    return -1;
  }
  // Switched only now, so that connect above could block until the server's queue had room.
  const int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  return fd;
}

bool WriteAll(int fd, const char* data, size_t size, int timeoutMs) {
  while (size > 0) {
    // MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE that would end
    // the process.
    const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      const int rc = poll(&p, 1, timeoutMs);
      if (rc < 0 && errno == EINTR) continue;
      if (rc <= 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL))) return false;
      continue;
    }
    return false;
  }
  return true;
}

}  // namespace com::net
