#include "platform/tcp.h"

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kLoopback = 0x7F000001u;

platform::TcpSocket listeningSocket() {
  platform::TcpSocket s;
  EXPECT_TRUE(platform::tcpCreate(&s));
  EXPECT_TRUE(platform::tcpListen(&s, {kLoopback, 0}, 4));
  return s;
}

// A non-blocking client connected to `listener`, and the server's side of it.
void connectPair(platform::TcpSocket* listener, platform::TcpSocket* client, platform::TcpSocket* server) {
  ASSERT_TRUE(platform::tcpCreate(client));
  ASSERT_TRUE(platform::tcpSetNonBlocking(client));
  const platform::TcpConnectStart start = platform::tcpStartConnect(client, platform::tcpLocalEndpoint(listener));
  ASSERT_NE(start, platform::kTcpConnectFailed);
  if (start == platform::kTcpConnectInProgress) {
    ASSERT_EQ(platform::tcpWaitConnected(client, 2000), platform::kTcpWaitReady);
  }
  platform::TcpEndpoint from;
  ASSERT_TRUE(platform::tcpAccept(listener, server, &from));
  EXPECT_EQ(from.ip, kLoopback);
  EXPECT_EQ(from.port, platform::tcpLocalEndpoint(client).port);
}

TEST(TcpTest, ConnectSendPeekReceiveAndClose) {
  platform::TcpSocket listener = listeningSocket();
  ASSERT_NE(platform::tcpLocalEndpoint(&listener).port, 0);
  platform::TcpSocket client, server;
  connectPair(&listener, &client, &server);
  EXPECT_TRUE(platform::tcpSetKeepAlive(&client));

  // Nothing sent yet: a short wait times out, a peek would block.
  char buffer[32] = {};
  EXPECT_EQ(platform::tcpWaitReadable(&client, 30), platform::kTcpWaitTimedOut);
  EXPECT_EQ(platform::tcpPeek(&client, buffer, sizeof buffer), -1);
  EXPECT_EQ(platform::tcpLastError(&client), platform::kTcpWouldBlock);

  EXPECT_EQ(platform::tcpSendAll(&server, "hello", 5, 1000), 5);
  ASSERT_EQ(platform::tcpWaitReadable(&client, 2000), platform::kTcpWaitReady);
  EXPECT_EQ(platform::tcpPeek(&client, buffer, sizeof buffer), 5);  // still queued after a peek
  EXPECT_EQ(platform::tcpReceive(&client, buffer, 3), 3);
  EXPECT_EQ(std::string(buffer, 3), "hel");
  EXPECT_EQ(platform::tcpReceive(&client, buffer, sizeof buffer), 2);
  EXPECT_EQ(std::string(buffer, 2), "lo");

  // The server goes: the client reads the end (0), both as a receive and as a peek.
  platform::tcpClose(&server);
  EXPECT_FALSE(platform::tcpIsOpen(&server));
  ASSERT_EQ(platform::tcpWaitReadable(&client, 2000), platform::kTcpWaitReady);
  EXPECT_EQ(platform::tcpPeek(&client, buffer, sizeof buffer), 0);
  EXPECT_EQ(platform::tcpReceive(&client, buffer, sizeof buffer), 0);

  platform::tcpClose(&client);
  platform::tcpClose(&client);  // twice is harmless
  platform::tcpClose(&listener);
}

TEST(TcpTest, ConnectToAClosedPortFails) {
  platform::TcpSocket listener = listeningSocket();
  const platform::TcpEndpoint gone = platform::tcpLocalEndpoint(&listener);
  platform::tcpClose(&listener);

  platform::TcpSocket client;
  ASSERT_TRUE(platform::tcpCreate(&client));
  ASSERT_TRUE(platform::tcpSetNonBlocking(&client));
  const platform::TcpConnectStart start = platform::tcpStartConnect(&client, gone);
  if (start == platform::kTcpConnectInProgress) {
    EXPECT_EQ(platform::tcpWaitConnected(&client, 2000), platform::kTcpWaitFailed);
  } else {
    EXPECT_EQ(start, platform::kTcpConnectFailed);
  }
  EXPECT_NE(client.lastErrno, 0);
  platform::tcpClose(&client);
}

TEST(TcpTest, SendAllDeliversEveryByteOrStopsAtItsLimit) {
  platform::TcpSocket listener = listeningSocket();
  platform::TcpSocket client, server;
  connectPair(&listener, &client, &server);
  ASSERT_TRUE(platform::tcpSetNonBlocking(&server));

  // Far more than the socket buffers hold: with a reader, all of it arrives in order.
  std::vector<uint8_t> data(8 << 20);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + (i >> 11));
  std::vector<uint8_t> got;
  std::thread reader([&] {
    std::vector<uint8_t> chunk(65536);
    while (got.size() < data.size()) {
      if (platform::tcpWaitReadable(&client, 60000) != platform::kTcpWaitReady) break;  // a guard
      const int32_t n = platform::tcpReceive(&client, chunk.data(), chunk.size());
      if (n <= 0) break;
      got.insert(got.end(), chunk.begin(), chunk.begin() + n);
    }
  });
  EXPECT_EQ(platform::tcpSendAll(&server, data.data(), data.size(), 60000), static_cast<int32_t>(data.size()));
  reader.join();
  EXPECT_TRUE(got == data);

  // Without a reader the buffers fill and the send gives up after its limit with what went. The
  // system grows loopback buffers with the traffic (past 8 MB after a slow reader on a loaded machine):
  // sends of the whole block go on until one of them stops short.
  std::chrono::steady_clock::duration elapsed{};
  int32_t sent = static_cast<int32_t>(data.size());
  for (int round = 0; round < 64 && sent == static_cast<int32_t>(data.size()); ++round) {
    const auto started = std::chrono::steady_clock::now();
    sent = platform::tcpSendAll(&server, data.data(), data.size(), 100);
    elapsed = std::chrono::steady_clock::now() - started;
  }
  EXPECT_GT(sent, 0);
  EXPECT_LT(sent, static_cast<int32_t>(data.size()));
  EXPECT_EQ(platform::tcpLastError(&server), platform::kTcpWouldBlock);
  EXPECT_LT(elapsed, std::chrono::seconds(10));  // its 100-ms limit, not a hang

  platform::tcpClose(&client);
  platform::tcpClose(&server);
  platform::tcpClose(&listener);
}

TEST(TcpTest, ListenerIsReadableWhenAClientWaits) {
  platform::TcpSocket listener = listeningSocket();
  EXPECT_EQ(platform::tcpWaitReadable(&listener, 20), platform::kTcpWaitTimedOut);
  platform::TcpSocket client;
  ASSERT_TRUE(platform::tcpCreate(&client));
  ASSERT_TRUE(platform::tcpSetNonBlocking(&client));
  platform::tcpStartConnect(&client, platform::tcpLocalEndpoint(&listener));
  EXPECT_EQ(platform::tcpWaitReadable(&listener, 2000), platform::kTcpWaitReady);
  platform::TcpSocket server;
  EXPECT_TRUE(platform::tcpAccept(&listener, &server, nullptr));
  platform::tcpClose(&server);
  platform::tcpClose(&client);
  platform::tcpClose(&listener);
}

}  // namespace
