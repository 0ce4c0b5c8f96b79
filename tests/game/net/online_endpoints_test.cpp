/*
 * Checks how the endpoint and scheme settings start out, how a text file overrides them and how
 * they go back. The file-based cases write a small settings file, load it and read the outcome
 * through onlineEndpoints(), onlineScheme() and gLanBroadcastAddress. That state is global, so it
 * is reset after each test, and the file is removed with it.
 */
#include "game/net/online_endpoints.h"

#include <string>

#include <gtest/gtest.h>

#include "game/net/lan_discovery.h"
#include "platform/paths.h"

namespace {


class OnlineEndpointsTest : public ::testing::Test {
 protected:
  // Runs after a failed ASSERT too, so neither the loaded values nor the file reach the next test.
  void TearDown() override {
    resetOnlineEndpoints();
    platform::removeFile(kFile);
  }
  static constexpr const char* kFile = "endpoints_test.cfg";
};

TEST_F(OnlineEndpointsTest, BuiltInNamesReachNobody) {
  const OnlineEndpoints e;
  for (const OnlineEndpoint* endpoint :
       {&e.service, &e.masterServer, &e.advertList, &e.advertPictures, &e.translation}) {
    // Guards the subtraction below: size() is unsigned, so a host shorter than the 8 characters of
    // ".invalid" would wrap around and make substr throw.
    ASSERT_GE(endpoint->host.size(), 8u);
    EXPECT_EQ(endpoint->host.substr(endpoint->host.size() - 8), ".invalid") << endpoint->host;
  }
  EXPECT_EQ(e.service.port, 80);
  EXPECT_EQ(e.masterServer.port, 12401);
  EXPECT_EQ(e.advertList.port, 12404);
  EXPECT_EQ(e.advertPictures.port, 12403);
  EXPECT_EQ(e.translation.port, 80);
}

TEST_F(OnlineEndpointsTest, FileLinesReplaceWhatTheyNameAndBadLinesAreIgnored) {
  // The first setting has an equals sign and a CR before its line feed, the others only a blank
  // and a line feed; both spellings must load. A bad line must not stop the lines after it.
  const std::string text =
      "# test service\n"
      "service_host = 127.0.0.1\r\n"
      "service_port 18080\n"
      "master_host master.example.test\n"
      "advert_list_port 0\n"             // not a port
      "advert_pictures_host bad host\n"  // blank inside a name
      "translation_host a;rm\n"          // not a host name
      "colour blue\n"                    // unknown key
      "scheme_http_key WXYZ\n"
      "scheme_multiplier 0x10001\n"
      "scheme_alphabet 0123\n"           // not 64 characters
      "scheme_xor_table 000102030405060708090a0b0c0d0e0f10111213\n"
      "lan_broadcast_address 127.0.0.1\n"
      "lan_broadcast_address 10.1.2\n"  // not a dotted address: the line before stays
      "\n";
  const std::string path = kFile;
  ASSERT_TRUE(platform::writeWholeFile(path, text.data(), text.size()));
  ASSERT_TRUE(loadOnlineEndpointsFile(path));
  const OnlineEndpoints e = onlineEndpoints();
  EXPECT_EQ(e.service.host, "127.0.0.1");
  EXPECT_EQ(e.service.port, 18080);
  EXPECT_EQ(e.masterServer.host, "master.example.test");
  // The file names only master_host, so the port keeps its built-in value: host and port are
  // replaced independently.
  EXPECT_EQ(e.masterServer.port, 12401);
  EXPECT_EQ(e.advertList.port, 12404);
  EXPECT_EQ(e.advertPictures.host, OnlineEndpoints{}.advertPictures.host);
  EXPECT_EQ(e.translation.host, OnlineEndpoints{}.translation.host);
  const OnlineScheme s = onlineScheme();
  EXPECT_STREQ(s.httpKeyText, "WXYZ");
  EXPECT_EQ(s.keystreamMultiplier, 0x10001u);
  EXPECT_STREQ(s.alphabet, defaultOnlineScheme().alphabet);
  EXPECT_EQ(s.xorTable[0], 0);
  // The 40 hex digits make 20 bytes, so index 19 holds the last one given, 13 hex.
  EXPECT_EQ(s.xorTable[19], 0x13);
  EXPECT_EQ(e.lanBroadcastAddress, 0x7F000001u);
  EXPECT_EQ(gLanBroadcastAddress, 0x7F000001u);  // the LAN query and announcement go there

  resetOnlineEndpoints();
  EXPECT_EQ(onlineEndpoints().service.host, OnlineEndpoints{}.service.host);
  EXPECT_EQ(gLanBroadcastAddress, platform::kUdpBroadcastAddress);
  EXPECT_STREQ(onlineScheme().httpKeyText, defaultOnlineScheme().httpKeyText);
}

TEST_F(OnlineEndpointsTest, AFileWithoutTheBroadcastKeyKeepsTheAddressInUse) {
  // Set before the load, so a load that wrote the default back would show in the last check.
  gLanBroadcastAddress = 0x7F000001u;  // a test's own aim
  const std::string text = "service_port 18080\n";
  ASSERT_TRUE(platform::writeWholeFile(kFile, text.data(), text.size()));
  ASSERT_TRUE(loadOnlineEndpointsFile(kFile));
  EXPECT_EQ(gLanBroadcastAddress, 0x7F000001u);
}

TEST_F(OnlineEndpointsTest, MissingFileKeepsTheBuiltInValues) {
  EXPECT_FALSE(loadOnlineEndpointsFile("no_such_endpoints.cfg"));
  EXPECT_EQ(onlineEndpoints().service.host, OnlineEndpoints{}.service.host);
}

}  // namespace
