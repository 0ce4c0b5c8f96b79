// IPv4 TCP sockets over the POSIX socket interface.
#include "platform/tcp.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>

namespace platform {

namespace {

// Wraps POSIX stream sockets in plain TcpSocket records, each holding one descriptor and its last
// failure. A client calls tcpCreate, tcpSetNonBlocking, tcpStartConnect and tcpWaitConnected
// before it sends; a server calls tcpCreate, tcpListen and then tcpAccept for each peer. The waits
// go through waitFor, and tcpSendAll falls back on it when the send buffer is full. Failing system
// calls pass their errno to recordFailure, which sorts it into a kind that tcpLastError returns; a
// later success does not clear it, so it has meaning only after a call has reported failure.
void recordFailure(TcpSocket* socket, int error) {
  socket->lastErrno = error;
  if (error == EAGAIN || error == EWOULDBLOCK) {
    socket->lastError = kTcpWouldBlock;
  } else if (error == ECONNRESET || error == EPIPE) {
    socket->lastError = kTcpConnectionReset;
  } else {
    socket->lastError = kTcpOtherError;
  }
}

// The structure is zeroed first so its padding holds no stray bytes. Port and address are swapped
// to network order here: 0x7F000001 becomes the bytes 7F 00 00 01.
sockaddr_in toSockaddr(TcpEndpoint endpoint) {
  sockaddr_in address;
  std::memset(&address, 0, sizeof address);
  address.sin_family = AF_INET;
  address.sin_port = htons(endpoint.port);
  address.sin_addr.s_addr = htonl(endpoint.ip);
  return address;
}

TcpEndpoint fromSockaddr(const sockaddr_in& address) {
  return TcpEndpoint{ntohl(address.sin_addr.s_addr), ntohs(address.sin_port)};
}

// poll() on one descriptor; restarts after signals with the time that is left.
TcpWaitResult waitFor(TcpSocket* socket, short events, int32_t timeoutMs) {
  // poll() ignores a negative descriptor and would simply sleep, without limit for a negative
  // timeout, so a closed socket is turned away first.
  if (socket->fd < 0) {
    recordFailure(socket, EBADF);
    return kTcpWaitFailed;
  }
  // The deadline is fixed once, on a clock that does not jump when the system time is set. With
  // 500 ms asked and a signal after 200 ms, the next poll waits about 300 ms. A negative timeout
  // leaves the deadline unused.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
  for (;;) {
    int waitMs = -1;
    if (timeoutMs >= 0) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      // A deadline already passed must become 0, one last look without waiting, because a negative
      // value would make poll() wait forever.
      waitMs = static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
    }
    pollfd entry{socket->fd, events, 0};
    const int ready = ::poll(&entry, 1, waitMs);
    // Ready also covers an error or a hang-up, which poll() reports unasked; the following call on
    // the socket then tells which it was.
    if (ready > 0) return kTcpWaitReady;
    if (ready == 0) return kTcpWaitTimedOut;
    if (errno != EINTR) {
      recordFailure(socket, errno);
      return kTcpWaitFailed;
    }
  }
}

}  // namespace

bool tcpCreate(TcpSocket* socket) {
  // Closing first keeps a reused record from leaking its old descriptor. The record must therefore
  // be initialised, with fd at -1 or at a descriptor it owns.
  tcpClose(socket);
  socket->lastError = kTcpNoError;
  socket->lastErrno = 0;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (fd < 0) {
    recordFailure(socket, errno);
    return false;
  }
  socket->fd = fd;
  return true;
}

bool tcpSetNonBlocking(TcpSocket* socket) {
  // F_SETFL replaces the whole set of status flags, so the present ones are read and kept.
  const int flags = ::fcntl(socket->fd, F_GETFL, 0);
  if (flags < 0 || ::fcntl(socket->fd, F_SETFL, flags | O_NONBLOCK) != 0) {
    recordFailure(socket, errno);
    return false;
  }
  return true;
}

bool tcpSetKeepAlive(TcpSocket* socket) {
  const int on = 1;
  if (::setsockopt(socket->fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) != 0) {
    recordFailure(socket, errno);
    return false;
  }
  return true;
}

bool tcpSetReuseAddress(TcpSocket* socket) {
  const int on = 1;
  if (::setsockopt(socket->fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
    recordFailure(socket, errno);
    return false;
  }
  return true;
}

void tcpClose(TcpSocket* socket) {
  if (socket->fd >= 0) ::close(socket->fd);
  // The -1 marks the record closed, so a second close cannot hit a number the system has since
  // given to another descriptor.
  socket->fd = -1;
}

void tcpShutdown(TcpSocket* socket) {
  if (socket->fd >= 0) ::shutdown(socket->fd, SHUT_RDWR);
}

bool tcpIsOpen(const TcpSocket* socket) { return socket->fd >= 0; }

TcpEndpoint tcpLocalEndpoint(const TcpSocket* socket) {
  sockaddr_in address;
  socklen_t size = sizeof address;
  std::memset(&address, 0, sizeof address);
  if (socket->fd < 0 || ::getsockname(socket->fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    return TcpEndpoint{};
  }
  return fromSockaddr(address);
}

TcpConnectStart tcpStartConnect(TcpSocket* socket, TcpEndpoint to) {
  const sockaddr_in address = toSockaddr(to);
  if (::connect(socket->fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    return kTcpConnectDone;
  }
  // A connect interrupted by a signal goes on in the background just like a non-blocking one, so
  // both are finished through tcpWaitConnected.
  if (errno == EINPROGRESS || errno == EINTR) return kTcpConnectInProgress;
  recordFailure(socket, errno);
  return kTcpConnectFailed;
}

TcpWaitResult tcpWaitConnected(TcpSocket* socket, int32_t timeoutMs) {
  const TcpWaitResult waited = waitFor(socket, POLLOUT, timeoutMs);
  if (waited != kTcpWaitReady) return waited;
  // Writability only says that the attempt is over. SO_ERROR holds its outcome, 0 when connected,
  // and reading it also clears it, so it is recorded at once.
  int error = 0;
  socklen_t size = sizeof error;
  if (::getsockopt(socket->fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
  if (error != 0) {
    recordFailure(socket, error);
    return kTcpWaitFailed;
  }
  return kTcpWaitReady;
}

TcpWaitResult tcpWaitReadable(TcpSocket* socket, int32_t timeoutMs) { return waitFor(socket, POLLIN, timeoutMs); }

int32_t tcpSend(TcpSocket* socket, const void* data, size_t length) {
  const ssize_t sent = ::send(socket->fd, data, length, MSG_NOSIGNAL);
  if (sent < 0) {
    recordFailure(socket, errno);
    return -1;
  }
  return static_cast<int32_t>(sent);
}

// The limit starts anew at each wait: with 1000 ms, a peer that takes a few bytes every 900 ms
// never runs into it. Failure shows as a result below length, not as -1.
int32_t tcpSendAll(TcpSocket* socket, const void* data, size_t length, int32_t timeoutMs) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  size_t done = 0;
  while (done < length) {
    const ssize_t sent = ::send(socket->fd, bytes + done, length - done, MSG_NOSIGNAL);
    if (sent > 0) {
      done += static_cast<size_t>(sent);
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (waitFor(socket, POLLOUT, timeoutMs) == kTcpWaitReady) continue;
      // A timed-out wait records nothing itself, so the full buffer is noted here and tcpLastError
      // gives kTcpWouldBlock.
      recordFailure(socket, EAGAIN);
      break;
    }
    recordFailure(socket, sent < 0 ? errno : EPIPE);
    break;
  }
  return static_cast<int32_t>(done);
}

int32_t tcpReceive(TcpSocket* socket, void* buffer, size_t capacity) {
  for (;;) {
    const ssize_t received = ::recv(socket->fd, buffer, capacity, 0);
    if (received >= 0) return static_cast<int32_t>(received);
    if (errno == EINTR) continue;
    recordFailure(socket, errno);
    return -1;
  }
}

// MSG_DONTWAIT keeps this from blocking even on a blocking socket; with nothing queued it returns
// -1 and kTcpWouldBlock, while 0 means the peer has closed.
int32_t tcpPeek(TcpSocket* socket, void* buffer, size_t capacity) {
  for (;;) {
    const ssize_t received = ::recv(socket->fd, buffer, capacity, MSG_PEEK | MSG_DONTWAIT);
    if (received >= 0) return static_cast<int32_t>(received);
    if (errno == EINTR) continue;
    recordFailure(socket, errno);
    return -1;
  }
}

bool tcpListen(TcpSocket* socket, TcpEndpoint at, int32_t backlog) {
  const sockaddr_in address = toSockaddr(at);
  if (::bind(socket->fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    recordFailure(socket, errno);
    return false;
  }
  // A negative backlog asks for the system's largest queue.
  if (::listen(socket->fd, backlog < 0 ? SOMAXCONN : backlog) != 0) {
    recordFailure(socket, errno);
    return false;
  }
  return true;
}

bool tcpAccept(TcpSocket* listener, TcpSocket* client, TcpEndpoint* from) {
  sockaddr_in address;
  socklen_t size = sizeof address;
  std::memset(&address, 0, sizeof address);
  for (;;) {
    const int fd = ::accept4(listener->fd, reinterpret_cast<sockaddr*>(&address), &size, SOCK_CLOEXEC);
    if (fd >= 0) {
      // The client record is touched only once a connection exists, so a failed accept leaves it
      // as it was; the error goes to the listener.
      tcpClose(client);
      client->fd = fd;
      client->lastError = kTcpNoError;
      client->lastErrno = 0;
      if (from != nullptr) *from = fromSockaddr(address);
      return true;
    }
    if (errno == EINTR) continue;
    recordFailure(listener, errno);
    return false;
  }
}

TcpErrorKind tcpLastError(const TcpSocket* socket) { return socket->lastError; }

}  // namespace platform
