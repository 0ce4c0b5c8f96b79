// IPv4 UDP sockets over the POSIX socket interface.
#include "platform/udp.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

// Wraps POSIX datagram sockets in plain UdpSocket records that hold a descriptor and the last
// failure. A receiver calls udpCreate and udpBind, then udpReceiveFrom; a sender can go straight
// from udpCreate to udpSendTo, since the system picks a local port at the first send. Failures go
// through recordFailure, and the recorded kind stays until udpClearError or udpCreate resets it.
// The two text helpers at the end work on host-order addresses and need no socket.
void recordFailure(UdpSocket* socket, int error) {
  socket->lastErrno = error;
  if (error == EAGAIN || error == EWOULDBLOCK) {
    socket->lastError = kUdpWouldBlock;
  } else if (error == EMSGSIZE) {
    socket->lastError = kUdpMessageTooLong;
  } else {
    socket->lastError = kUdpOtherError;
  }
}

// The only place where outgoing addresses change to network order; fromSockaddr is its inverse.
sockaddr_in toSockaddr(UdpEndpoint endpoint) {
  sockaddr_in address;
  std::memset(&address, 0, sizeof address);
  address.sin_family = AF_INET;
  address.sin_port = htons(endpoint.port);
  address.sin_addr.s_addr = htonl(endpoint.ip);
  return address;
}

UdpEndpoint fromSockaddr(const sockaddr_in& address) {
  return UdpEndpoint{ntohl(address.sin_addr.s_addr), ntohs(address.sin_port)};
}

}  // namespace

bool udpCreate(UdpSocket* socket) {
  // A record used before gives up its old descriptor here, so it must be initialised, with fd at
  // -1 or at a descriptor it owns.
  udpClose(socket);
  socket->lastError = kUdpNoError;
  socket->lastErrno = 0;
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
  if (fd < 0) {
    recordFailure(socket, errno);
    return false;
  }
  socket->fd = fd;
  return true;
}

bool udpBind(UdpSocket* socket, UdpEndpoint at) {
  const sockaddr_in address = toSockaddr(at);
  if (::bind(socket->fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    recordFailure(socket, errno);
    return false;
  }
  return true;
}

bool udpSetNonBlocking(UdpSocket* socket) {
  const int flags = ::fcntl(socket->fd, F_GETFL, 0);
  if (flags < 0 || ::fcntl(socket->fd, F_SETFL, flags | O_NONBLOCK) != 0) {
    recordFailure(socket, errno);
    return false;
  }
  return true;
}

// The system refuses sends to a broadcast address with EACCES until this option is set.
bool udpEnableBroadcast(UdpSocket* socket) {
  const int on = 1;
  if (::setsockopt(socket->fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
    recordFailure(socket, errno);
    return false;
  }
  return true;
}

// An empty endpoint stands for both a closed socket and a failed query; no error is recorded, as
// the socket is const.
UdpEndpoint udpLocalEndpoint(const UdpSocket* socket) {
  sockaddr_in address;
  socklen_t size = sizeof address;
  std::memset(&address, 0, sizeof address);
  if (socket->fd < 0 || ::getsockname(socket->fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    return UdpEndpoint{};
  }
  return fromSockaddr(address);
}

void udpClose(UdpSocket* socket) {
  if (socket->fd >= 0) ::close(socket->fd);
  socket->fd = -1;
}

bool udpIsOpen(const UdpSocket* socket) { return socket->fd >= 0; }

int32_t udpSendTo(UdpSocket* socket, const void* data, size_t length, UdpEndpoint to) {
  const sockaddr_in address = toSockaddr(to);
  const ssize_t sent =
      ::sendto(socket->fd, data, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  if (sent < 0) {
    recordFailure(socket, errno);
    return -1;
  }
  return static_cast<int32_t>(sent);
}

// A result of 0 is an empty datagram, not an end, because UDP has no closing.
int32_t udpReceiveFrom(UdpSocket* socket, void* buffer, size_t capacity, UdpEndpoint* from) {
  sockaddr_in address;
  socklen_t size = sizeof address;
  std::memset(&address, 0, sizeof address);
  // MSG_TRUNC makes the call report the datagram's real length, so a cut one is recognised.
  const ssize_t received =
      ::recvfrom(socket->fd, buffer, capacity, MSG_TRUNC, reinterpret_cast<sockaddr*>(&address), &size);
  if (received < 0) {
    recordFailure(socket, errno);
    return -1;
  }
  // The source is stored before the length check so that the caller learns who sent an oversized
  // datagram too.
  if (from != nullptr) *from = fromSockaddr(address);
  // With a capacity of 1024, a datagram of 1500 bytes gives 1500 here. The buffer then holds only
  // its first 1024 bytes and the rest is lost, so it is reported as an error.
  if (static_cast<size_t>(received) > capacity) {
    recordFailure(socket, EMSGSIZE);
    return -1;
  }
  return static_cast<int32_t>(received);
}

UdpErrorKind udpLastError(const UdpSocket* socket) { return socket->lastError; }

void udpClearError(UdpSocket* socket) {
  socket->lastError = kUdpNoError;
  socket->lastErrno = 0;
}

void udpAddressText(uint32_t ip, char out[16]) {
  std::snprintf(out, 16, "%u.%u.%u.%u", (ip >> 24) & 0xFFu, (ip >> 16) & 0xFFu, (ip >> 8) & 0xFFu, ip & 0xFFu);
}

// Writes to ip only after the whole text has passed, so a false result leaves the caller's value
// alone.
bool udpParseAddress(const char* text, uint32_t* ip) {
  if (text == nullptr) return false;
  uint32_t value = 0;
  const char* p = text;
  for (int part = 0; part < 4; ++part) {
    if (*p < '0' || *p > '9') return false;
    uint32_t number = 0;
    int digits = 0;
    while (*p >= '0' && *p <= '9') {
      number = number * 10 + static_cast<uint32_t>(*p - '0');
      // Checking after every digit keeps number far from overflow. Leading zeros count as digits
      // and are read as decimal: 010 is 10, but 0001 is refused.
      if (++digits > 3 || number > 255) return false;
      ++p;
    }
    value = (value << 8) | number;
    if (part < 3) {
      if (*p != '.') return false;
      ++p;
    }
  }
  // Text after the fourth number, even a space or a port, makes the address invalid.
  if (*p != '\0') return false;
  *ip = value;
  return true;
}

}  // namespace platform
