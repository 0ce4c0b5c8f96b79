// A small TCP/UDP connection that sends and receives whole messages, as a client (connect to a host
// and port) or as a server (an accept thread and one receive thread per client, at most 10). Messages
// travel either plain or scrambled in a frame that carries their length:
//   offset 0, 4 bytes: payload length n (big-endian)
//   offset 4, 4 bytes: the message seed, its four little-endian bytes scrambled with the seed
//                      (n + the scheme's frame constant), written big-endian
//   offset 8, n bytes: the payload scrambled with the message seed
// The game uses it as a TCP client for the advert servers; the server side, the UDP mode and the echo
// handler are complete but nothing in the game opens them.
//
// ResolveHostWithTimeout, the host-name look-up under a time limit, lives here as well.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/tcp.h"

inline constexpr int32_t kSocketModeServer = 0;
inline constexpr int32_t kSocketModeClient = 1;
inline constexpr int32_t kSocketProtocolTcp = 0;
inline constexpr int32_t kSocketProtocolUdp = 1;
inline constexpr int32_t kSocketMaxClients = 10;
inline constexpr int32_t kSocketNone = -1;
inline constexpr int32_t kSocketStatusTextSize = 201;
inline constexpr int32_t kSocketServerBufferSize = 1048576;
inline constexpr int32_t kSocketFrameHeaderSize = 8;
// Time limits of a client open.
inline constexpr int32_t kSocketLookupTimeoutMs = 5000;
inline constexpr int32_t kSocketConnectTimeoutMs = 5000;

// receiveMessage outcomes; receive() gives 0, 2, 3, or 4 when called on no connection.
inline constexpr int32_t kSocketReceiveDone = 0;
inline constexpr int32_t kSocketReceiveWouldBlock = 1;
inline constexpr int32_t kSocketReceiveError = 2;
inline constexpr int32_t kSocketReceiveClosed = 3;
inline constexpr int32_t kSocketReceiveNoConnection = 4;

// An IPv4 address and port in host byte order.
using SocketPeerAddress = platform::TcpEndpoint;

// Called on a server's receive thread with every message of a client.
using MessageHandler = void (*)(int32_t protocol, int32_t clientSocket, int32_t clientSlot, const uint8_t* data,
                                int32_t length, SocketPeerAddress peer, int32_t userValue);

// The result of a look-up: family, address length and the first address (host byte order).
struct HostLookupResult {
  int32_t addressFamily = 0;
  int32_t addressLength = 0;
  uint32_t* addresses = nullptr;  // one address
  int32_t addressCount = 0;
};

// Looks `name` up on a thread of its own and waits at most `timeoutMs`; none when the name has no
// address or the limit passed. The caller releases the result with freeHostLookupResult.
HostLookupResult* ResolveHostWithTimeout(const char* name, int32_t timeoutMs);
void freeHostLookupResult(HostLookupResult* result);
// The look-up error of this thread's last failed ResolveHostWithTimeout (0 after a time-out).
int32_t lastHostLookupError();

class SocketConnection {
 public:
  SocketConnection(int32_t mode, int32_t protocol, uint16_t port, const char* address, bool scrambled,
                   int32_t serverReceiveTimeoutSec, MessageHandler handler, int32_t retryWaitMs, int32_t maxClients,
                   int32_t backlog, int32_t versionMajor, int32_t versionMinor, int32_t userValue);
  ~SocketConnection();
  SocketConnection(const SocketConnection&) = delete;
  SocketConnection& operator=(const SocketConnection&) = delete;

  // One message; sets ok (failure text "Send failed: error = %d").
  void send(const void* data, int32_t length, const SocketPeerAddress* address);
  // One message into `buffer`: 0 done, 2 error, 3 closed (the socket is closed after 2 and 3).
  int32_t receive(void* buffer, int32_t size, int32_t* outLength, int32_t timeoutSec);
  // Closes the socket (a server also stops its threads and waits for them).
  void close();

  // One message from `socket`: 0 done, 1 would block (slept already), 2 error (outLength the error or
  // -1), 3 closed or no header within the time-out. A frame longer than `size` is an error.
  static int32_t receiveMessage(int32_t protocol, int32_t socket, uint8_t* buffer, int32_t size, int32_t* outLength,
                                int32_t retryWaitMs, SocketPeerAddress* peer, bool scrambled, int32_t timeoutSec);

  // The local port a server listens on (the one given, or the system's choice for port 0).
  uint16_t localPort() const;
  // Slots whose receive thread runs (a server).
  int32_t activeClientCount() const;

  int32_t mode = kSocketModeClient;
  int32_t protocol = kSocketProtocolTcp;
  int32_t retryWaitMs = 10;
  std::atomic<int32_t> m_sSocket{kSocketNone};
  std::thread serverThread;
  int32_t maxClients = kSocketMaxClients;
  std::atomic<int32_t> clientSockets[kSocketMaxClients];
  std::thread clientThreads[kSocketMaxClients];
  MessageHandler messageHandler = nullptr;
  int32_t userValue = 0;
  bool scrambled = false;
  SocketPeerAddress lastPeerAddress;
  int32_t serverReceiveTimeoutSec = 8;
  bool ok = false;
  char statusText[kSocketStatusTextSize] = {};
  uint16_t port = 0;
  // How long a server's receive thread waits after its client left before the slot is free again.
  int32_t closedClientPauseMs = 10000;

 private:
  void open(int32_t mode, int32_t protocol, uint16_t port, const char* address, bool scrambled,
            int32_t serverReceiveTimeoutSec, MessageHandler handler, int32_t retryWaitMs, int32_t maxClients,
            int32_t backlog, int32_t versionMajor, int32_t versionMinor, int32_t userValue);
  void fail(const char* format, int32_t value);
  void closeSocketOnly();
  static void acceptThread(SocketConnection* connection);
  static void clientReceiveThread(int32_t slot, SocketConnection* connection);
  void runReceiveLoop(int32_t slot);
  // Sleeps `ms` unless the server is stopping.
  void pauseUnlessStopping(int32_t ms);

  std::atomic<bool> stopping_{false};
  std::atomic<bool> slotBusy_[kSocketMaxClients];
  std::mutex peerMutex_;
};

// A TCP client connection to `host` on `port`, plain or scrambled, with no handler, a 10 ms retry wait
// and the client's limits; `timeoutSec` is its receive time-out.
inline SocketConnection clientTcpConnection(const char* host, uint16_t port, bool scrambled, int32_t timeoutSec) {
  return SocketConnection(kSocketModeClient, kSocketProtocolTcp, port, host, scrambled, timeoutSec, nullptr, 10,
                          kSocketMaxClients, 2147483647, 2, 0, 0);
}

// receive() on a connection that may be none: 4 for none.
int32_t receiveOnConnection(SocketConnection* connection, void* buffer, int32_t size, int32_t* outLength,
                            int32_t timeoutSec);

// The framed (or plain) send of `SocketConnection::send` on a given socket; false when the send failed.
bool sendScrambledMessage(int32_t protocol, int32_t socket, const void* data, int32_t length,
                          const SocketPeerAddress* address, bool scrambled = true);

// The handler used when a server has none: sends the message back after its 4-byte big-endian length.
void echoMessage(int32_t protocol, int32_t clientSocket, int32_t clientSlot, const uint8_t* data, int32_t length,
                 SocketPeerAddress peer, int32_t userValue);

// Builds the 8-byte frame header of a payload of `length` bytes scrambled with `seed`.
void writeSocketFrameHeader(uint8_t header[kSocketFrameHeaderSize], uint32_t length, uint32_t seed);
// Reads a frame header: the payload length and the message seed.
void readSocketFrameHeader(const uint8_t header[kSocketFrameHeaderSize], uint32_t* length, uint32_t* seed);
