/*
 * Exercises SocketConnection over real loopback TCP, as a client against a scripted peer and as a
 * server against raw-socket clients. Scrambled frames with a length and seed in their header pass
 * between them, and the cases check the payload, the return codes, the status text and the time
 * taken. The scripted peer runs on its own thread and is joined when destroyed, so whatever its
 * script captures must be declared before it. The client is declared after the peer and therefore
 * goes first, which releases a script still waiting for data. Timing checks use lower and upper
 * bounds because the threads and sockets run in real time.
 */
#include "game/net/socket_connection.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "game/net/data_scrambler.h"
#include "platform/host_lookup.h"
#include "platform/tcp.h"

namespace {

constexpr uint32_t kLoopback = 0x7F000001u;

// A client connection as every caller of the game opens one.
std::unique_ptr<SocketConnection> openClient(const char* address, uint16_t port, bool scrambled = true) {
  return std::make_unique<SocketConnection>(kSocketModeClient, kSocketProtocolTcp, port, address, scrambled, 8,
                                            nullptr, 10, 10, 2147483647, 2, 0, 0);
}

// A fake TCP peer on loopback: accepts one client, then runs `serve` on its own thread.
class FakePeer {
 public:
  // Listens before starting the thread, so a client can connect as soon as the constructor
  // returns. Port 0 lets the system pick a free port, which port() then reports.
  explicit FakePeer(std::function<void(platform::TcpSocket*)> serve) {
    EXPECT_TRUE(platform::tcpCreate(&listener_));
    EXPECT_TRUE(platform::tcpListen(&listener_, {kLoopback, 0}, 4));
    thread_ = std::thread([this, serve] {
      // The limited wait lets the thread end, and the destructor's join return, even when no
      // client ever connects.
      if (platform::tcpWaitReadable(&listener_, 10000) != platform::kTcpWaitReady) return;
      platform::TcpSocket client;
      if (!platform::tcpAccept(&listener_, &client, nullptr)) return;
      serve(&client);
      platform::tcpClose(&client);
    });
  }
  ~FakePeer() {
    // The thread uses listener_, so it has to finish before the listener is closed.
    if (thread_.joinable()) thread_.join();
    platform::tcpClose(&listener_);
  }
  uint16_t port() const { return platform::tcpLocalEndpoint(&listener_).port; }

 private:
  platform::TcpSocket listener_;
  std::thread thread_;
};

// Reads exactly n bytes (blocking socket); false when the peer went.
bool readExactly(platform::TcpSocket* s, uint8_t* out, size_t n) {
  // TCP may deliver a frame in several pieces, so received counts are added up until n is reached.
  // Five seconds of silence also gives false.
  size_t got = 0;
  while (got < n) {
    if (platform::tcpWaitReadable(s, 5000) != platform::kTcpWaitReady) return false;
    const int32_t r = platform::tcpReceive(s, out + got, n - got);
    if (r <= 0) return false;
    got += static_cast<size_t>(r);
  }
  return true;
}

TEST(SocketConnectionTest, ScrambledFramesTravelBothWays) {
  // Covers an empty payload, which is a header alone, up to one of 4000 bytes that may arrive in
  // parts. The peer's thread reads this vector by reference, so it must outlive the peer.
  const std::vector<int32_t> lengths = {0, 1, 20, 21, 4000};
  // The peer reads each frame with the shared scheme and answers with the same payload reversed.
  FakePeer peer([&](platform::TcpSocket* s) {
    for (size_t i = 0; i < lengths.size(); ++i) {
      uint8_t header[kSocketFrameHeaderSize];
      if (!readExactly(s, header, sizeof header)) return;
      uint32_t length = 0, seed = 0;
      readSocketFrameHeader(header, &length, &seed);
      EXPECT_EQ(length, static_cast<uint32_t>(lengths[i]));
      std::vector<uint8_t> payload(length);
      if (length > 0 && !readExactly(s, payload.data(), length)) return;
      // Each frame is decoded with the seed from its own header, so no state carries over from one
      // frame to the next.
      unscrambleBytes(payload.data(), static_cast<int32_t>(length), seed);
      std::reverse(payload.begin(), payload.end());
      EXPECT_TRUE(sendScrambledMessage(kSocketProtocolTcp, s->fd, payload.data(), static_cast<int32_t>(length),
                                       nullptr));
    }
  });
  auto client = openClient("127.0.0.1", peer.port());
  ASSERT_TRUE(client->ok) << client->statusText;
  EXPECT_STREQ(client->statusText, "fine\n");
  for (const int32_t n : lengths) {
    std::vector<uint8_t> message(static_cast<size_t>(n));
    // Makes the content depend on position and length, so a lost reversal or a stale frame shows.
    // For n = 20 the last byte is 19 * 13 + 20 = 267, stored as 11.
    for (int32_t i = 0; i < n; ++i) message[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 13 + n);
    client->send(message.data(), n, nullptr);
    ASSERT_TRUE(client->ok) << client->statusText;
    // The buffer exceeds the longest payload, and the length starts at -5 so that receive has to
    // write it, also for the empty frame where it must become 0.
    std::vector<uint8_t> reply(8192, 0xEE);
    int32_t length = -5;
    ASSERT_EQ(client->receive(reply.data(), static_cast<int32_t>(reply.size()), &length, 5), 0) << n;
    ASSERT_EQ(length, n);
    std::reverse(message.begin(), message.end());
    EXPECT_TRUE(std::equal(message.begin(), message.end(), reply.begin())) << n;
  }
}

// The two failures have different return codes, 3 for a closed peer and 2 for a frame that does
// not fit, but both give up the socket handle.
TEST(SocketConnectionTest, PeerClosingBeforeTheHeaderOrAFrameTooLongEndTheConnection) {
  {
    FakePeer peer([](platform::TcpSocket*) {});  // accepts and closes
    auto client = openClient("127.0.0.1", peer.port());
    ASSERT_TRUE(client->ok) << client->statusText;
    uint8_t buffer[64];
    int32_t length = 0;
    EXPECT_EQ(client->receive(buffer, sizeof buffer, &length, 5), 3);
    EXPECT_STREQ(client->statusText, "Server closed connection");
    EXPECT_FALSE(client->ok);
    EXPECT_EQ(client->m_sSocket.load(), kSocketNone);
  }
  {
    FakePeer peer([](platform::TcpSocket* s) {
      const std::vector<uint8_t> big(100, 7);
      sendScrambledMessage(kSocketProtocolTcp, s->fd, big.data(), 100, nullptr);
      uint8_t sink[1];
      // Keeps the peer's end open while the client reads, so the failure comes from the 100-byte
      // frame and not from a closed connection.
      platform::tcpWaitReadable(s, 5000);  // until the client has gone
      platform::tcpReceive(s, sink, 1);
    });
    auto client = openClient("127.0.0.1", peer.port());
    uint8_t buffer[64];
    std::memset(buffer, 0xAB, sizeof buffer);
    int32_t length = 0;
    // Offers 32 of the 64 bytes, so buffer[32] is the first byte that must keep its 0xAB fill.
    EXPECT_EQ(client->receive(buffer, 32, &length, 5), 2);
    // rfind with position 0 tests for a prefix, leaving the error number after it open.
    EXPECT_EQ(std::string(client->statusText).rfind("Receive failed: error = ", 0), 0u) << client->statusText;
    EXPECT_EQ(buffer[32], 0xAB);  // nothing past what the caller offered
    EXPECT_EQ(client->m_sSocket.load(), kSocketNone);
  }
  uint8_t buffer[4];
  int32_t length = 0;
  EXPECT_EQ(receiveOnConnection(nullptr, buffer, 4, &length, 1), kSocketReceiveNoConnection);
}

TEST(SocketConnectionTest, UnresolvableNameAndSilentHostFailAfterFiveSeconds) {
  // A resolver that hangs until the test ends.
  std::mutex mutex;
  // The resolver still holds references to these locals after openClient has given up, so they
  // must stay alive until the lookups are reaped below.
  std::condition_variable released;
  bool release = false;
  platform::setHostResolver([&](const char*, uint32_t*) {
    std::unique_lock<std::mutex> lock(mutex);
    released.wait(lock, [&] { return release; });
    return false;
  });
  auto started = std::chrono::steady_clock::now();
  auto client = openClient("adverts.racing.invalid", 12404);
  auto elapsed = std::chrono::steady_clock::now() - started;
  EXPECT_FALSE(client->ok);
  EXPECT_STREQ(client->statusText, "Client: Cannot resolve address [adverts.racing.invalid]: Error 0");
  // The lower bound leaves 100 ms for timer inaccuracy. The upper one shows that the client
  // stopped waiting by itself, as the resolver is still blocked at this point.
  EXPECT_GE(elapsed, std::chrono::milliseconds(4900));
  EXPECT_LT(elapsed, std::chrono::seconds(8));
  {
    // Changing the flag under the lock keeps the waiting lookup from missing the wake-up.
    std::lock_guard<std::mutex> lock(mutex);
    release = true;
    released.notify_all();
  }
  platform::setHostResolver({});
  EXPECT_EQ(platform::reapHostLookups(true), 0);

  // A host that never completes the handshake: a listener whose queue is full drops new attempts.
  platform::TcpSocket listener;
  ASSERT_TRUE(platform::tcpCreate(&listener));
  ASSERT_TRUE(platform::tcpListen(&listener, {kLoopback, 0}, 0));
  const platform::TcpEndpoint at = platform::tcpLocalEndpoint(&listener);
  std::vector<platform::TcpSocket> fillers(4);
  // The outcome of these connects is ignored: they are there to occupy the listener's queue, and
  // some may stay unfinished after their 300 ms.
  for (platform::TcpSocket& f : fillers) {
    platform::tcpCreate(&f);
    platform::tcpSetNonBlocking(&f);
    platform::tcpStartConnect(&f, at);
    platform::tcpWaitConnected(&f, 300);
  }
  started = std::chrono::steady_clock::now();
  client = openClient("127.0.0.1", at.port);
  elapsed = std::chrono::steady_clock::now() - started;
  // Whether a full queue drops a new handshake depends on the system, so a successful connect
  // skips the remaining checks.
  if (client->ok) {
    GTEST_SKIP() << "this system completes handshakes on a full queue";
  }
  EXPECT_STREQ(client->statusText, "Slect error, host not found!");
  EXPECT_GE(elapsed, std::chrono::milliseconds(4900));
  EXPECT_LT(elapsed, std::chrono::seconds(8));
  client.reset();
  for (platform::TcpSocket& f : fillers) platform::tcpClose(&f);
  platform::tcpClose(&listener);
}

// A client of the echo server: a frame out, the echoed 4-byte length and payload back.
struct EchoClient {
  platform::TcpSocket socket;
  explicit EchoClient(uint16_t port) {
    platform::tcpCreate(&socket);
    platform::tcpSetNonBlocking(&socket);
    // A connect that completes at once needs no wait.
    if (platform::tcpStartConnect(&socket, {kLoopback, port}) == platform::kTcpConnectInProgress) {
      platform::tcpWaitConnected(&socket, 2000);
    }
  }
  ~EchoClient() { platform::tcpClose(&socket); }
  void ask(const char* text) {
    sendScrambledMessage(kSocketProtocolTcp, socket.fd, text, static_cast<int32_t>(std::strlen(text)), nullptr);
  }
  // The echoed text, or "" when nothing came within `ms`.
  std::string answer(int32_t ms) {
    std::string got;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
      // Short waits return to the loop condition often, so the deadline is kept to within about 20
      // ms.
      if (platform::tcpWaitReadable(&socket, 20) != platform::kTcpWaitReady) continue;
      char chunk[256];
      const int32_t n = platform::tcpReceive(&socket, chunk, sizeof chunk);
      if (n <= 0) break;
      got.append(chunk, static_cast<size_t>(n));
      // Takes the fourth byte as the whole length, which is enough for texts up to 255 bytes;
      // "one" is complete at 4 + 3 = 7 bytes. The cast to uint8_t keeps lengths above 127 from
      // turning negative.
      if (got.size() >= 4 && got.size() >= 4 + static_cast<size_t>(static_cast<uint8_t>(got[3]))) break;
    }
    return got.size() > 4 ? got.substr(4) : std::string();
  }
};

TEST(SocketConnectionTest, ServerOfTwoClientsTakesAThirdOnlyAfterOneLeftAndItsPauseEnded) {
  // Port 0 asks for a free port, read back with localPort(). The 2 after the 10 is the client
  // limit under test.
  SocketConnection server(kSocketModeServer, kSocketProtocolTcp, 0, "127.0.0.1", true, 8, nullptr, 10, 2,
                          2147483647, 2, 0, 0);
  ASSERT_TRUE(server.ok) << server.statusText;
  EXPECT_EQ(server.closedClientPauseMs, 10000);
  // Shortened before any client connects, so the test need not sit through the default ten
  // seconds.
  server.closedClientPauseMs = 400;
  const uint16_t port = server.localPort();
  ASSERT_NE(port, 0);

  // Held by pointer so that it can disconnect in mid-test while the second client stays connected.
  auto first = std::make_unique<EchoClient>(port);
  EchoClient second(port);
  first->ask("one");
  EXPECT_EQ(first->answer(3000), "one");
  second.ask("two");
  EXPECT_EQ(second.answer(3000), "two");
  EchoClient third(port);
  // Sent once. The frame waits unread while both slots are taken, and the answer "three" further
  // down is to this same request.
  third.ask("three");
  EXPECT_EQ(third.answer(300), "");  // both slots taken

  const auto left = std::chrono::steady_clock::now();
  first.reset();
  EXPECT_EQ(third.answer(5000), "three");
  // The clock starts before the disconnect, and 380 instead of 400 allows for timer inaccuracy.
  EXPECT_GE(std::chrono::steady_clock::now() - left, std::chrono::milliseconds(380));
  server.close();
  EXPECT_EQ(server.activeClientCount(), 0);
}

TEST(SocketConnectionTest, FrameHeaderProtectsItsSeedAndRefusesABadVersion) {
  uint8_t header[kSocketFrameHeaderSize];
  writeSocketFrameHeader(header, 21, 0xCAFEF00Du);
  EXPECT_EQ(header[0], 0);
  // The length is stored high byte first, so 21 lands in the last of its four bytes.
  EXPECT_EQ(header[3], 21);
  uint32_t length = 0, seed = 0;
  readSocketFrameHeader(header, &length, &seed);
  EXPECT_EQ(length, 21u);
  EXPECT_EQ(seed, 0xCAFEF00Du);
  // The seed must not stand in the header in plain form, though the reader above recovers it
  // exactly.
  EXPECT_FALSE(header[4] == 0xCA && header[5] == 0xFE && header[6] == 0xF0 && header[7] == 0x0D);

  // Nothing needs to listen on port 1: the status text names the socket library, not a failed
  // connect.
  SocketConnection old(kSocketModeClient, kSocketProtocolTcp, 1, "127.0.0.1", true, 8, nullptr, 10, 10, 1, 1, 1, 0);
  EXPECT_FALSE(old.ok);
  EXPECT_STREQ(old.statusText, "No usable socket library\n");

  HostLookupResult* found = ResolveHostWithTimeout("localhost", 5000);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->addressCount, 1);
  EXPECT_EQ(found->addressLength, 4);
  EXPECT_EQ(found->addresses[0] >> 24, 127u);
  freeHostLookupResult(found);
  // Freeing null must be harmless.
  freeHostLookupResult(nullptr);
}

}  // namespace
