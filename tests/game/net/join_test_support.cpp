/*
 * Builds join requests at fixed byte offsets and sends them through a hosted session. SetUp
 * prepares a free-for-all LAN game, host() then starts it, and join() sends a stranger's request,
 * pumps and keeps only the join answers. TearDown sets the socket and dedicated-host globals back
 * to zero before the base fixture goes.
 */
#include "tests/game/net/join_test_support.h"

#include <cstring>

#include "game/net/join_exchanges.h"
#include "game/net/session_entry.h"
#include "game/net/session_frame.h"
#include "game/net/session_open.h"
#include "game/net/wire_fields.h"
#include "game/race/team_setup.h"
#include "game/settings/game_settings.h"
#include "game/settings/startup_flags.h"

Bytes joinRequest(const JoinRequestFields& f) {
  Bytes b = buildFrame(f.withPassword ? kMsgJoinRequestWithPassword : kMsgJoinRequest, 255, 1, kTargetHost);
  std::memcpy(b.data() + 8, f.name.data(), std::min<size_t>(f.name.size(), 17));
  writeBe32(b.data() + 44, static_cast<uint32_t>(f.userId));
  std::memcpy(b.data() + 48, f.key.data(), std::min<size_t>(f.key.size(), 28));
  writeBe32(b.data() + 80, static_cast<uint32_t>(f.rank));
  // The copy is capped at 20 bytes, so a full title ends at byte 103, right before the login byte
  // at 104.
  std::memcpy(b.data() + 84, f.title.data(), std::min<size_t>(f.title.size(), 20));
  b[104] = f.loginValid;
  b[106] = f.colour;
  b[107] = f.other;
  b[108] = f.sledModel;
  b[109] = f.tuning;
  b[110] = f.internet;
  if (f.withPassword) std::memcpy(b.data() + 111, f.password.data(), std::min<size_t>(f.password.size(), 17));
  return b;
}

std::vector<Bytes> ofType(const std::vector<Bytes>& all, uint8_t type) {
  std::vector<Bytes> out;
  for (const Bytes& b : all) {
    // An empty datagram has no type byte, so it is ruled out before b[0] is read.
    if (!b.empty() && b[0] == type) out.push_back(b);
  }
  return out;
}

void HostedSessionTest::SetUp() {
  SessionTest::SetUp();
  setupFreeForAll();
  gGameSettings.host_type = 1;  // a LAN game
  gSessionSocketOpen = 2;
}

void HostedSessionTest::TearDown() {
  deleteTeamManagers();
  gSessionSocketOpen = 0;
  gDedicatedHost = 0;
  SessionTest::TearDown();
}

void HostedSessionTest::host() { ASSERT_TRUE(StartHostSession("Snow Host", "HostRider")); }

SessionPeer& HostedSessionTest::stranger(uint8_t lastByte) {
  // The vector holds pointers, so the returned reference stays valid when later peers make it
  // grow.
  peers_.push_back(std::make_unique<SessionPeer>(lastByte));
  return *peers_.back();
}

std::vector<Bytes> HostedSessionTest::join(SessionPeer& peer, const JoinRequestFields& f) {
  peer.send(joinRequest(f));
  pump();
  return ofType(peer.received(), kMsgJoinAnswer);
}
