/*
 * Runs UDP sockets against each other on loopback and checks the conversion between dotted text
 * and 32-bit addresses. The socket tests get bound, non-blocking sockets from one helper, read
 * back the port the system chose and send to it. A failed call returns -1 or false, and the reason
 * is then read from the socket itself, so it must be checked before another call on that socket.
 */
#include "platform/udp.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kUdpLoopback = 0x7F000001u;

// A non-blocking socket bound to the given loopback address and a port the system picks.
platform::UdpSocket boundSocket(uint32_t ip = kUdpLoopback) {
  platform::UdpSocket s;
  EXPECT_TRUE(platform::udpCreate(&s));
  EXPECT_TRUE(platform::udpBind(&s, {ip, 0}));
  // Without this, receiving from an empty socket would hang the test instead of returning -1.
  EXPECT_TRUE(platform::udpSetNonBlocking(&s));
  return s;
}

TEST(UdpTest, DatagramArrivesWithItsSourceAndAnEmptySocketWouldBlock) {
  platform::UdpSocket a = boundSocket();
  platform::UdpSocket b = boundSocket(0x7F000002u);  // another loopback address as the source
  const platform::UdpEndpoint at = platform::udpLocalEndpoint(&a);
  ASSERT_NE(at.port, 0);
  EXPECT_EQ(at.ip, kUdpLoopback);

  const char text[] = "hello";
  // sizeof counts the terminating zero, so six bytes travel and the received buffer can be
  // compared as a string.
  EXPECT_EQ(platform::udpSendTo(&b, text, sizeof text, at), static_cast<int32_t>(sizeof text));
  char buffer[64] = {};
  platform::UdpEndpoint from;
  EXPECT_EQ(platform::udpReceiveFrom(&a, buffer, sizeof buffer, &from), static_cast<int32_t>(sizeof text));
  EXPECT_STREQ(buffer, "hello");
  EXPECT_EQ(from.ip, 0x7F000002u);
  EXPECT_EQ(from.port, platform::udpLocalEndpoint(&b).port);

  EXPECT_EQ(platform::udpReceiveFrom(&a, buffer, sizeof buffer, &from), -1);
  EXPECT_EQ(platform::udpLastError(&a), platform::kUdpWouldBlock);
  platform::udpClearError(&a);
  EXPECT_EQ(platform::udpLastError(&a), platform::kUdpNoError);
  platform::udpClose(&a);
  platform::udpClose(&b);
  EXPECT_FALSE(platform::udpIsOpen(&a));
  platform::udpClose(&a);  // twice is harmless
}

TEST(UdpTest, DatagramLargerThanTheBufferIsReportedAndDropped) {
  platform::UdpSocket a = boundSocket();
  platform::UdpSocket b = boundSocket();
  const platform::UdpEndpoint at = platform::udpLocalEndpoint(&a);
  // One byte more than the 4096-byte buffer below, the smallest datagram that does not fit.
  std::vector<uint8_t> big(4097, 0xAB);
  ASSERT_EQ(platform::udpSendTo(&b, big.data(), big.size(), at), 4097);
  const uint8_t small[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_EQ(platform::udpSendTo(&b, small, sizeof small, at), 8);

  std::vector<uint8_t> buffer(4096);
  platform::UdpEndpoint from;
  EXPECT_EQ(platform::udpReceiveFrom(&a, buffer.data(), buffer.size(), &from), -1);
  EXPECT_EQ(platform::udpLastError(&a), platform::kUdpMessageTooLong);
  // The cut datagram is gone; the next one is whole.
  EXPECT_EQ(platform::udpReceiveFrom(&a, buffer.data(), buffer.size(), &from), 8);
  EXPECT_EQ(std::memcmp(buffer.data(), small, 8), 0);
  platform::udpClose(&a);
  platform::udpClose(&b);
}

TEST(UdpTest, BindingAHeldPortFailsAndLeavesTheSocketForAnotherTry) {
  platform::UdpSocket held = boundSocket();
  const uint16_t port = platform::udpLocalEndpoint(&held).port;
  platform::UdpSocket s;
  ASSERT_TRUE(platform::udpCreate(&s));
  EXPECT_FALSE(platform::udpBind(&s, {kUdpLoopback, port}));
  // A port in use has no error kind of its own here; lastErrno keeps the system's detail.
  EXPECT_EQ(platform::udpLastError(&s), platform::kUdpOtherError);
  EXPECT_NE(s.lastErrno, 0);
  // Port 0 lets the system pick a free one, which shows that the failed bind left the same socket
  // usable.
  EXPECT_TRUE(platform::udpBind(&s, {kUdpLoopback, 0}));
  EXPECT_TRUE(platform::udpEnableBroadcast(&s));
  platform::udpClose(&s);
  platform::udpClose(&held);
}

TEST(UdpTest, DottedAddressesBothWays) {
  // Room for the longest text: four groups of three digits, three dots and the terminating zero
  // make 16.
  char text[16];
  // Highest byte first: C0, A8, 0A, 01 are 192, 168, 10, 1.
  platform::udpAddressText(0xC0A80A01u, text);
  EXPECT_STREQ(text, "192.168.10.1");
  platform::udpAddressText(0xFFFFFFFFu, text);
  EXPECT_STREQ(text, "255.255.255.255");

  struct Case {
    const char* text;
    bool ok;
    uint32_t ip;
  };
  // The refused texts cover a number above 255, too few or empty groups, trailing characters, a
  // leading space and a group of four digits, even though 0001 is just 1.
  const Case cases[] = {
      {"127.0.0.2", true, 0x7F000002u}, {"0.0.0.0", true, 0},         {"255.255.255.255", true, 0xFFFFFFFFu},
      {"256.0.0.1", false, 0},          {"1.2.3", false, 0},          {"1.2.3.4.", false, 0},
      {"1.2.3.4x", false, 0},           {"", false, 0},               {"1..2.3", false, 0},
      {"0001.2.3.4", false, 0},         {" 1.2.3.4", false, 0},
  };
  for (const Case& c : cases) {
    // The filler differs from every expected address, so a parse that reports success without
    // writing is caught, even for 0.0.0.0. After a refusal the value is not checked.
    uint32_t ip = 0xDEADBEEFu;
    EXPECT_EQ(platform::udpParseAddress(c.text, &ip), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(ip, c.ip) << c.text;
    }
  }
  EXPECT_FALSE(platform::udpParseAddress(nullptr, nullptr));
}

}  // namespace
