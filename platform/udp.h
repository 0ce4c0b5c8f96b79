// IPv4 UDP sockets: the only code of the program that calls the socket interface for datagrams.
// A socket is a plain record with its own last error; addresses are kept in host byte order and turned
// into the network's order only inside this layer. Nothing here blocks unless the caller leaves the
// socket blocking.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// An IPv4 address and port, both in host byte order (127.0.0.1 is 0x7F000001).
struct UdpEndpoint {
  uint32_t ip = 0;
  uint16_t port = 0;
};

// What the last failed call of a socket met.
enum UdpErrorKind : int32_t {
  kUdpNoError = 0,
  kUdpWouldBlock = 1,     // nothing pending, or the send buffer is full (non-blocking socket)
  kUdpMessageTooLong = 2, // a datagram larger than the receive buffer arrived and was dropped
  kUdpOtherError = 3,     // anything else: see lastErrno
};

struct UdpSocket {
  int fd = -1;
  UdpErrorKind lastError = kUdpNoError;
  int lastErrno = 0;  // the system's error number of the last failure (0 none)
};

inline constexpr uint32_t kUdpAnyAddress = 0;             // 0.0.0.0
inline constexpr uint32_t kUdpBroadcastAddress = 0xFFFFFFFFu;  // 255.255.255.255

// Creates an unbound IPv4 datagram socket; false (error recorded) when the system refuses.
bool udpCreate(UdpSocket* socket);
// Binds to `at` (kUdpAnyAddress for every local address; port 0 lets the system choose). A failed bind
// leaves the socket open and unbound, so another port can be tried.
bool udpBind(UdpSocket* socket, UdpEndpoint at);
bool udpSetNonBlocking(UdpSocket* socket);
bool udpEnableBroadcast(UdpSocket* socket);
// The address the socket is bound to (port 0 before a bind).
UdpEndpoint udpLocalEndpoint(const UdpSocket* socket);
// Closes the socket; safe on a closed or never opened one.
void udpClose(UdpSocket* socket);
bool udpIsOpen(const UdpSocket* socket);

// Sends one datagram; the number of bytes sent, or -1 with the error recorded.
int32_t udpSendTo(UdpSocket* socket, const void* data, size_t length, UdpEndpoint to);
// Receives one datagram of at most `capacity` bytes with its source. The number of bytes, or -1 with
// the error recorded: kUdpWouldBlock when nothing is pending, kUdpMessageTooLong when the datagram
// was larger than `capacity` (it is gone; `from` still names its source).
int32_t udpReceiveFrom(UdpSocket* socket, void* buffer, size_t capacity, UdpEndpoint* from);

// The last error and its clearing.
UdpErrorKind udpLastError(const UdpSocket* socket);
void udpClearError(UdpSocket* socket);

// "a.b.c.d" of an address (at most 15 characters and the NUL; `out` holds at least 16 bytes).
void udpAddressText(uint32_t ip, char out[16]);
// Reads a dotted address of four numbers 0-255; false for anything else.
bool udpParseAddress(const char* text, uint32_t* ip);

}  // namespace platform
