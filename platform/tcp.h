// IPv4 TCP sockets: the only code of the program that calls the socket interface for streams.
// Clients connect without blocking and wait with limits; servers listen and accept. Addresses are in
// host byte order, as in udp.h. Sends never raise SIGPIPE: a peer that has gone shows as an error.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// An IPv4 address and port, both in host byte order (127.0.0.1 is 0x7F000001).
struct TcpEndpoint {
  uint32_t ip = 0;
  uint16_t port = 0;
};

// What the last failed call of a socket met.
enum TcpErrorKind : int32_t {
  kTcpNoError = 0,
  kTcpWouldBlock = 1,      // nothing pending, or the send buffer is full (non-blocking socket)
  kTcpConnectionReset = 2, // the peer reset the connection
  kTcpOtherError = 3,      // anything else: see lastErrno
};

struct TcpSocket {
  int fd = -1;
  TcpErrorKind lastError = kTcpNoError;
  int lastErrno = 0;  // the system's error number of the last failure (0 none)
};

// What a non-blocking connect did at once.
enum TcpConnectStart : int32_t {
  kTcpConnectDone = 0,        // connected at once (loopback may do this)
  kTcpConnectInProgress = 1,  // wait for writability to learn the outcome
  kTcpConnectFailed = 2,      // refused at once (error recorded)
};

// Outcome of a wait.
enum TcpWaitResult : int32_t {
  kTcpWaitReady = 1,
  kTcpWaitTimedOut = 0,
  kTcpWaitFailed = -1,  // error recorded (for a connect: the connect's own error)
};

// Creates an unconnected IPv4 stream socket; false (error recorded) when the system refuses.
bool tcpCreate(TcpSocket* socket);
bool tcpSetNonBlocking(TcpSocket* socket);
bool tcpSetKeepAlive(TcpSocket* socket);
// Lets a listening socket take a port that a closed one of this program still holds.
bool tcpSetReuseAddress(TcpSocket* socket);
// Closes the socket; safe on a closed or never opened one.
void tcpClose(TcpSocket* socket);
// Ends both directions without closing: a thread waiting on the socket wakes and reads the end.
void tcpShutdown(TcpSocket* socket);
bool tcpIsOpen(const TcpSocket* socket);
TcpEndpoint tcpLocalEndpoint(const TcpSocket* socket);

// Client side. The socket should be non-blocking for the wait to mean anything.
TcpConnectStart tcpStartConnect(TcpSocket* socket, TcpEndpoint to);
// Waits at most `timeoutMs` for a connect in progress to finish: ready when connected, failed when the
// connect failed (its error recorded), timed out otherwise.
TcpWaitResult tcpWaitConnected(TcpSocket* socket, int32_t timeoutMs);

// Waits at most `timeoutMs` (negative: without limit) until data, a closed peer or a pending client
// (listening socket) can be read.
TcpWaitResult tcpWaitReadable(TcpSocket* socket, int32_t timeoutMs);

// One send call; the number of bytes sent (maybe fewer than asked), or -1 with the error recorded.
int32_t tcpSend(TcpSocket* socket, const void* data, size_t length);
// Sends until every byte is sent, an error, or `timeoutMs` passes while the socket accepts nothing.
// The number of bytes sent (== length when all went).
int32_t tcpSendAll(TcpSocket* socket, const void* data, size_t length, int32_t timeoutMs);
// One receive call: the number of bytes (0 when the peer closed), or -1 with the error recorded.
int32_t tcpReceive(TcpSocket* socket, void* buffer, size_t capacity);
// Like tcpReceive, but leaves the data queued.
int32_t tcpPeek(TcpSocket* socket, void* buffer, size_t capacity);

// Server side: binds to `at` (ip 0 for every local address, port 0 lets the system choose) and listens.
bool tcpListen(TcpSocket* socket, TcpEndpoint at, int32_t backlog);
// Accepts one client into `client` (a new socket, blocking); its address into `from` when given.
bool tcpAccept(TcpSocket* listener, TcpSocket* client, TcpEndpoint* from);

TcpErrorKind tcpLastError(const TcpSocket* socket);

}  // namespace platform
