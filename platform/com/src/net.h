// Unix-domain sockets of the wire: creation, the peer's user check and
// complete writes on non-blocking sockets.
#pragma once

#include <sys/types.h>

#include <string>

namespace com::net {

// Only a peer of our own user may talk to us: the server refuses others,
// and a client refuses a server that is not ours.
bool PeerUidAllowed(uid_t peer, uid_t self);
// Reads SO_PEERCRED of a connected socket and applies PeerUidAllowed with
// our effective user id.
bool PeerIsSameUser(int fd, std::string* why = nullptr);

// A listening socket at path (mode 0600; an old socket file there is
// replaced). Non-blocking, close-on-exec. -1 with a reason on failure.
int Listen(const std::string& path, std::string* why = nullptr);
// A connected, non-blocking, close-on-exec socket; -1 with a reason.
int Connect(const std::string& path, std::string* why = nullptr);

// Writes all of data, waiting up to timeoutMs for room each time the
// socket is full. False when the peer is gone or the time ran out.
bool WriteAll(int fd, const char* data, size_t size, int timeoutMs);

}  // namespace com::net
