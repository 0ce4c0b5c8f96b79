// The Internet server list: merging the master's list parts, the three sort modes, ping rounds against
// scripted hosts on loopback that answer after chosen delays, the refresh's timing, redraw pacing, the
// look-ups and the menu lines.
#include "game/net/server_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/frontend/venue_names.h"
#include "game/net/master_server.h"
#include "game/net/session_frame.h"
#include "game/net/session_state.h"
#include "game/net/wire_fields.h"
#include "game/settings/menu_string_table.h"
#include "game/shell/frame_clock.h"
#include "platform/clock.h"
#include "tests/game/net/master_test_support.h"

namespace {

// The defaults stay within the eight-player limit, so an entry is merged unless a test raises one
// of the counts. Fields not set here, such as state, flags and style, keep the defaults of
// FakeMasterEntry.
FakeMasterEntry entry(uint32_t ip, uint16_t port, const char* name, uint8_t maxPlayers = 8, uint8_t players = 1) {
  FakeMasterEntry e;
  e.ip = ip;
  e.port = port;
  e.name = name;
  e.maxPlayers = maxPlayers;
  e.players = players;
  e.venue = "Bear Junction";
  return e;
}

// Follows the links from the head, so a comparison with the result checks the order of the nodes
// as well as which ones are there.
std::vector<std::string> names() {
  std::vector<std::string> out;
  for (ServerListNode* n = gMasterServer.serverList.head; n != nullptr; n = n->next) out.push_back(n->name);
  return out;
}

// A host on 127.0.0.<lastByte> that answers each ping `delay` seconds later (never when negative).
struct ScriptedHost {
  std::unique_ptr<SessionPeer> peer;
  double delay;
  // Answers built but not yet sent, each paired with the clock time from which it may go out.
  std::vector<std::pair<double, Bytes>> due;
  // Counted before the delay is looked at, so pings to a silent host are counted too.
  int pings = 0;
  uint8_t sequence = 1;
};

// Tests fill the global gMasterServer through merge() or addHost(), then move the clock with
// frame() or run(). The scripted hosts own real loopback sockets, so pings and answers take the
// same path as in a session, while the delays come from the test clock and not from the wall
// clock.
class ServerListTest : public MasterServerTest {
 protected:
  void SetUp() override {
    MasterServerTest::SetUp();
    gSessionState = kStateBrowsing;
  }

  // Merges an entry with the peer's real address, which is what makes the client's pings reach its
  // socket. The returned reference points into hosts_, so a later addHost() may invalidate it when
  // the vector grows.
  ScriptedHost& addHost(uint8_t lastByte, double delay, const char* name) {
    hosts_.push_back(ScriptedHost{std::make_unique<SessionPeer>(lastByte), delay, {}, 0, 1});
    const SessionAddress a = hosts_.back().peer->address();
    merge({entry(a.ip, a.port, name)});
    return hosts_.back();
  }
  // One list part straight into the client.
  void merge(const std::vector<FakeMasterEntry>& entries, int countByte = -1) {
    const Bytes part = FakeMasterServer::listPart(entries, countByte);
    // The part is handed over directly, without the network, so the list is up to date as soon as
    // this returns.
    gMasterServer.readServerList(part.data());
  }
  // One frame at `t`: the client's tick, the hosts' answers that are due, the session socket pumped.
  void frame(double t) {
    setTime(t);
    // The tick comes before the hosts are read, so a ping sent at `t` can be seen by its host in
    // the same frame and the delay counts from `t`.
    gMasterServer.tick();
    for (ScriptedHost& h : hosts_) {
      for (const Bytes& m : h.peer->received()) {
        if (m[kFrameType] != kMsgPing) continue;
        ++h.pings;
        if (h.delay < 0) continue;
        Bytes answer = buildFrame(kMsgPingAnswer, 0, h.sequence++, 1);
        // Bytes 8 to 11 of the ping go back unchanged at the same offset; the fields written below
        // follow them.
        std::memcpy(answer.data() + 8, m.data() + 8, 4);
        answer[12] = 2;
        answer[13] = 8;
        writeBe16(answer.data() + 14, 300);
        answer[16] = 7;
        h.due.emplace_back(t + h.delay, answer);
      }
      // Erasing already yields the next element, so the iterator is advanced by hand only when an
      // answer has to wait.
      for (auto it = h.due.begin(); it != h.due.end();) {
        // The tolerance covers times summed from steps of 0.01, which may land a hair below the
        // due time and would otherwise delay the answer by a whole frame.
        if (it->first <= t + 1e-9) {
          h.peer->send(it->second);
          it = h.due.erase(it);
        } else {
          ++it;
        }
      }
    }
    // Pumped last, with the clock still at `t`, so answers sent above are handled in this frame. A
    // measured ping is therefore the delay rounded up to the frame step.
    pump();
  }
  // The small allowance on the end keeps the last frame from being lost to rounding in the summed
  // time.
  void run(double from, double to, double step = 0.01) {
    for (double t = from; t <= to + 1e-9; t += step) frame(t);
  }

  std::vector<ScriptedHost> hosts_;
};

TEST_F(ServerListTest, AQueryIsAnsweredInPartsAndEntriesOfMoreThanEightPlayersAreSkipped) {
  for (int i = 0; i < 7; ++i) {
    FakeMasterEntry e = entry(0x0A000001u + i, 12400, ("Host " + std::to_string(i)).c_str());
    // One count above eight is enough: Host 2 fails by its maximum, Host 5 by its present players
    // although its maximum is 8. Seven entries less these two leave five.
    if (i == 2) e.maxPlayers = 9;
    if (i == 5) e.players = 9;
    master_->addListEntry(e);
  }
  setTime(1.0);
  gMasterServer.requestList();
  ASSERT_TRUE(pollUntil([] { return gMasterServer.serverList.count == 5; }));
  EXPECT_EQ(names(), (std::vector<std::string>{"Host 0", "Host 1", "Host 3", "Host 4", "Host 6"}));
  // A second query empties the list first; the same entries come back once each.
  setTime(2.0);
  gMasterServer.requestList();
  // Checked before anything is polled, so the list is emptied by the request itself and not by the
  // first part that arrives.
  EXPECT_EQ(gMasterServer.serverList.count, 0);
  ASSERT_TRUE(pollUntil([] { return gMasterServer.serverList.count == 5; }));
  // Waits a little longer for the count to move away from 5, which would reveal entries added
  // twice by a late part.
  EXPECT_FALSE(pollUntil([] { return gMasterServer.serverList.count != 5; }, 0.1));
}

TEST_F(ServerListTest, AKnownAddressAndPortUpdatesItsNodeInPlace) {
  merge({entry(0x0A000001u, 12400, "First"), entry(0x0A000002u, 12400, "Second")});
  FakeMasterEntry changed = entry(0x0A000001u, 12400, "Renamed", 6, 3);
  changed.venue = "Lumber Run";
  // 5 is binary 101: the first and third flags are set and the middle one is clear, as the last
  // three checks expect.
  changed.flags = 5;
  changed.timeLeft = 240;
  gMasterServer.listChanged = 0;
  // A node is identified by address and port together. The first entry matches an existing node
  // and keeps its place at the head; the second differs in its port and becomes a third node.
  merge({changed, entry(0x0A000001u, 12401, "Other port")});
  EXPECT_EQ(gMasterServer.serverList.count, 3);
  EXPECT_EQ(names(), (std::vector<std::string>{"Renamed", "Second", "Other port"}));
  const ServerListNode* n = gMasterServer.serverList.head;
  EXPECT_EQ(n->maxPlayers, 6);
  EXPECT_EQ(n->players, 3);
  EXPECT_EQ(n->timeLeftReported, 240);
  EXPECT_STREQ(n->venue, "Lumber Run");
  EXPECT_EQ(n->passwordRequired, 1);
  EXPECT_EQ(n->playerListInUse, 0);
  EXPECT_EQ(n->mapCycleInUse, 1);
}

TEST_F(ServerListTest, ModeOneOrdersNamesRegardlessOfCase) {
  // In plain byte order "Beta" would come first, because capitals sort before small letters.
  merge({entry(1, 1, "gamma"), entry(2, 1, "alpha"), entry(3, 1, "Beta")});
  // Setting the mode sorts the nodes already present; the merge further down shows that later
  // arrivals are put in their sorted place.
  gMasterServer.serverList.setSortMode(1);
  EXPECT_EQ(names(), (std::vector<std::string>{"alpha", "Beta", "gamma"}));
  merge({entry(4, 1, "ALPHA")});  // an equal name goes after the one that came first
  EXPECT_EQ(names(), (std::vector<std::string>{"alpha", "ALPHA", "Beta", "gamma"}));
}

TEST_F(ServerListTest, ModeTwoListsOpenHostsLargestFirstThenRacesByTimeLeft) {
  setTime(10.0);
  struct Host {
    const char* name;
    uint8_t state;
    uint8_t maxPlayers;
    uint16_t timeLeft;
    bool answered;
  };
  // "no ping" is an open host for eight and would rank near the top by its state and size, but
  // without an answer it belongs at the end.
  const Host hosts[] = {{"race 300", 7, 8, 300, true}, {"no ping", 5, 8, 0, false}, {"open 4", 5, 4, 0, true},
                        {"race 120", 7, 8, 120, true}, {"open 8", 5, 8, 0, true}};
  uint32_t ip = 1;
  for (const Host& h : hosts) {
    FakeMasterEntry e = entry(ip++, 12400, h.name, h.maxPlayers);
    e.state = h.state;
    merge({e});
  }
  // Puts the nodes into the state of waiting for an answer, since notePing() ignores a node with
  // no ping outstanding. "no ping" is left waiting.
  for (ServerListNode* n = gMasterServer.serverList.head; n != nullptr; n = n->next) n->clearPing();
  for (const Host& h : hosts) {
    if (!h.answered) continue;
    ServerListNode* n = nullptr;
    // Searches by name and has no check for the end of the list, so the name must be one that was
    // merged above.
    for (n = gMasterServer.serverList.head; std::strcmp(n->name, h.name) != 0; n = n->next) {
    }
    n->setTimeLeft(h.timeLeft);
    // Sent at 9.95 with the clock at 10.0 gives about 50 ms for each host that answered, so the
    // ping cannot decide the order among them.
    n->notePing(9.95f);
  }
  gMasterServer.serverList.setSortMode(2);
  EXPECT_EQ(names(), (std::vector<std::string>{"open 8", "open 4", "race 120", "race 300", "no ping"}));
}

TEST_F(ServerListTest, TenHostsEndSortedByPingAndSilentOnesUnreachableAtTheEndInArrivalOrder) {
  // host0 answers after 1.6 s (shown as 999) and so keeps the round going until the silent ones give up.
  const double delays[] = {1.6, 0.07, -1, 0.52, 0.12, 0.44, -1, 0.05, 0.26, 0.19};
  for (int i = 0; i < 10; ++i) addHost(static_cast<uint8_t>(30 + i), delays[i], ("host" + std::to_string(i)).c_str());
  gMasterServer.serverList.setSortMode(0);
  gMasterServer.markListRequested();
  // Stands in for a query sent at 1.0 without asking the master, which would empty the list.
  // Pinging then starts 3 s later, at about 4.0.
  gMasterServer.listRequestedAt = 1.0f;
  run(1.0, 4.2);
  EXPECT_EQ(gMasterServer.refreshState, kRefreshPinging);
  // A round ends 3 s after its last answer. The fast hosts are done before 5.0, which would end it
  // before the third pings fall due at about 8.0; host0's answer at about 5.6 extends it to about
  // 8.6.
  run(4.21, 13.0);
  EXPECT_EQ(gMasterServer.refreshState, kRefreshIdle);
  EXPECT_EQ(names(), (std::vector<std::string>{"host7", "host1", "host4", "host9", "host8", "host5", "host3", "host0",
                                               "host2", "host6"}));
  for (ServerListNode* n = gMasterServer.serverList.head; n != nullptr; n = n->next) {
    const bool silent = std::strcmp(n->name, "host2") == 0 || std::strcmp(n->name, "host6") == 0;
    EXPECT_EQ(n->unreachable, silent ? 1 : 0) << n->name;
    // The fifth character of "hostN" is its digit, which leads from the sorted node back to its
    // delay.
    const double delay = delays[n->name[4] - '0'];
    if (!silent) {
      // Answers leave on frames 10 ms apart, so a measurement may be late by about one frame; 15
      // ms allows for that.
      EXPECT_NEAR(n->ping, delay < 1.0 ? delay * 1000 : 999, 15) << n->name;
    }
  }
  // The silent hosts got three pings, each 2 s after the one before.
  EXPECT_EQ(hosts_[2].pings, 3);
  EXPECT_EQ(hosts_[6].pings, 3);
  EXPECT_EQ(hosts_[0].pings, 1);
}

TEST_F(ServerListTest, AtMostFiveFirstPingsAreOutstandingWhileRetriesGoOn) {
  // The silent hosts come first in the list, so they take up the five places and hold back the
  // three that would answer at once.
  for (int i = 0; i < 8; ++i) addHost(static_cast<uint8_t>(40 + i), i < 5 ? -1 : 0.05, ("host" + std::to_string(i)).c_str());
  gMasterServer.markListRequested();
  gMasterServer.listRequestedAt = 1.0f;
  int mostOutstanding = 0;
  for (double t = 1.0; t <= 12.0; t += 0.01) {
    frame(t);
    int outstanding = 0;
    for (ServerListNode* n = gMasterServer.serverList.head; n != nullptr; n = n->next) {
      // A node counts as outstanding once it has been pinged at least once and is not idle again.
      // A retry keeps its place and does not take a second one.
      outstanding += n->pingIdle == 0 && n->pingTries > 0 ? 1 : 0;
    }
    mostOutstanding = std::max(mostOutstanding, outstanding);
    if (t > 6.5 && t < 6.52) {  // the first five are on their second ping, the others still wait
      for (int i = 0; i < 8; ++i) EXPECT_EQ(hosts_[i].pings, i < 5 ? 2 : 0) << i;
    }
  }
  // An exact 5 shows both that the limit holds and that it is used to the full.
  EXPECT_EQ(mostOutstanding, 5);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(hosts_[i].pings, i < 5 ? 3 : 1) << i;
  // Looked up by address, because the nodes may have been reordered since they were added.
  for (int i = 5; i < 8; ++i) EXPECT_GE(gMasterServer.serverList.findByAddress(hosts_[i].peer->address().ip,
                                                                                hosts_[i].peer->address().port)->ping, 1);
}

TEST_F(ServerListTest, TheRefreshPingsThreeSecondsAfterTheQueryAndEndsOnItsTimers) {
  struct Case {
    double answerDelay;    // of the one host; -1 silent, -2 no host at all
    double pingingFrom;    // the round starts after this
    double idleFrom;       // and the refresh is idle again after this
  };
  const Case cases[] = {
      {0.1, 4.0, 7.1},   // 3 s after the last answer
      {-1, 4.0, 9.0},    // 5 s after a round nobody answered
      {-2, -1, 4.0},     // an empty list: idle again at once after 3 s
  };
  for (const Case& c : cases) {
    // Destroys the previous case's peer before the next one is created with the same last byte.
    hosts_.clear();
    resetMasterServerClient();
    ASSERT_TRUE(gMasterServer.open(0));
    platform::resetClock();
    startTimer();
    setTime(1.0);
    gMasterServer.requestList();
    // Comes after the query because requestList() empties the list. The silent case, -1, still
    // gets a host; only -2 goes without.
    if (c.answerDelay > -2) addHost(50, c.answerDelay, "only");
    int32_t previous = gMasterServer.refreshState;
    double pingingAt = -1, idleAt = -1;
    // Starting at 1.005 places frames midway between the limits, at 3.995 and 4.005 around 4.0, so
    // rounding cannot move a change across a limit. The query at 1.0 gives pinging from 4.0, an
    // answer at about 4.1 and idle from about 7.1.
    for (double t = 1.005; t <= 11.0; t += 0.01) {
      frame(t);
      // Records the moment of the change, not the state; a time left at -1 means that the change
      // was not seen.
      if (gMasterServer.refreshState == kRefreshPinging && previous != kRefreshPinging) pingingAt = t;
      if (gMasterServer.refreshState == kRefreshIdle && previous != kRefreshIdle) idleAt = t;
      previous = gMasterServer.refreshState;
    }
    if (c.pingingFrom > 0) {
      EXPECT_GT(pingingAt, c.pingingFrom) << c.answerDelay;
      EXPECT_LT(pingingAt, c.pingingFrom + 0.02) << c.answerDelay;
    } else {
      EXPECT_LT(pingingAt, 0) << c.answerDelay;
    }
    EXPECT_GT(idleAt, c.idleFrom) << c.answerDelay;
    EXPECT_LT(idleAt, c.idleFrom + 0.03) << c.answerDelay;
  }
}

TEST_F(ServerListTest, RedrawsAreDueOnceASecondUnlessTheListChanged) {
  gMasterServer.listChanged = 0;
  int due = 0;
  // Thirty checks from 1.005 to 3.905, a tenth of a second apart, find three redraws due.
  for (double t = 1.005; t < 4.0; t += 0.1) {
    setTime(t);
    due += gMasterServer.refreshDue() ? 1 : 0;
  }
  EXPECT_EQ(due, 3);
  merge({entry(1, 1, "new")});
  EXPECT_TRUE(gMasterServer.refreshDue());
  // Asking again at the same time still says yes, so the question does not use up the change;
  // listChanged has to be cleared separately.
  EXPECT_TRUE(gMasterServer.refreshDue());
}

TEST_F(ServerListTest, PingsAndTimeLeftAsTheAnswersReportThem) {
  merge({entry(1, 1, "slow")});
  ServerListNode* n = gMasterServer.serverList.head;
  setTime(5.0);
  n->notePing(3.5f);  // no ping outstanding: ignored
  EXPECT_EQ(n->ping, 0);
  // Opens the node for one more answer; without it the next call would be ignored like the one
  // above.
  n->clearPing();
  n->notePing(3.5f);
  // Sent at 3.5 and answered at 5.0 makes 1500 ms, which is held at 999.
  EXPECT_EQ(n->ping, 999);
  n->clearPing();
  n->notePing(4.9f);
  EXPECT_NEAR(n->ping, 100, 1);
  n->clearPing();
  n->notePing(3.0f);  // slow again: the earlier measurement stays
  EXPECT_NEAR(n->ping, 100, 1);

  n->sessionState = 7;
  n->setTimeLeft(300);
  setTime(12.5);
  // 7.5 s after the report 292.5 s remain, given as 293.
  EXPECT_EQ(n->timeLeft(), 293);
  // Keeps the stored 300 but counts from the present clock, so the countdown starts afresh.
  n->setTimeLeft(kTimeLeftRestampOnly);
  EXPECT_EQ(n->timeLeftValue, 300);
  EXPECT_EQ(n->timeLeft(), 300);
  n->sessionState = 5;
  EXPECT_EQ(n->timeLeft(), 0);
}

TEST_F(ServerListTest, LookUpsByLineAddressAndIndex) {
  ServerList& list = gMasterServer.serverList;
  // Starts at 7 so that the zeros written by the failed look-up can be told from untouched values.
  uint32_t address = 7;
  uint16_t port = 7;
  EXPECT_EQ(list.findById(0, &address, &port), nullptr);
  EXPECT_EQ(address, 0u);
  EXPECT_EQ(port, 0);
  EXPECT_FALSE(list.firstLine(nullptr, 0));
  EXPECT_EQ(list.currentId(), -1);
  merge({entry(11, 1, "a"), entry(12, 2, "b"), entry(13, 3, "c")});
  int32_t id = 0;
  // A null buffer moves the cursor without formatting a line. The ids 0, 1 and 2 are given to the
  // nodes under the cursor in list order.
  for (bool more = list.firstLine(nullptr, 0); more; more = list.nextLine(nullptr, 0)) list.setCurrentId(id++);
  EXPECT_EQ(id, 3);
  // Running off the end puts the cursor back at the head.
  EXPECT_EQ(list.cursor, list.head);
  EXPECT_EQ(list.idByAddress(12, 2), 1);
  EXPECT_EQ(list.idByAddress(12, 3), -1);
  EXPECT_EQ(list.findByAddress(13, 3), list.tail);
  // Besides filling in address and port, a successful look-up moves the cursor to the node, which
  // the removal below relies on.
  ServerListNode* b = list.findById(1, &address, &port);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(address, 12u);
  EXPECT_EQ(port, 2);
  EXPECT_EQ(list.currentId(), 1);
  EXPECT_EQ(list.getNode(2), list.tail);
  EXPECT_EQ(list.getNode(list.count), nullptr);
  EXPECT_EQ(list.getNode(-1), nullptr);
  // Removing the cursor's node moves the cursor on; removing the only node empties the list.
  EXPECT_EQ(list.remove(b), list.tail);
  EXPECT_EQ(list.cursor, list.tail);
  list.remove(list.head);
  list.remove(list.head);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.head, nullptr);
  EXPECT_EQ(list.tail, nullptr);
  auto* appended = new ServerListNode;
  list.append(appended);
  EXPECT_EQ(list.head, appended);
  EXPECT_EQ(list.count, 1);
}

TEST_F(ServerListTest, MenuLinesShowThePingOrNotAvailable) {
  struct Case {
    uint8_t style;
    uint8_t state;
    int16_t ping;
    uint8_t unreachable;
    uint8_t flags;
    const char* venue;
    bool showsPing;
  };
  // An open host, state 5, shows its ping even when marked unreachable. A playing one, state 7,
  // needs a ping above 0 and must be reachable. A loading one, state 6, shows N/A despite its 80
  // ms.
  const Case cases[] = {
      {0, 5, 42, 0, 0, "Bear Junction", true}, {1, 7, 250, 0, 1, "", true},  {2, 6, 80, 0, 4, "Lumber Run", false},
      {0, 7, 0, 0, 2, "Bear Junction", false}, {1, 7, 90, 1, 0, "", false}, {0, 5, 90, 1, 7, "Bear Junction", true},
  };
  const char* styles[] = {"JoinStyleRace", "JoinStyleStunt", "JoinStyleNA"};
  for (const Case& c : cases) {
    gMasterServer.clearServerList();
    FakeMasterEntry e = entry(1, 1, "Lodge", 8, 3);
    e.style = c.style;
    e.state = c.state;
    e.flags = c.flags;
    e.venue = c.venue;
    merge({e});
    ServerListNode* n = gMasterServer.serverList.head;
    n->ping = c.ping;
    n->unreachable = c.unreachable;
    char line[128];
    ASSERT_TRUE(gMasterServer.serverList.firstLine(line, sizeof line));
    const std::string style = getMenuString(styles[c.style]);
    const std::string state = getMenuString(c.state == 5 ? "MenuOpen" : c.state == 6 ? "MenuLoading" : "MenuPlaying");
    // An empty venue is looked up as "-".
    const std::string venue = venueKeyFromName(c.venue[0] != '\0' ? c.venue : "-", false);
    char expected[160];
    // Either of the two low flags puts a star before the style, the third one a star after it. The
    // temporary strings live until the call ends, so their c_str() pointers are valid here.
    std::snprintf(expected, sizeof expected, "Lodge           %c %-5s%c %-16s %s 3/8 %s", (c.flags & 3) != 0 ? '*' : ' ',
                  style.c_str(), (c.flags & 4) != 0 ? '*' : ' ', venue.c_str(),
                  c.showsPing ? (c.ping < 100 ? " " + std::to_string(c.ping) : std::to_string(c.ping)).c_str() : "N/A",
                  state.c_str());
    EXPECT_STREQ(line, expected);
  }
}

TEST_F(ServerListTest, TheFilteredFormatSkipsNodesThatFailItsFilters) {
  setTime(20.0);
  FakeMasterEntry open = entry(1, 1, "open");
  FakeMasterEntry racing = entry(2, 1, "racing");
  racing.state = 7;
  racing.teamMode = 1;
  FakeMasterEntry unpinged = entry(3, 1, "unpinged");
  merge({unpinged, open, racing});
  ServerList& list = gMasterServer.serverList;
  // The node at index 0 keeps a ping of 0, which is what makes the filtered format pass over it.
  list.getNode(1)->ping = 35;
  list.getNode(2)->ping = 120;
  list.getNode(2)->setTimeLeft(125);
  char line[128];
  list.cursor = list.head;
  ASSERT_TRUE(list.formatFilteredLine(line, sizeof line));
  EXPECT_EQ(list.head->laterPass, 1);
  // The name fills 23 columns, 4 letters and 19 spaces here, 6 and 17 for "racing". The ping is
  // padded with zeros to three digits.
  EXPECT_EQ(std::string(line), std::string("open") + std::string(19, ' ') + getMenuString("JoinStyleRace") + "      035 1/8 " +
                                   getMenuString("MenuOpen"));
  ASSERT_TRUE(list.nextFilteredLine(line, sizeof line));
  // A running race shows its time in place of the state: 125 s is 02:05.
  EXPECT_EQ(std::string(line), std::string("racing") + std::string(17, ' ') + getMenuString("JoinStyleStunt") + "      120 1/8 02:05");
  EXPECT_FALSE(list.nextFilteredLine(line, sizeof line));
  // Only team mode 1 (filter 2), then only times of at most 60 s.
  list.setTeamModeFilter(2);
  list.cursor = list.head;
  ASSERT_TRUE(list.formatFilteredLine(line, sizeof line));
  EXPECT_EQ(std::string(line, 6), "racing");
  list.setTeamModeFilter(0);
  list.setMaxTimeFilter(60);
  list.cursor = list.getNode(2);
  // Starts on the last node, whose 125 s exceed 60, so there is nothing further to fall back on.
  EXPECT_FALSE(list.formatFilteredLine(line, sizeof line));
  list.setStyleFilter(2);
  // With 600 the race passes the time filter again, so the refusal below comes from the style
  // filter.
  list.setMaxTimeFilter(600);
  list.cursor = list.head;
  EXPECT_FALSE(list.formatFilteredLine(line, sizeof line));
}

}  // namespace
