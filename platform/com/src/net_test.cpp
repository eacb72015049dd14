// The peer check of the wire's sockets.
#include "net.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "com/server.h"

namespace {

TEST(PeerCheckTest, OnlyOurOwnUserIsAllowed) {
  EXPECT_TRUE(com::net::PeerUidAllowed(1000, 1000));
  EXPECT_TRUE(com::net::PeerUidAllowed(0, 0));
  EXPECT_FALSE(com::net::PeerUidAllowed(0, 1000));  // not even root
  EXPECT_FALSE(com::net::PeerUidAllowed(1001, 1000));
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  std::string why;
  EXPECT_TRUE(com::net::PeerIsSameUser(pair[0], &why)) << why;
  close(pair[0]);
  close(pair[1]);
  EXPECT_FALSE(com::net::PeerIsSameUser(-1, &why));
}

TEST(PeerCheckTest, ASocketPathThatDoesNotFitIsRefused) {
  std::string why;
  EXPECT_EQ(com::net::Listen(std::string(200, 'x'), &why), -1);
  EXPECT_EQ(com::net::Connect("", &why), -1);
}

// Where this test may switch users (it runs as root), a client of another
// user reaches the socket and is turned away by the server.
TEST(PeerCheckTest, TheServerRefusesAnotherUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user";
  const CLSID clsid = {0x0F0E0D0C, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  com::CAutomationServer server({clsid}, [](REFCLSID, IDispatch**) { return E_FAIL; });
  ASSERT_TRUE(server.Start());
  const std::string path = server.SocketPath();
  const pid_t child = fork();
  if (child == 0) {
    // Another user for the peer credentials, root's file-system identity to
    // pass the private folder. Exit 0: refused (closed without a word).
    if (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 0) != 0 || setresuid(65534, 65534, 0) != 0) _exit(10);
    setfsuid(0);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.data(), path.size());
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) _exit(11);
    const char request[] = "{\"id\":1,\"op\":\"obj\",\"c\":\"{0F0E0D0C-0001-0002-0304-05060708090A}\"}\n";
    if (send(fd, request, sizeof request - 1, MSG_NOSIGNAL) < 0) _exit(0);  // already closed: refused
    char buf[64];
    const ssize_t n = read(fd, buf, sizeof buf);
    _exit(n == 0 || n < 0 ? 0 : 12);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(server.ClientCount(), 0);
  EXPECT_EQ(server.ProcessPendingCalls(), 0);  // nothing reached the objects
  server.Shutdown();
}

}  // namespace
