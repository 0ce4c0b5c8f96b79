// A master server (or someone posing as one) that sends what it should not: list parts from another
// port, truncated, oversized or with a length field that disagrees, a count of 255, texts without a
// terminator, more hosts than the list holds; and a ping answer from a host the list does not name.
#include <cstring>
#include <string>

#include "game/net/lan_discovery.h"
#include "game/net/master_server.h"
#include "game/net/session_frame.h"
#include "game/net/session_state.h"
#include "game/net/wire_fields.h"
#include "tests/game/net/master_test_support.h"

namespace {

// Entries made here share port 12400 and by default differ in address alone, so a lookup by
// address and port in the tests below can use that constant.
FakeMasterEntry host(uint32_t ip, const std::string& name = "Host", const std::string& venue = "Bear Junction") {
  FakeMasterEntry e;
  e.ip = ip;
  e.port = 12400;
  e.name = name;
  e.venue = venue;
  return e;
}

class HostileMasterTest : public MasterServerTest {};

TEST_F(HostileMasterTest, MalformedOrMisdirectedListPartsAddNothing) {
  const Bytes good = FakeMasterServer::listPart({host(0x0A000001u)});
  // The length field is lowered to 365 along with the lost byte, so field and datagram agree and
  // the wrong total size is what has to be caught. The oversized copy does the same with 367,
  // while lyingLength keeps its full size and changes just the field.
  Bytes truncated(good.begin(), good.end() - 1);
  writeBe16(truncated.data() + 1, 365);
  Bytes oversized = good;
  oversized.push_back(0);
  writeBe16(oversized.data() + 1, 367);
  Bytes lyingLength = good;
  writeBe16(lyingLength.data() + 1, 365);
  Bytes tooLongToRead(2000, 0);
  tooLongToRead[0] = kMasterServerListPart;
  writeBe16(tooLongToRead.data() + 1, 366);
  struct Case {
    const char* what;
    Bytes bytes;
    bool fromOtherPort;
  };
  const Case cases[] = {
      {"from another port", good, true},  {"truncated", truncated, false},   {"oversized", oversized, false},
      {"length field", lyingLength, false}, {"beyond the buffer", tooLongToRead, false}, {"empty", Bytes{}, false},
      {"header only", masterReply(kMasterServerListPart, 3, 3), false}, {"two bytes", Bytes{143, 1}, false},
  };
  // The list is not emptied between cases, so the expected 0 also depends on the earlier cases
  // having added nothing.
  for (const Case& c : cases) {
    deliver(c.bytes, c.fromOtherPort);
    EXPECT_EQ(gMasterServer.serverList.count, 0) << c.what;
  }
  // The same bytes that were refused from the other port now add their host, which shows that the
  // refusals above were not caused by the entry itself.
  deliver(good);
  EXPECT_EQ(gMasterServer.serverList.count, 1);
}

TEST_F(HostileMasterTest, ACountOf255ReadsTheFiveThatFitAndTextsStayWithinTheirFields) {
  std::vector<FakeMasterEntry> five;
  for (uint32_t i = 0; i < 5; ++i) five.push_back(host(0x0A000001u + i, std::string(17, 'N'), std::string(17, 'V')));
  deliver(FakeMasterServer::listPart(five, 255));
  ASSERT_EQ(gMasterServer.serverList.count, 5);
  for (ServerListNode* n = gMasterServer.serverList.head; n != nullptr; n = n->next) {
    // Both texts were sent as 17 characters with no terminator: the name keeps all 17, the venue
    // is cut to 16.
    EXPECT_EQ(std::string(n->name), std::string(17, 'N'));
    EXPECT_EQ(std::string(n->venue), std::string(16, 'V'));
  }
  char line[128];
  EXPECT_TRUE(gMasterServer.serverList.firstLine(line, sizeof line));
  EXPECT_LT(std::strlen(line), sizeof line);
}

TEST_F(HostileMasterTest, TheListHoldsAt256HostsUntilTheNextQueryEmptiesIt) {
  // 60 parts of 5 hosts make 300 distinct addresses, offsets 0 to 299. The limit falls inside a
  // part: part 51 carries offsets 255 to 259, of which 255 takes the last place and 256 is the
  // first refused.
  for (uint32_t part = 0; part < 60; ++part) {
    std::vector<FakeMasterEntry> entries;
    for (uint32_t i = 0; i < 5; ++i) entries.push_back(host(0x0A000000u + part * 5 + i));
    master_->sendRaw(FakeMasterServer::listPart(entries), clientEndpoint());
  }
  deliver(masterReply(0, 3, 3));
  EXPECT_EQ(gMasterServer.serverList.count, kServerListCapacity);
  EXPECT_EQ(gMasterServer.serverList.findByAddress(0x0A000000u + 256, 12400), nullptr);
  // A known host is still updated.
  deliver(FakeMasterServer::listPart({host(0x0A000000u, "Renamed")}));
  EXPECT_STREQ(gMasterServer.serverList.head->name, "Renamed");
  setTime(1.0);
  gMasterServer.requestList();
  EXPECT_EQ(gMasterServer.serverList.count, 0);
  // Offset 299 was among the hosts refused while the list was full; it gets in now because the
  // request emptied the list.
  deliver(FakeMasterServer::listPart({host(0x0A000000u + 299)}));
  EXPECT_EQ(gMasterServer.serverList.count, 1);
}

TEST_F(HostileMasterTest, APingAnswerFromAHostNotListedChangesNothing) {
  gSessionState = kStateBrowsing;
  setTime(2.0);
  SessionPeer& listed = *peers_.emplace_back(std::make_unique<SessionPeer>(60));
  SessionPeer& stranger = *peers_.emplace_back(std::make_unique<SessionPeer>(61));
  FakeMasterEntry e = host(listed.address().ip);
  // The entry carries the peer's real address and port, so an answer sent by that peer matches the
  // node, while the stranger's comes from an address with no node.
  e.port = listed.address().port;
  deliver(FakeMasterServer::listPart({e}));
  ServerListNode* node = gMasterServer.serverList.head;
  ASSERT_NE(node, nullptr);
  node->clearPing();
  gMasterServer.listChanged = 0;
  Bytes answer = buildFrame(kMsgPingAnswer, 0, 1, 1);
  // 7 differs from the 1 player the node starts with, so an accepted answer shows in the player
  // count.
  answer[12] = 7;
  answer[16] = 7;
  stranger.send(answer);
  pump();
  EXPECT_EQ(node->pingIdle, 0);
  EXPECT_EQ(node->players, 1);
  EXPECT_EQ(gMasterServer.listChanged, 0);
  listed.send(answer);
  pump();
  EXPECT_EQ(node->pingIdle, 1);
  EXPECT_EQ(node->players, 7);
  // An echoed time from far away gives a bounded measurement.
  node->clearPing();
  // With the ping cleared again, pingIdle returning to 1 proves that this answer was processed;
  // the range check alone would also pass on the 0 set here.
  node->ping = 0;
  std::memset(answer.data() + 8, 0xFF, 4);
  answer[kFrameSequence] = 2;
  listed.send(answer);
  pump();
  EXPECT_EQ(node->pingIdle, 1);
  EXPECT_GE(node->ping, 0);
  EXPECT_LE(node->ping, 999);
}

}  // namespace
