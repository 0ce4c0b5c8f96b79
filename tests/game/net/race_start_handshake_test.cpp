// The start handshake of a network race on the manual clock, with scripted peers that play their part
// from the window-message pump the blocking loops call every pass (about 1 ms of clock each): the
// host's rounds, its count of ready players and its last go signals, and the client's synchronisation,
// venue check, ready reports and its waits.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "engine/base/byte_order.h"
#include "game/frontend/network_page_services.h"
#include "game/net/clock_sync.h"
#include "game/net/clock_sync_state.h"
#include "game/net/race_start_handshake.h"
#include "game/net/session_entry.h"
#include "game/net/session_frame.h"
#include "game/net/session_players.h"
#include "game/net/session_state.h"
#include "game/net/time_stamp.h"
#include "game/race/race_hooks.h"
#include "game/race/race_state.h"
#include "game/racer/race_params.h"
#include "game/settings/game_settings.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"
#include "game/sim/sim_hooks.h"
#include "game/world/collision_hooks.h"
#include "platform/clock.h"
#include "tests/game/net/join_test_support.h"
#include "tests/game/net/session_harness.h"

namespace {

std::function<void()> gTick;
bool gVenueMissing = false;

double now() { return platform::clockSeconds(); }

// A client as the host sees it: it answers a race set-up with a ready report once `readyAt` has come.
struct ScriptedClient {
  SessionPeer* peer = nullptr;
  uint8_t slot = 0;
  double readyAt = 0.0;  // below 0: never
  uint8_t status = 0, model = 1, variant = 2;
  std::vector<double> setups, gos;
  void tick() {
    for (const Bytes& m : peer->received()) {
      if (m[kFrameType] == kMsgRaceRoster && m[23] == 1) {
        setups.push_back(now());
        if (readyAt >= 0.0 && now() >= readyAt) {
          Bytes r = buildFrame(kMsgReadyReport, slot, 1, kTargetHost);
          r[9] = status;
          r[10] = model;
          r[11] = variant;
          peer->send(r);
        }
      } else if (m[kFrameType] == kMsgGoSignal) {
        gos.push_back(now());
      }
    }
  }
  size_t gosAfter(double t) const {
    size_t n = 0;
    for (double g : gos) n += g >= t ? 1 : 0;
    return n;
  }
};

// The host as a client sees it: answers time-sync requests (its clock 3.7 s ahead), sends the race
// set-up with its start byte at `setupAt` and every 2 s after, and a go signal at `goAt`.
struct ScriptedHost {
  SessionPeer* peer = nullptr;
  double setupAt = -1.0, goAt = -1.0;
  double nextSetup = 0.0;
  bool goSent = false;
  std::vector<Bytes> reports;
  std::vector<double> reportTimes;
  std::vector<Bytes> statusReports;
  int statusReportsBeforeReady = 0;
  void tick() {
    for (const Bytes& m : peer->received()) {
      if (m[kFrameType] == kMsgTimeSyncRequest) {
        Bytes a = buildFrame(kMsgTimeSyncAnswer, 0, 3, m[10]);
        std::memcpy(a.data() + 8, m.data() + 8, 20);
        PackTimeStamp(elapsedSeconds() + 3.7f, a.data() + 23);
        peer->send(a);
      } else if (m[kFrameType] == kMsgReadyReport) {
        reports.push_back(m);
        reportTimes.push_back(now());
      } else if (m[kFrameType] == kMsgPlayerStatusReport) {
        statusReports.push_back(m);
        if (reports.empty()) ++statusReportsBeforeReady;
      }
    }
    if (setupAt >= 0.0 && now() >= setupAt && now() >= nextSetup) {
      Bytes s = buildFrame(kMsgRaceRoster, 0, 4, 1);
      s[23] = 1;
      writeRaceParams(gSessionRaceParams, s.data() + 552);
      writeLe16(s.data() + 716, 250);
      peer->send(s);
      nextSetup = now() + 2.0;
    }
    if (goAt >= 0.0 && now() >= goAt && !goSent) {
      peer->send(buildFrame(kMsgGoSignal, 0, 5, 1));
      goSent = true;
    }
  }
};

class HandshakeTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    gRace = RaceContext{};
    gNetworkGame = 1;
    gQuitGame = 0;
    gDedicatedHost = 0;
    gRaceSetupReceived = 0;
    gGoSignalReceived = 0;
    gStartSignalReceived = 0;
    gHostClockOffset = 0.0f;
    std::memset(gReadyTable, 0, sizeof gReadyTable);
    gVenueMissing = false;
    gHandshakeVenueCheck = [] { return gVenueMissing; };
    gRaceHooks = RaceHooks{};
    gRaceHooks.osTick = [] {
      if (gTick) gTick();
      return true;
    };
    installClockSyncHooks();
    setTime(10.0);
  }
  void TearDown() override {
    gTick = nullptr;
    gHandshakeVenueCheck = checkSessionVenueForRace;
    gRaceHooks = RaceHooks{};
    gRace = RaceContext{};
    gNetworkGame = 0;
    gQuitGame = 0;
    gDedicatedHost = 0;
    gRaceSetupReceived = 0;
    gGoSignalReceived = 0;
    gHostClockOffset = 0.0f;
    std::memset(gReadyTable, 0, sizeof gReadyTable);
    SessionTest::TearDown();
  }
  // Clients in the given slots at 127.0.0.2, .3 ...
  std::vector<ScriptedClient> clients(std::initializer_list<int> slots) {
    std::vector<ScriptedClient> out;
    uint8_t address = 2;
    for (int slot : slots) {
      ScriptedClient c;
      c.peer = &connect(slot, address++);
      c.slot = static_cast<uint8_t>(slot);
      out.push_back(c);
    }
    return out;
  }
  void playClients(std::vector<ScriptedClient>& all) {
    gTick = [&all] {
      for (ScriptedClient& c : all) c.tick();
    };
  }
  // The clients read what the last go round sent.
  static void lastTick(std::vector<ScriptedClient>& all) {
    for (ScriptedClient& c : all) c.tick();
  }
};

TEST_F(HandshakeTest, OutsideASessionTheStartGoesOnAtOnce) {
  gNetworkGame = 0;
  EXPECT_TRUE(gRaceHooks.syncNetworkGameStart());
  EXPECT_EQ(now(), 10.0);
}

TEST_F(HandshakeTest, APlayingHostAloneEndsAfterItsFirstRoundAndItsGoRoundsSendNothing) {
  hostWith(0, kStateLoading);
  gHostClockOffset = 1.25f;
  EXPECT_TRUE(SyncNetworkGameStart());
  EXPECT_EQ(gSessionRaceParams.playerCount, 1);
  EXPECT_EQ(gHostClockOffset, 0.0f);
  EXPECT_NEAR(now() - 10.0, 9 * 0.4, 0.02);  // only the ten go rounds' spacing
}

TEST_F(HandshakeTest, APlayingHostReleasesItsClientsOnceAllReportedAndStoresTheirReports) {
  hostWith(0, kStateLoading);
  std::vector<ScriptedClient> all = clients({1, 2});
  all[0].status = 9;  // out of range: held to 1
  all[0].model = 7;   // out of range: held to 0
  all[0].variant = 2;
  all[1].readyAt = 13.0;
  playClients(all);
  EXPECT_TRUE(SyncNetworkGameStart());
  lastTick(all);
  EXPECT_EQ(gSessionRaceParams.playerCount, 3);
  // Slot 1 (odd) hears first, slot 2 a round later; each gets one message every 2 s until it reported.
  ASSERT_GE(all[0].setups.size(), 1u);
  EXPECT_NEAR(all[0].setups[0], 10.0, 0.01);
  ASSERT_GE(all[1].setups.size(), 2u);
  EXPECT_NEAR(all[1].setups[0], 11.0, 0.01);
  EXPECT_NEAR(all[1].setups[1] - all[1].setups[0], 2.0, 0.01);
  EXPECT_GE(all[1].setups.back(), 13.0);
  // The round loop ended once slot 2 reported; ten go rounds 0.4 s apart followed.
  const double loopEnd = now() - 9 * 0.4;
  EXPECT_GE(loopEnd, 13.0);
  EXPECT_LT(loopEnd, 15.1);
  EXPECT_GE(all[0].gos.size(), 11u);  // a go in the rounds after its report, and the last ten
  EXPECT_EQ(all[1].gosAfter(loopEnd - 0.01), 10u);
  EXPECT_TRUE(gRaceHooks.playerReady(1));
  EXPECT_TRUE(gRaceHooks.playerReady(2));
  EXPECT_FALSE(gRaceHooks.playerReady(3));
  EXPECT_EQ(gSessionPlayers[1].status, 1);
  EXPECT_EQ(gSessionPlayers[1].sledModel, 0);
  EXPECT_EQ(gSessionPlayers[1].sledVariant, 2);
}

TEST_F(HandshakeTest, ADedicatedHostDoesNotCountItselfAndItsClientInSlotZeroGetsTheLastGoSignals) {
  gDedicatedHost = 1;
  gRenderAnyway = 1;  // the host keeps its view: the session socket stays as the harness opened it
  gIsSessionHost = 1;
  gOwnSessionSlot = kDedicatedHostSlot;
  gHostSessionSlot = kDedicatedHostSlot;
  gSessionState = kStateLoading;
  std::vector<ScriptedClient> all = clients({0, 1});
  all[0].readyAt = 12.5;
  playClients(all);
  EXPECT_TRUE(SyncNetworkGameStart());
  lastTick(all);
  gRenderAnyway = 0;
  EXPECT_EQ(gSessionRaceParams.playerCount, 2);
  // Counting itself, the host would have ended when slot 1 reported at once.
  const double loopEnd = now() - 9 * 0.4;
  EXPECT_GE(loopEnd, 12.5);
  EXPECT_EQ(all[0].gosAfter(loopEnd - 0.01), 10u);
  EXPECT_GE(all[1].gosAfter(loopEnd - 0.01), 10u);
}

TEST_F(HandshakeTest, TheHostStartsWithTheReadyPlayersAfterThirtySecondsAndStopsOnQuit) {
  hostWith(0, kStateLoading);
  std::vector<ScriptedClient> all = clients({1, 2});
  all[1].readyAt = -1.0;  // never reports
  playClients(all);
  EXPECT_TRUE(HostStartSync());
  lastTick(all);
  EXPECT_NEAR(now() - 9 * 0.4 - 10.0, 30.0, 0.02);
  EXPECT_EQ(all[0].gosAfter(40.0 - 0.01), 10u);
  EXPECT_TRUE(all[1].gos.empty());
  EXPECT_GE(all[1].setups.size(), 15u);

  const double began = now();
  gTick = [began, &all] {
    for (ScriptedClient& c : all) c.tick();
    if (now() > began + 2.0) gQuitGame = 1;
  };
  EXPECT_FALSE(SyncNetworkGameStart());
  EXPECT_LT(now() - began, 2.01);
}

class ClientHandshakeTest : public HandshakeTest {
 protected:
  void SetUp() override {
    HandshakeTest::SetUp();
    clientOf(1, kStateLoading);
    host.peer = peers_[0].get();
    gTick = [this] { host.tick(); };
    gGameSettings.tuning_selection = 2;
  }
  ScriptedHost host;
};

TEST_F(ClientHandshakeTest, TheGoSignalReleasesTheClientAfterItsSynchronisationAndReport) {
  host.setupAt = 16.0;
  host.goAt = 19.0;
  EXPECT_TRUE(SyncNetworkGameStart());
  EXPECT_NEAR(gHostClockOffset, 3.7f, 0.0015f);
  EXPECT_NEAR(now(), 19.0, 0.01);
  ASSERT_GE(host.reports.size(), 2u);
  EXPECT_GT(host.reportTimes[0], 16.0);
  EXPECT_LT(host.reportTimes[0], 17.1);
  const Bytes& r = host.reports[0];
  EXPECT_EQ(r.size(), 12u);
  EXPECT_EQ(r[8], 0);  // the venue is fine
  EXPECT_EQ(r[9], gSessionPlayers[1].status);
  EXPECT_EQ(r[11], 2);
  EXPECT_TRUE(gRaceHooks.playerReady(1));  // the waiting list shows the own racer ready
  // Once its clock is set the client tells the host its ping, measured by that synchronisation.
  ASSERT_EQ(host.statusReports.size(), 1u);
  EXPECT_EQ(host.statusReportsBeforeReady, 1);
  EXPECT_GT(gSessionPlayers[1].pingMs, 0);
  EXPECT_EQ(readLe16(host.statusReports[0].data() + 10), gSessionPlayers[1].pingMs);
}

TEST_F(ClientHandshakeTest, WithoutAGoSignalTheClientProceeds27Point3SecondsAfterItsFirstReport) {
  host.setupAt = 16.0;
  EXPECT_TRUE(SyncNetworkGameStart());
  ASSERT_GE(host.reportTimes.size(), 5u);
  EXPECT_NEAR(now() - host.reportTimes[0], 27.3, 0.01);
  for (size_t i = 1; i < host.reportTimes.size(); ++i) {
    const double gap = host.reportTimes[i] - host.reportTimes[i - 1];
    EXPECT_GT(gap, 0.99);
    EXPECT_LT(gap, 2.01);
  }
}

TEST_F(ClientHandshakeTest, AMissingVenueSendsFiveReportsAndAbandons) {
  gVenueMissing = true;
  host.setupAt = 16.0;
  EXPECT_FALSE(SyncNetworkGameStart());
  gTick = nullptr;
  host.tick();
  ASSERT_EQ(host.reports.size(), 5u);
  for (const Bytes& r : host.reports) EXPECT_EQ(r[8], 1);
  for (size_t i = 1; i < 5; ++i) EXPECT_NEAR(host.reportTimes[i] - host.reportTimes[i - 1], 0.4, 0.01);
}

TEST_F(ClientHandshakeTest, WithoutARaceSetUpTheClientAbandonsAfterFortySecondsAndAQuitEndsTheWait) {
  const double began = now();
  EXPECT_FALSE(SyncNetworkGameStart());
  const double took = now() - began;
  EXPECT_GT(took, 40.0 + 4.4);  // the synchronisation, then 40 s of waiting
  EXPECT_LT(took, 40.0 + 5.1);
  EXPECT_TRUE(host.reports.empty());

  const double again = now();
  gTick = [this, again] {
    host.tick();
    if (now() > again + 8.0) gQuitGame = 1;
  };
  EXPECT_FALSE(SyncNetworkGameStart());
  EXPECT_LT(now() - again, 8.01);
}

TEST_F(ClientHandshakeTest, TheStartSignalAndTheUnusedWaitsAndSenders) {
  // The start signal carries the host's start as a raw float; the client only notes its arrival.
  Bytes signal = buildFrame(kMsgStartSignal, 0, 6, 1);
  writeLeFloat(signal.data() + 8, 99.0f);
  host.peer->send(signal);
  gTick = nullptr;
  gStartSignalReceived = 0;
  EXPECT_TRUE(ClientWaitForStartSignal());
  EXPECT_EQ(gStartSignalReceived, 1);
  gStartSignalReceived = 0;
  // Nothing sets the host-notice flag: type 17 every 0.2 s for 10 s; type 6 every 1.5 s for 30 s.
  const double t17 = now();
  EXPECT_FALSE(WaitForHostNotice());
  EXPECT_NEAR(now() - t17, 10.0, 0.01);
  EXPECT_NEAR(static_cast<double>(ofType(host.peer->received(), kMsgClientNotice17).size()), 50.0, 1.0);
  const double t6 = now();
  EXPECT_FALSE(WaitForPlayersOrStart());
  EXPECT_NEAR(now() - t6, 30.0, 0.01);
  const auto sixes = ofType(host.peer->received(), kMsgClientNotice6);
  EXPECT_NEAR(static_cast<double>(sixes.size()), 20.0, 1.0);
  EXPECT_EQ(sixes[0].size(), 8u);
  gTick = [] {
    if (gFrameTime > 0.0f) gQuitGame = 1;
  };
  EXPECT_FALSE(PollUntilNetworkWaitDone());
}

TEST_F(HandshakeTest, TheHostsUnusedWaitCountsMarkedSendersModuloEight) {
  hostWith(3, kStateLoading);
  gSessionRaceParams.playerCount = 4;
  std::memset(gReportedTable, 0, sizeof gReportedTable);
  uint8_t m[8] = {kMsgClientNotice6, 0, 8, 0, 9, 0, 64, 0};  // sender 9 marks entry 1
  MarkSenderReported(m);
  m[kFrameSender] = 2;
  MarkSenderReported(m);
  EXPECT_EQ(gReportedTable[1], 1);
  const double began = now();
  EXPECT_FALSE(HostWaitForReports());  // two of three
  EXPECT_NEAR(now() - began, 20.0, 0.01);
  m[kFrameSender] = 3;
  MarkSenderReported(m);
  EXPECT_TRUE(WaitForPlayersOrStart());
  std::memset(gReportedTable, 0, sizeof gReportedTable);
  startHandshakeNothing();
}

}  // namespace
