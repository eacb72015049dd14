/*
 * Lets one panel run per runtime folder and lets a later one ask it to come to the front. A lock
 * file decides who is first. The first panel calls Listen, whose thread waits on a local socket; a
 * later one calls AskFirstToRaise, which sends "raise" and waits for "ok". Listen must only be
 * called when IsFirst is true, because it removes the existing socket file.
 */
#include "qorpanel/singleinstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <wx/defs.h>
#include <wx/snglinst.h>

#include <chrono>
#include <cstring>

#include "afx/folders.h"

namespace {

constexpr const char kName[] = "QORSOFTCONTROLCENTER";

bool MakeAddress(sockaddr_un& address) {
  const std::string path = CPanelInstance::SocketPath();
  // A path of exactly the array's size is refused too, as the closing null needs a byte.
  if (path.size() >= sizeof address.sun_path) return false;
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

}  // namespace

std::string CPanelInstance::SocketPath() { return afx::GetRuntimeFolder() + "/" + kName + ".sock"; }

CPanelInstance::CPanelInstance()
    : m_checker(std::make_unique<wxSingleInstanceChecker>(wxString(kName) + L".lock", wxString::FromUTF8(afx::GetRuntimeFolder()))) {}

CPanelInstance::~CPanelInstance() {
  if (m_thread.joinable()) {
    // The byte wakes the thread from poll. The descriptors are closed only after the join, since
    // the thread uses them until then.
    const char stop = 1;
    (void)!write(m_stop[1], &stop, 1);
    m_thread.join();
  }
  for (int fd : {m_listener, m_stop[0], m_stop[1]})
    if (fd >= 0) close(fd);
  // Only a panel that opened a listener removes the file, so a later panel leaves the first one's
  // socket alone.
  if (m_listener >= 0) unlink(SocketPath().c_str());
}

bool CPanelInstance::IsFirst() const { return !m_checker->IsAnotherRunning(); }

bool CPanelInstance::Listen(std::function<void()> raise) {
  sockaddr_un address;
  if (!MakeAddress(address) || pipe2(m_stop, O_CLOEXEC) != 0) return false;
  m_listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_listener < 0) return false;
  // A socket left by a panel that died: we hold the lock, so it is ours.
  unlink(address.sun_path);
  if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(m_listener, 4) != 0) return false;
  // raise is called on this thread, not on the caller's, so it must hand window work over to the
  // GUI thread.
  m_thread = std::thread([this, raise = std::move(raise)] {
    for (;;) {
      pollfd fds[2] = {{m_listener, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
      // An interrupted wait is simply started again.
      if (poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents) return;
      const int peer = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (peer < 0) continue;
      char request[16] = {};
      const ssize_t n = read(peer, request, sizeof request - 1);
      if (n > 0 && std::strncmp(request, "raise", 5) == 0) {
        raise();
        (void)!write(peer, "ok\n", 3);
      }
      close(peer);
    }
  });
  return true;
}

bool CPanelInstance::AskFirstToRaise(int timeoutMs) const {
  sockaddr_un address;
  if (!MakeAddress(address)) return false;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool answered = false;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && write(fd, "raise\n", 6) == 6) {
    pollfd p = {fd, POLLIN, 0};
    char reply[4] = {};
    // The time limit covers the wait for the reply. At most 3 bytes go into the zeroed 4, so the
    // text stays terminated.
    answered = poll(&p, 1, timeoutMs) == 1 && read(fd, reply, 3) >= 2 && std::strncmp(reply, "ok", 2) == 0;
  }
  close(fd);
  return answered;
}
