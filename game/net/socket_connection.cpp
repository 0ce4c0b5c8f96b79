// The socket connection: client open, framed send and receive, the server's accept and receive
// threads, the echo handler and the host-name look-up.
#include "game/net/socket_connection.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "game/net/data_scrambler.h"
#include "game/net/online_scheme.h"
#include "platform/host_lookup.h"
#include "platform/udp.h"

namespace {

// Kept per thread, so look-ups running at the same time do not overwrite each other's error. A
// successful look-up leaves the old value in place, so it has meaning only right after a failure.
thread_local int32_t tLastLookupError = 0;

void trace(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
}

// Wraps a bare descriptor for one call. The wrapper does not own the socket, and its error fields
// belong to this copy alone, so an error must be read from the same wrapper that made the failing
// call.
platform::TcpSocket tcpOf(int32_t socket) {
  platform::TcpSocket s;
  s.fd = socket;
  return s;
}

platform::UdpSocket udpOf(int32_t socket) {
  platform::UdpSocket s;
  s.fd = socket;
  return s;
}

// A negative time is treated as 0.
void sleepMs(int32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms > 0 ? ms : 0)); }

// Most significant byte first: 0x01020304 is written as 01 02 03 04.
void putBigEndian(uint8_t* out, uint32_t value) {
  out[0] = static_cast<uint8_t>(value >> 24);
  out[1] = static_cast<uint8_t>(value >> 16);
  out[2] = static_cast<uint8_t>(value >> 8);
  out[3] = static_cast<uint8_t>(value);
}

uint32_t getBigEndian(const uint8_t* in) {
  return (static_cast<uint32_t>(in[0]) << 24) | (static_cast<uint32_t>(in[1]) << 16) |
         (static_cast<uint32_t>(in[2]) << 8) | in[3];
}

// Least significant byte first: 0x01020304 is written as 04 03 02 01.
void putLittleEndian(uint8_t* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t getLittleEndian(const uint8_t* in) {
  return static_cast<uint32_t>(in[0]) | (static_cast<uint32_t>(in[1]) << 8) | (static_cast<uint32_t>(in[2]) << 16) |
         (static_cast<uint32_t>(in[3]) << 24);
}

// The bytes a send puts on the wire: the frame, or the plain payload.
std::vector<uint8_t> wireMessage(const void* data, int32_t length, bool scrambled) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  // A negative length is treated as an empty message. In scrambled form that still yields a frame,
  // made of the header alone.
  const size_t n = length > 0 ? static_cast<size_t>(length) : 0;
  if (!scrambled) return std::vector<uint8_t>(bytes, bytes + n);
  std::vector<uint8_t> frame(kSocketFrameHeaderSize + n);
  // Each frame draws its own seed. The same seed goes into the header and scrambles the payload,
  // which is how the receiver can undo it.
  const uint32_t seed = nextScrambleSeed();
  writeSocketFrameHeader(frame.data(), static_cast<uint32_t>(n), seed);
  if (n > 0) {
    std::memcpy(frame.data() + kSocketFrameHeaderSize, bytes, n);
    scrambleBytes(frame.data() + kSocketFrameHeaderSize, static_cast<int32_t>(n), seed);
  }
  return frame;
}

// One send of the whole message; the system's error number, or 0.
int32_t sendWire(int32_t protocol, int32_t socket, const std::vector<uint8_t>& wire, const SocketPeerAddress* address) {
  if (address != nullptr && protocol == kSocketProtocolUdp) {
    platform::UdpSocket s = udpOf(socket);
    const int32_t sent = platform::udpSendTo(&s, wire.data(), wire.size(), {address->ip, address->port});
    // When the system gave no error number, -1 stands in for it, because 0 would be read as
    // success.
    return sent < 0 ? (s.lastErrno != 0 ? s.lastErrno : -1) : 0;
  }
  // An address combined with a protocol that is neither UDP nor TCP sends nothing and reports 0.
  if (address != nullptr && protocol != kSocketProtocolTcp) return 0;
  // A stream send goes on until every byte is out, an error, or 5 s without progress.
  platform::TcpSocket s = tcpOf(socket);
  const int32_t sent = platform::tcpSendAll(&s, wire.data(), wire.size(), 5000);
  // Anything short of the full length is a failure, because a peer that got half a frame would
  // take the next message for the rest of it.
  if (sent == static_cast<int32_t>(wire.size())) return 0;
  return s.lastErrno != 0 ? s.lastErrno : -1;
}

}  // namespace

// ---- Frame header ----

void writeSocketFrameHeader(uint8_t header[kSocketFrameHeaderSize], uint32_t length, uint32_t seed) {
  // The length goes out in clear, because the receiver needs it to recover the seed: the seed is
  // scrambled with a key made from the length and the scheme's constant.
  putBigEndian(header, length);
  uint8_t protectedSeed[4];
  putLittleEndian(protectedSeed, seed);
  scrambleBytes(protectedSeed, 4, length + onlineScheme().frameSeedConstant);
  // The scrambled seed is read as little-endian and written as big-endian, which reverses its
  // bytes on the wire: a b c d leaves as d c b a. The reader reverses them back before it
  // unscrambles, so both functions must change together.
  putBigEndian(header + 4, getLittleEndian(protectedSeed));
}

void readSocketFrameHeader(const uint8_t header[kSocketFrameHeaderSize], uint32_t* length, uint32_t* seed) {
  *length = getBigEndian(header);
  uint8_t protectedSeed[4];
  // Restores the byte order that the scrambling worked on. The length has to be read by now, since
  // it is part of the key.
  putLittleEndian(protectedSeed, getBigEndian(header + 4));
  unscrambleBytes(protectedSeed, 4, *length + onlineScheme().frameSeedConstant);
  *seed = getLittleEndian(protectedSeed);
}

// ---- Host-name look-up ----

HostLookupResult* ResolveHostWithTimeout(const char* name, int32_t timeoutMs) {
  const platform::HostLookupAnswer answer = platform::resolveHostWithTimeout(name, timeoutMs);
  if (!answer.found) {
    // A look-up that ran out of time is recorded as error 0, which sets it apart from a failure
    // that has a code.
    tLastLookupError = answer.timedOut ? 0 : answer.errorCode;
    return nullptr;
  }
  // The result and its address array are allocated here and belong to the caller, who releases
  // them with freeHostLookupResult. The array holds a single address.
  auto* result = new HostLookupResult;
  result->addressFamily = platform::kHostAddressFamilyIpv4;
  result->addressLength = platform::kHostAddressLengthIpv4;
  result->addresses = new uint32_t[1]{answer.ip};
  result->addressCount = 1;
  return result;
}

void freeHostLookupResult(HostLookupResult* result) {
  if (result == nullptr) return;
  // The array was made with new[], so it needs delete[], and it must go before the struct that
  // points to it.
  delete[] result->addresses;
  delete result;
}

int32_t lastHostLookupError() { return tLastLookupError; }

// ---- Open and close ----

SocketConnection::SocketConnection(int32_t mode, int32_t protocol, uint16_t port, const char* address,
                                   bool scrambled, int32_t serverReceiveTimeoutSec, MessageHandler handler,
                                   int32_t retryWaitMs, int32_t maxClients, int32_t backlog, int32_t versionMajor,
                                   int32_t versionMinor, int32_t userValue) {
  for (int32_t i = 0; i < kSocketMaxClients; ++i) {
    // The slots must be marked empty before open runs, since open may start the accept thread,
    // which searches them straight away.
    clientSockets[i].store(kSocketNone);
    slotBusy_[i].store(false);
  }
  open(mode, protocol, port, address, scrambled, serverReceiveTimeoutSec, handler, retryWaitMs, maxClients, backlog,
       versionMajor, versionMinor, userValue);
}

// Waits for the threads to end, because they use this object's members until they return.
SocketConnection::~SocketConnection() { close(); }

// Records a failure without throwing; callers find it in ok and statusText. A format without a
// placeholder simply ignores the value.
void SocketConnection::fail(const char* format, int32_t value) {
  ok = false;
  std::snprintf(statusText, sizeof statusText, format, value);
}

void SocketConnection::open(int32_t mode_, int32_t protocol_, uint16_t port_, const char* address,
                            bool scrambled_, int32_t serverReceiveTimeoutSec_, MessageHandler handler,
                            int32_t retryWaitMs_, int32_t maxClients_, int32_t backlog, int32_t versionMajor,
                            int32_t versionMinor, int32_t userValue_) {
  std::snprintf(statusText, sizeof statusText, "fine\n");
  ok = true;
  mode = mode_;
  protocol = protocol_;
  port = port_;
  scrambled = scrambled_;
  serverReceiveTimeoutSec = serverReceiveTimeoutSec_;
  messageHandler = handler;
  retryWaitMs = retryWaitMs_;
  // Limited to the size of the slot arrays, since the accept thread uses it as its loop bound. A
  // negative value becomes 0, and with 0 no slot is ever free, so a TCP server accepts nobody.
  maxClients = maxClients_ < 0 ? 0 : (maxClients_ > kSocketMaxClients ? kSocketMaxClients : maxClients_);
  userValue = userValue_;

  // The socket interface of this system is always there; only the version the callers ask for is offered.
  if (versionMajor != 2 || versionMinor != 0) {
    fail("No usable socket library\n", 0);
    return;
  }

  uint32_t ip = 0;
  if (address == nullptr) {
    // Without an address a server listens on every local interface, and a client goes to this
    // machine, 127.0.0.1.
    ip = mode == kSocketModeServer ? 0 : 0x7F000001u;
  } else if ((address[0] >= 'a' && address[0] <= 'z') || (address[0] >= 'A' && address[0] <= 'Z')) {
    HostLookupResult* found = ResolveHostWithTimeout(address, kSocketLookupTimeoutMs);
    if (found == nullptr) {
      ok = false;
      // The name is cut to 150 characters so that a long one does not push the error number out of
      // the text.
      std::snprintf(statusText, sizeof statusText, "Client: Cannot resolve address [%.150s]: Error %d", address,
                    lastHostLookupError());
      return;
    }
    // The address is copied out before the result that holds it is freed.
    ip = found->addresses[0];
    freeHostLookupResult(found);
  } else if (!platform::udpParseAddress(address, &ip)) {
    ip = 0;  // not a dotted address: like the system's converter, it names no host
  }

  if (protocol == kSocketProtocolUdp) {
    platform::UdpSocket s;
    if (!platform::udpCreate(&s)) {
      fail("socket() failed with error %d", s.lastErrno);
      return;
    }
    // A client binds to any local address on the port; a server to its own address.
    if (!platform::udpBind(&s, {mode == kSocketModeServer ? ip : 0u, port})) {
      // The error number is read from the wrapper before the socket is closed.
      fail("bind() failed with error %d", s.lastErrno);
      platform::udpClose(&s);
      return;
    }
    m_sSocket.store(s.fd);
    // A UDP client is ready as soon as it is bound. It has no thread and no fixed peer, so each
    // send has to name its address.
    if (mode == kSocketModeClient) return;
  } else if (mode == kSocketModeClient) {
    platform::TcpSocket s;
    if (!platform::tcpCreate(&s)) {
      fail("socket() failed with error %d", s.lastErrno);
      return;
    }
    // Must come before the connect: only a non-blocking connect returns at once and lets the wait
    // below limit how long an unreachable host can hold up the caller.
    platform::tcpSetNonBlocking(&s);
    const platform::TcpConnectStart start = platform::tcpStartConnect(&s, {ip, port});
    if (start == platform::kTcpConnectFailed) {
      // The text always carries -1 here, not the system's error number.
      fail("Socket not in block mode : %d", -1);
      platform::tcpClose(&s);
      return;
    }
    // A connect that completes at once (loopback) is as good as one that completes later.
    if (start == platform::kTcpConnectInProgress &&
        platform::tcpWaitConnected(&s, kSocketConnectTimeoutMs) != platform::kTcpWaitReady) {
      fail("Slect error, host not found!", 0);
      platform::tcpClose(&s);
      return;
    }
    platform::tcpSetKeepAlive(&s);
    // The descriptor is published only once the connection stands, so other code never picks up a
    // half-open socket.
    m_sSocket.store(s.fd);
    return;
  } else {
    platform::TcpSocket s;
    if (!platform::tcpCreate(&s)) {
      fail("socket() failed with error %d", s.lastErrno);
      return;
    }
    trace("m_sSocket = %d\n", s.fd);
    // Has to be set before the port is bound. It lets a restarted server take its port again while
    // old connections are still timing out.
    platform::tcpSetReuseAddress(&s);
    if (!platform::tcpListen(&s, {ip, port}, backlog)) {
      // tcpListen covers both the bind and the listen, so the error number decides which step the
      // text names: an address in use or a denied port points to the bind, and everything else to
      // the listen.
      fail(s.lastErrno == EADDRINUSE || s.lastErrno == EACCES ? "bind() failed with error %d"
                                                               : "listen() failed with error %d",
           s.lastErrno);
      platform::tcpClose(&s);
      return;
    }
    // Stored before the thread starts, because acceptThread reads it as its first step.
    m_sSocket.store(s.fd);
  }

  // A server: the accept thread.
  try {
    // Comes last on purpose: the thread reads the fields set above without a lock, so they must
    // all be final by now.
    serverThread = std::thread(acceptThread, this);
  } catch (const std::system_error& error) {
    // The socket stays open after this failure, and close() releases it later; the thread object
    // is not joinable, so close() skips the join.
    fail("CreateThread for main thread failed with error %d", error.code().value());
  }
}

// Asks the system which port is bound. When port 0 was requested the system picks one, and this
// returns the real number while the port member still holds 0.
uint16_t SocketConnection::localPort() const {
  platform::TcpSocket s = tcpOf(m_sSocket.load());
  return platform::tcpLocalEndpoint(&s).port;
}

// The slots are read one after another without a lock, so the total can be slightly out of date
// while clients come and go. A running UDP server counts as one client, because its receive loop
// occupies slot 0.
int32_t SocketConnection::activeClientCount() const {
  int32_t count = 0;
  for (int32_t i = 0; i < kSocketMaxClients; ++i) count += slotBusy_[i].load() ? 1 : 0;
  return count;
}

void SocketConnection::closeSocketOnly() {
  // The exchange takes the descriptor and empties the member in one step, so two callers cannot
  // both close it. This also makes repeated calls harmless, such as close() after a failed
  // receive.
  const int32_t socket = m_sSocket.exchange(kSocketNone);
  if (socket == kSocketNone) return;
  sleepMs(1);
  platform::TcpSocket s = tcpOf(socket);
  platform::tcpClose(&s);
  sleepMs(1);
}

// Stops the threads first and closes the main socket last. The stop flag must be set before
// clients are shut down and threads are joined, because the loops test it to decide whether to go
// on.
void SocketConnection::close() {
  stopping_.store(true);
  // Wake receive threads that wait on their clients; they close their own sockets.
  for (int32_t i = 0; i < kSocketMaxClients; ++i) {
    const int32_t socket = clientSockets[i].load();
    // On a UDP server slot 0 holds the main socket itself and not a client's, so it is left out
    // here.
    if (socket != kSocketNone && !(protocol == kSocketProtocolUdp && socket == m_sSocket.load())) {
      platform::TcpSocket s = tcpOf(socket);
      platform::tcpShutdown(&s);
    }
  }
  // The accept thread is joined before the client threads because it is the one that creates them;
  // once it is gone, the loop below sees the final set.
  if (serverThread.joinable()) serverThread.join();
  for (int32_t i = 0; i < kSocketMaxClients; ++i) {
    if (clientThreads[i].joinable()) clientThreads[i].join();
  }
  // The accept thread and the UDP loop work on this descriptor, so it is closed only after both
  // have ended.
  closeSocketOnly();
}

// ---- Send and receive ----

void SocketConnection::send(const void* data, int32_t length, const SocketPeerAddress* address) {
  const int32_t error = sendWire(protocol, m_sSocket.load(), wireMessage(data, length, scrambled), address);
  if (error != 0) {
    fail("Send failed: error = %d", error);
    return;
  }
  // The flag follows the latest call, so a send that succeeds sets it again after an earlier
  // failed one. The status text is not rewritten.
  ok = true;
}

// Sends on a bare socket for code that has no connection object, such as a message handler, which
// is given only the protocol and the socket. The scrambled flag must match the receiving side, or
// the peer will misread the bytes.
bool sendScrambledMessage(int32_t protocol, int32_t socket, const void* data, int32_t length,
                          const SocketPeerAddress* address, bool scrambled) {
  const int32_t error = sendWire(protocol, socket, wireMessage(data, length, scrambled), address);
  if (error != 0) {
    std::fprintf(stderr, "send() failed: error %d\n", error);
    return false;
  }
  if (protocol == kSocketProtocolUdp) trace("UDP server looping back for more requests\n");
  return true;
}

// Blocks until receiveMessage gives something other than "would block", and returns 0 once a
// message is in the buffer. Any other outcome clears ok, sets the status text and closes the
// socket, so the connection has to be opened again before further use.
int32_t SocketConnection::receive(void* buffer, int32_t size, int32_t* outLength, int32_t timeoutSec) {
  int32_t outcome;
  SocketPeerAddress peer;
  do {
    // There is no pause in this loop because receiveMessage sleeps for retryWaitMs itself before
    // it reports that nothing is there.
    outcome = receiveMessage(protocol, m_sSocket.load(), static_cast<uint8_t*>(buffer), size, outLength,
                             retryWaitMs, &peer, scrambled, timeoutSec);
  } while (outcome == kSocketReceiveWouldBlock);
  if (outcome == kSocketReceiveDone) return 0;
  ok = false;
  if (outcome == kSocketReceiveClosed) {
    std::snprintf(statusText, sizeof statusText, "Server closed connection");
    closeSocketOnly();
    return kSocketReceiveClosed;
  }
  if (outcome == kSocketReceiveError) {
    // On an error outLength carries the system's error number instead of a length, or -1 if the
    // message was rejected for its form.
    std::snprintf(statusText, sizeof statusText, "Receive failed: error = %d", *outLength);
  } else {
    std::snprintf(statusText, sizeof statusText, "STRANGE, SHOULD NEVER HAPPEN!!!  rr = %d", outcome);
    *outLength = -1;
  }
  closeSocketOnly();
  return kSocketReceiveError;
}

int32_t receiveOnConnection(SocketConnection* connection, void* buffer, int32_t size, int32_t* outLength,
                            int32_t timeoutSec) {
  if (connection == nullptr) return kSocketReceiveNoConnection;
  return connection->receive(buffer, size, outLength, timeoutSec);
}

// Reads one message in one of three ways: a whole datagram, a plain stream until it pauses or
// ends, or a framed stream with header and payload. It touches no connection members, so client
// and server threads can share it. The length is meaningful only when the outcome is "done"; until
// then it holds -1 or an error number.
int32_t SocketConnection::receiveMessage(int32_t protocol, int32_t socket, uint8_t* buffer, int32_t size,
                                         int32_t* outLength, int32_t retryWaitMs, SocketPeerAddress* peer,
                                         bool scrambled, int32_t timeoutSec) {
  *outLength = -1;
  if (socket == kSocketNone) return kSocketReceiveError;
  // Seconds become milliseconds, so 5 gives 5000, and every negative value is reduced to -1.
  const int32_t timeoutMs = timeoutSec < 0 ? -1 : timeoutSec * 1000;

  if (protocol == kSocketProtocolUdp) {
    // A datagram carries a whole message (the frame, or the plain payload).
    platform::UdpSocket s = udpOf(socket);
    // Room for the header is added on top of the caller's size, so a payload that exactly fills
    // the caller's buffer still fits when framed.
    std::vector<uint8_t> datagram(static_cast<size_t>(size > 0 ? size : 0) + (scrambled ? kSocketFrameHeaderSize : 0));
    platform::UdpEndpoint from;
    const int32_t got = platform::udpReceiveFrom(&s, datagram.data(), datagram.size(), &from);
    if (got < 0) {
      if (s.lastError == platform::kUdpWouldBlock) {
        trace("Data not ready, wait %d ms, and return\n", retryWaitMs);
        // Sleeping here slows down the caller's retry loop, which would otherwise spin.
        sleepMs(retryWaitMs);
        return kSocketReceiveWouldBlock;
      }
      *outLength = s.lastErrno != 0 ? s.lastErrno : -1;
      return kSocketReceiveError;
    }
    char text[16];
    platform::udpAddressText(from.ip, text);
    trace("Received datagram from %s\n", text);
    if (peer != nullptr) *peer = {from.ip, from.port};
    if (!scrambled) {
      // The copy fits, because without a header the datagram buffer is just as large as the
      // caller's.
      std::memcpy(buffer, datagram.data(), static_cast<size_t>(got));
      *outLength = got;
      return kSocketReceiveDone;
    }
    // Too short to hold a header. The length stays at -1, since there is no system error to
    // report.
    if (got < kSocketFrameHeaderSize) return kSocketReceiveError;
    uint32_t length = 0, seed = 0;
    readSocketFrameHeader(datagram.data(), &length, &seed);
    // The header's length must match the bytes that really arrived and must fit the caller's
    // buffer. A header that claims 30 bytes in front of 20 is rejected before anything is copied.
    if (length != static_cast<uint32_t>(got - kSocketFrameHeaderSize) || length > static_cast<uint32_t>(size)) {
      return kSocketReceiveError;
    }
    std::memcpy(buffer, datagram.data() + kSocketFrameHeaderSize, length);
    unscrambleBytes(buffer, static_cast<int32_t>(length), seed);
    *outLength = static_cast<int32_t>(length);
    return kSocketReceiveDone;
  }

  platform::TcpSocket s = tcpOf(socket);
  if (!scrambled) {
    // Plain: read until the peer closes or the buffer is full.
    int32_t received = 0;
    while (received < size) {
      const int32_t got = platform::tcpReceive(&s, buffer + received, static_cast<size_t>(size - received));
      if (got > 0) {
        received += got;
        if (received >= size) break;
        uint8_t probe[1];
        // Looks ahead without taking the byte. 0 means the peer has closed, so the message ends
        // here; a byte means more is ready, so the loop reads on; otherwise it waits below.
        const int32_t peeked = platform::tcpPeek(&s, probe, 1);
        if (peeked == 0) break;
        if (peeked > 0) continue;
      } else if (got == 0) {
        break;
      } else if (s.lastError != platform::kTcpWouldBlock) {
        *outLength = s.lastErrno;
        // A reset by the peer is reported as a close and not as an error, so the caller treats it
        // like any client that left.
        return s.lastError == platform::kTcpConnectionReset ? kSocketReceiveClosed : kSocketReceiveError;
      }
      trace("Data not ready, wait %d ms, and continue\n", retryWaitMs);
      // A time-out is not a failure in plain mode: it marks the end of the message, and whatever
      // has arrived is returned, even 0 bytes.
      if (platform::tcpWaitReadable(&s, timeoutMs) != platform::kTcpWaitReady) break;
    }
    *outLength = received;
    return kSocketReceiveDone;
  }

  // The header: when nothing arrives within the time-out, the connection counts as closed.
  if (platform::tcpWaitReadable(&s, timeoutMs) != platform::kTcpWaitReady) return kSocketReceiveClosed;
  uint8_t header[kSocketFrameHeaderSize];
  // A stream may deliver the header in pieces, so the bytes are counted until the whole header is
  // there.
  int32_t headerBytes = 0;
  while (headerBytes < kSocketFrameHeaderSize) {
    const int32_t got = platform::tcpReceive(&s, header + headerBytes, static_cast<size_t>(kSocketFrameHeaderSize - headerBytes));
    if (got == 0) return kSocketReceiveClosed;
    if (got < 0) {
      if (s.lastError == platform::kTcpConnectionReset) return kSocketReceiveClosed;
      if (s.lastError != platform::kTcpWouldBlock) {
        *outLength = s.lastErrno;
        return kSocketReceiveError;
      }
      // Returning to the caller is possible only while nothing has been read. Once part of the
      // header has been taken from the stream, leaving would lose those bytes and the next call
      // would start in the middle of a header.
      if (headerBytes == 0) {
        trace("Data not ready, wait %d ms, and return\n", retryWaitMs);
        sleepMs(retryWaitMs);
        return kSocketReceiveWouldBlock;
      }
      // Part of a header: the rest follows at once or not at all.
      if (platform::tcpWaitReadable(&s, timeoutMs) != platform::kTcpWaitReady) return kSocketReceiveClosed;
      continue;
    }
    headerBytes += got;
  }
  uint32_t length = 0, seed = 0;
  readSocketFrameHeader(header, &length, &seed);
  // Checked before any payload is read. The payload stays unread in the stream, so the connection
  // cannot go on after this; both receive and runReceiveLoop close it.
  if (size < 0 || length > static_cast<uint32_t>(size)) return kSocketReceiveError;  // never past the buffer

  uint32_t received = 0;
  // An empty message skips this loop and is reported as done with length 0.
  while (received < length) {
    const int32_t got = platform::tcpReceive(&s, buffer + received, length - received);
    if (got == 0) return kSocketReceiveClosed;
    if (got < 0) {
      if (s.lastError == platform::kTcpConnectionReset) return kSocketReceiveClosed;
      if (s.lastError != platform::kTcpWouldBlock) {
        *outLength = s.lastErrno;
        return kSocketReceiveError;
      }
      trace("Data not ready, wait %d ms, and continue\n", retryWaitMs);
      // A peer that stops in the middle of a message is given the time-out, not for ever.
      if (platform::tcpWaitReadable(&s, timeoutMs) != platform::kTcpWaitReady) return kSocketReceiveClosed;
      continue;
    }
    received += static_cast<uint32_t>(got);
  }
  // Runs in place, once every byte has arrived, with the seed from this frame's header.
  unscrambleBytes(buffer, static_cast<int32_t>(length), seed);
  *outLength = static_cast<int32_t>(length);
  return kSocketReceiveDone;
}

// ---- Server ----

void SocketConnection::pauseUnlessStopping(int32_t ms) {
  // Uses the steady clock, so a change of the system time cannot stretch or shorten the pause. The
  // wait goes in steps of 10 ms, which lets close() cut a long pause short.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!stopping_.load() && std::chrono::steady_clock::now() < until) sleepMs(10);
}

// Body of the server thread. For UDP it becomes the one receive loop. For TCP it repeats the same
// round until told to stop: find a free slot, wait for a client, accept it and give it a thread of
// its own. When no slot is free it does not accept, so new clients wait in the system's backlog.
void SocketConnection::acceptThread(SocketConnection* connection) {
  SocketConnection& c = *connection;
  if (c.protocol == kSocketProtocolUdp) {
    // UDP has no separate clients, so slot 0 stands for all of them and shares the main socket.
    c.clientSockets[0].store(c.m_sSocket.load());
    c.slotBusy_[0].store(true);
    trace("UDP: Continuing main thread into receive thread (id = %d)!\n", 0);
    c.runReceiveLoop(0);
    return;
  }
  platform::TcpSocket listener = tcpOf(c.m_sSocket.load());
  while (!c.stopping_.load()) {
    int32_t slot = -1;
    while (!c.stopping_.load()) {
      // The search ends at the first hit, so the lowest free slot is used: with 0 and 1 busy it
      // picks 2. Only this thread claims slots, so the one found cannot be taken before it is used
      // below.
      for (int32_t i = 0; i < c.maxClients && slot < 0; ++i) {
        if (!c.slotBusy_[i].load()) slot = i;
      }
      if (slot >= 0) break;
      sleepMs(10);
    }
    if (slot < 0) return;
    // The old thread object stays joinable after its function has returned, and assigning a new
    // thread over a joinable one would terminate the program.
    if (c.clientThreads[slot].joinable()) c.clientThreads[slot].join();  // finished: its slot is free
    trace("Accepting ... TCP clients on port %d\n", c.port);
    // Waits in short steps so that close() can stop the thread.
    platform::TcpWaitResult waited = platform::kTcpWaitTimedOut;
    while (!c.stopping_.load() && waited == platform::kTcpWaitTimedOut) {
      waited = platform::tcpWaitReadable(&listener, 50);
    }
    if (c.stopping_.load()) return;
    platform::TcpSocket client;
    platform::TcpEndpoint from;
    if (waited != platform::kTcpWaitReady || !platform::tcpAccept(&listener, &client, &from)) {
      if (listener.lastErrno == EBADF || listener.lastErrno == ENOTSOCK) {
        trace("accept() error WSAENOTSOCK - Socket closed?\n");
      } else {
        trace("accept() error %d\n", listener.lastErrno);
      }
      // A failed accept ends the thread, so no new clients are taken afterwards; the receive
      // threads already running go on.
      return;
    }
    char text[16];
    platform::udpAddressText(from.ip, text);
    trace("accepted connection on port %d from %s:%d (internal port: %d)\n", c.port, text, from.port, client.fd);
    {
      // The address is shared with the receive threads, which read it under the same lock.
      std::lock_guard<std::mutex> lock(c.peerMutex_);
      c.lastPeerAddress = from;
    }
    // The socket must be in the slot before the thread starts, because runReceiveLoop reads it
    // from there first.
    c.clientSockets[slot].store(client.fd);
    c.slotBusy_[slot].store(true);
    trace("TCP: Starting new receive thread (id = %d)!\n", slot);
    try {
      c.clientThreads[slot] = std::thread(clientReceiveThread, slot, connection);
    } catch (const std::system_error& error) {
      trace("CreateThread for receivethread thread %d failed with error %d\n", slot, error.code().value());
      // Undoes the claim, so that the slot can serve the next client, and closes the accepted
      // socket, which no thread would otherwise do.
      c.clientSockets[slot].store(kSocketNone);
      c.slotBusy_[slot].store(false);
      platform::tcpClose(&client);
    }
  }
}

void SocketConnection::clientReceiveThread(int32_t slot, SocketConnection* connection) {
  connection->runReceiveLoop(slot);
}

// Receives messages for one slot and passes each to the handler until the client leaves, an error
// occurs or the server stops. It runs on the client's own thread for TCP and on the accept thread
// for UDP, so handlers of different TCP clients can run at the same time and must guard what they
// share.
void SocketConnection::runReceiveLoop(int32_t slot) {
  const int32_t socket = clientSockets[slot].load();
  std::vector<uint8_t> buffer(kSocketServerBufferSize);
  SocketPeerAddress peer;
  {
    std::lock_guard<std::mutex> lock(peerMutex_);
    peer = lastPeerAddress;
  }
  // A TCP client's socket belongs to this loop, which closes it at the end. On UDP it is the main
  // socket, which closeSocketOnly handles.
  const bool ownSocket = !(protocol == kSocketProtocolUdp);
  while (!stopping_.load()) {
    int32_t length = 0;
    int32_t outcome;
    do {
      outcome = receiveMessage(protocol, socket, buffer.data(), kSocketServerBufferSize, &length, retryWaitMs, &peer,
                               scrambled, serverReceiveTimeoutSec);
    } while (outcome == kSocketReceiveWouldBlock && !stopping_.load());
    if (outcome == kSocketReceiveDone) {
      SocketPeerAddress last;
      {
        std::lock_guard<std::mutex> lock(peerMutex_);
        last = protocol == kSocketProtocolUdp ? peer : lastPeerAddress;
      }
      (messageHandler != nullptr ? messageHandler : echoMessage)(protocol, socket, slot, buffer.data(), length, last,
                                                                 userValue);
      continue;
    }
    if (outcome == kSocketReceiveError) {
      trace("Error: %d, closing down thread %d\n", length, slot);
    } else {
      trace("Client closed connection for thread %d\n", slot);
    }
    if (messageHandler != nullptr) {
      // An error and a close both reach the handler as this text with a length of 4. Without a
      // handler nothing is sent, since the echo would only answer a client that has left.
      char* closedText = new char[128]();
      std::snprintf(closedText, 128, "ClientClosedConnection");
      messageHandler(protocol, socket, slot, reinterpret_cast<const uint8_t*>(closedText), 4, peer, userValue);
      delete[] closedText;  // the handler has had it; a handler keeps a copy if it needs one
    }
    // The slot stays occupied during this pause, so it is not given to a new client until the
    // pause is over or the server stops.
    pauseUnlessStopping(closedClientPauseMs);
    break;
  }
  if (ownSocket) {
    platform::TcpSocket s = tcpOf(socket);
    platform::tcpClose(&s);
  }
  // The socket is cleared before the slot is released. The accept thread may reuse the slot as
  // soon as the busy flag drops, and clearing afterwards could wipe out the new client's socket.
  clientSockets[slot].store(kSocketNone);
  slotBusy_[slot].store(false);
}

// The handler used when none was given. The reply is a four-byte big-endian length followed by the
// data as received, so three bytes come back as seven, beginning 00 00 00 03. It carries no seed
// and is not scrambled, even on a scrambled connection.
void echoMessage(int32_t protocol, int32_t clientSocket, int32_t clientSlot, const uint8_t* data, int32_t length,
                 SocketPeerAddress peer, int32_t) {
  trace("Echoing same data back to client %d\n", clientSlot);
  std::vector<uint8_t> reply(4 + static_cast<size_t>(length > 0 ? length : 0));
  putBigEndian(reply.data(), static_cast<uint32_t>(length));
  if (length > 0) std::memcpy(reply.data() + 4, data, static_cast<size_t>(length));
  const int32_t error =
      sendWire(protocol, clientSocket, reply, protocol == kSocketProtocolUdp ? &peer : nullptr);
  if (error != 0) std::fprintf(stderr, "send() failed: error %d\n", error);
  if (protocol == kSocketProtocolUdp) trace("UDP server looping back for more requests\n");
}
