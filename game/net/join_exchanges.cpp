/*
 * Carries players into and out of a network session, on the host and on the client. A join request
 * passes admission, finds or allocates a slot, fills the player entry and is answered; the client
 * turns that answer into flags for accepted, refused or match in progress. Leaving is a request
 * that the host confirms, and status reports keep the host's player table current in the chat
 * room. gSessionPlayers and gPeerBlocks share one slot index, so an entry and its address must be
 * changed together. NoteSlotHeard finishes what HandleJoinRequest began for a newly allocated
 * slot.
 */
#include "game/net/join_exchanges.h"

#include <cstring>

#include "engine/base/game_clock.h"
#include "game/audio/sound.h"
#include "game/frontend/option_rows.h"
#include "game/net/master_server.h"
#include "game/net/join_state.h"
#include "game/frontend/dialogs.h"
#include "game/net/lobby_dialogs.h"
#include "game/net/lobby_screens.h"
#include "game/net/lobby_kind.h"
#include "game/net/lobby_messages.h"
#include "game/net/online_login.h"
#include "game/net/player_list_file.h"
#include "game/net/race_link_values.h"
#include "game/net/reliable_delivery.h"
#include "game/net/master_server.h"
#include "game/net/session_entry.h"
#include "game/net/session_frame.h"
#include "game/net/session_players.h"
#include "game/net/session_socket.h"
#include "game/net/session_state.h"
#include "game/net/wire_fields.h"
#include "game/race/game_event_queue.h"
#include "game/race/race_records.h"
#include "game/race/race_setup.h"
#include "game/race/team_setup.h"
#include "game/race/teams.h"
#include "game/racer/race_params.h"
#include "game/settings/game_settings.h"
#include "game/settings/sled_tuning.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"
#include "game/shell/host_controls.h"
#include "game/shell/host_requests.h"
#include "game/shell/host_window.h"
#include "platform/clock.h"

namespace {

constexpr uint8_t kConnectSound = 98;

// The whole buffer is zeroed first, so nothing of a longer earlier name remains; null leaves the
// name empty.
void setName(const char* name) {
  std::memset(gSessionHostName, 0, sizeof gSessionHostName);
  if (name != nullptr) copyCut(gSessionHostName, sizeof gSessionHostName, name);
}

// The request's profile into the entry.
void takeProfile(SessionPlayer& p, const uint8_t* m) {
  // The profile lies in bytes 44 to 105 of the request, its numbers big-endian; a change of offset
  // here has to be matched by the sender.
  p.onlineUserId = static_cast<int32_t>(readBe32(m + 44));
  copyWireText(p.onlineUserKey, sizeof p.onlineUserKey, m + 48, kOnlineUserKeySize);
  p.experience = static_cast<int32_t>(readBe32(m + 76));
  p.rank = static_cast<int32_t>(readBe32(m + 80));
  copyWireText(p.title, sizeof p.title, m + 84, 20);
  p.sessionPlayerLoggedIn = m[104] != 0 ? 1 : 0;
  p.networkSpeed = m[105];
}

// The colour, country and team bytes of a request; the colours held to the colour table.
struct JoinColours {
  uint8_t team;     // byte 106 after the team game's swap: the team index and colour
  uint8_t other;    // byte 107: the country without teams, the team colour in a team game
};

// Bytes 106 and 107 swap roles in a team game. With 5 and 2 in them, a game without teams takes
// colour 5 and country 2, while a team game takes country 5 and colour 2 for both fields, provided
// heldColour leaves the colour as it is.
JoinColours colours(const uint8_t* m, SessionPlayer& p) {
  if (gSessionRaceParams.teamMode == 0) {
    p.countryIndex = m[107];
    return JoinColours{heldColour(m[106]), m[107]};
  }
  p.countryIndex = m[106];
  const uint8_t teamColour = heldColour(m[107]);
  return JoinColours{teamColour, teamColour};
}

// The connected player joins the team of its colour byte; its member takes the sled.
void joinTeam(int32_t slot, SessionPlayer& p, const JoinColours& c, const uint8_t* m) {
  // The member may come back null; the player then keeps the colour byte as its team index and has
  // no team name set here.
  TeamMember* member = assignRacerToTeam(c.team, gSessionRaceParams.teamMode != 0 ? 2 : 0);
  const uint8_t model = heldSledModel(m[108]);
  p.teamMember = member;
  if (member != nullptr) {
    member->sledModel = model;
    if (member->team() != nullptr) {
      // The index comes from the team actually assigned, which need not be the colour asked for.
      p.teamIndex = heldTeamIndex(static_cast<uint8_t>(member->team()->index()), slot);
      std::memset(p.teamName, 0, sizeof p.teamName);
      copyCut(p.teamName, sizeof p.teamName, member->team()->name());
    }
  } else {
    p.teamIndex = c.team;
  }
  p.teamIndexCopy = p.teamIndex;
  p.sledModel = model;
  p.sledVariant = m[109];
  p.colourOrCountry = c.other;
}

// A password counts only in the longer form of the request and from a player whose logged-in byte
// is 1; otherwise the answer is no before any text is read.
bool passwordMatches(const uint8_t* m, bool withPassword) {
  if (m[104] != 1 || !withPassword) return false;
  char sent[18];
  copyWireText(sent, sizeof sent, m + 111, 17);
  char expected[20];
  std::memset(expected, 0, sizeof expected);
  // At most 19 characters go into 20 zeroed bytes, so the text stays terminated.
  std::strncpy(expected, hostControlText(kHostEditPassword).c_str(), 19);
  return std::strcmp(sent, expected) == 0;
}

// Only a host without a view checks anything; other hosts admit everybody at this step. The checks
// run in sequence and a later failure replaces an earlier one: a wrong password together with too
// high a rank is reported as the rank.
uint8_t admission(const uint8_t* m, bool withPassword, const char* name) {
  if (!isHostWithoutView()) return kJoinOk;
  uint8_t result = kJoinOk;
  if (gSessionUsePassword != 0 && !passwordMatches(m, withPassword)) result = kJoinBadPassword;
  if (gSessionUsePlayerList != 0 && !(m[104] == 1 && playerListFileAdmits(name))) result = kJoinNotListed;
  const int32_t rank = static_cast<int32_t>(readBe32(m + 80));
  if (gGameSettings.usemaxrank != 0 && rank > gGameSettings.max_rank) {
    result = kJoinRankTooHigh;
  } else if (gGameSettings.useminrank != 0 && rank < gGameSettings.min_rank) {
    result = kJoinRankTooLow;
  }
  return result;
}

// Reserved slots match as well as connected ones, so a player waiting for the race to end gets the
// same slot back when asking again. The address identifies the player, not the name.
int32_t knownSlotOf(const SessionAddress& from) {
  for (int32_t slot = 0; slot < kSessionSlots; ++slot) {
    const SessionPlayer& p = gSessionPlayers[slot];
    if ((p.connected != 0 || p.reserved != 0) && SameAddress(gPeerBlocks[slot].address, from)) return slot;
  }
  return -1;
}

uint16_t secondsLeftOfRace() {
  // With a limit of 300 and the clock at 100 this is 208.5 before the cut to an integer. The
  // result is held to 0 to 65535 because the answer carries it in 16 bits.
  const int32_t left = cutToInt(gRaceTimeLimit - gGameClock + 8.5f);
  return left > 0 ? static_cast<uint16_t>(left > 65535 ? 65535 : left) : 0;
}

int32_t reservedCount() {
  int32_t n = 0;
  for (const SessionPlayer& p : gSessionPlayers) n += p.reserved != 0 ? 1 : 0;
  return n;
}

void sendJoinAnswer(const SessionAddress& to, int32_t slot, uint8_t result, uint16_t secondsLeft) {
  uint8_t m[kJoinAnswerSize];
  startSessionMessage(m, kMsgJoinAnswer, kJoinAnswerSize);
  m[kFrameSequence] = gSendSequence++;
  // No slot (-1) travels as 255, which the client reads as a refusal and explains from the result
  // in byte 9.
  const uint8_t assigned = slot >= 0 ? static_cast<uint8_t>(slot) : 255;
  m[6] = assigned;
  m[8] = assigned;
  m[9] = result;
  writeBe16(m + 10, secondsLeft);
  m[12] = static_cast<uint8_t>(reservedCount());
  // The condition covers both tests: the byte is 1 for a LAN game or an unregistered host, and 0
  // otherwise.
  m[13] = IsLanGame() || gMasterServer.registered == 0 ? 1 : 0;
  m[14] = static_cast<uint8_t>(gOwnSessionSlot);
  const RunningRaceValues race = runningRaceValues();
  // These two limits are little-endian although the seconds at byte 10 are big-endian;
  // HandleJoinAnswer reads them the same way, so both ends must change together.
  writeLe32(m + 16, static_cast<uint32_t>(race.scoreLimit));
  writeLe32(m + 20, static_cast<uint32_t>(race.timeLimitSeconds));
  m[24] = race.laps;
  m[25] = race.checkpoints;
  m[26] = race.style;
  m[27] = static_cast<uint8_t>(gGameSettings.network_speed);
  SendSessionDatagram(m, kJoinAnswerSize, to, false);
}

}  // namespace

// The platform clock's ticks at this moment serve as the session's id.
void NameSession(const char* name) { NameSessionWithId(name, platform::clockTicks()); }

void NameSessionWithId(const char* name, uint32_t id) {
  gSessionNamed = 1;
  gSessionId = id;
  setName(name);
}

void ResetSessionNameAndReliables() {
  gSessionNamed = 0;
  setName(nullptr);
  gSessionId = 0;
  // Reliable messages of the previous session are dropped along with its name and id, and the join
  // and leave flags cleared, so that the next join starts afresh.
  ClearReliableTable();
  gJoinAccepted = 0;
  gLeaveSent = 0;
}

// Settles the slot and the result first, then sends one answer for every outcome. Requests dropped
// by the checks at the top get no answer at all.
void HandleJoinRequest(const uint8_t* m, const SessionAddress& from, bool withPassword) {
  const float t = elapsedSeconds();
  if (!isSessionHost()) return;
  if (raceNotRacing() && gSessionState == kStateRacing) return;
  // Byte 110 tells whether the client means an Internet game (1) or not (0); a request of the
  // other kind is ignored.
  if (m[110] != (IsInternetGame() ? 1 : 0)) return;

  char name[17];
  copyWireText(name, sizeof name, m + 8, 17);
  int32_t slot = -1;
  uint8_t result = admission(m, withPassword, name);
  uint16_t secondsLeft = 0;
  if (result == kJoinOk) {
    // Looking for a known address before allocating keeps a repeated request from taking a second
    // slot.
    slot = knownSlotOf(from);
    if (slot >= 0) {
      SessionPlayer& p = gSessionPlayers[slot];
      gPeerBlocks[slot].lastHeard = t;
      gSlotAwaitingWord[slot] = 0;
      // Already connected, so the earlier answer may have been lost: the profile is refreshed, but
      // team and player count stay untouched.
      if (p.connected != 0) {
        takeProfile(p, m);
        p.resultFlag = 0;
        markDuplicateLogins(slot);
      } else if (gSessionState == kStateChatRoom) {
        // The reservation made during a race becomes a real connection now that the chat room is
        // open, and the team joining skipped back then is done here.
        p.reserved = 0;
        p.connected = 1;
        // Slots from kRacerSessionSlots up do not race and are left out of the player count.
        if (slot < kRacerSessionSlots) ++gSessionRaceParams.playerCount;
        takeProfile(p, m);
        markDuplicateLogins(slot);
        const JoinColours c = colours(m, p);
        joinTeam(slot, p, c, m);
        p.colour = c.team;
        p.resultFlag = 0;
        playSound(kConnectSound, false, 1.0f, 0);
      } else {
        // Outside the chat room a reserved player goes on waiting and is told how long the race
        // still lasts.
        result = kJoinReserved;
        secondsLeft = secondsLeftOfRace();
      }
    } else {
      int32_t code = kJoinFull;
      slot = AllocateSessionPlayerSlot(name, true, &code);
      if (slot < 0) {
        result = kJoinFull;
      } else {
        // The allocation also reports through code whether the player is in at once or has the
        // slot reserved.
        result = static_cast<uint8_t>(code);
        SessionPlayer& p = gSessionPlayers[slot];
        gPeerBlocks[slot].lastHeard = t;
        // The address is stored before the answer and the messages after it, which are sent to
        // this slot; knownSlotOf and NoteSlotHeard compare against it later.
        gPeerBlocks[slot].address = from;
        p.peerAddress = from;
        // Set until the client is heard from this slot; NoteSlotHeard then sends the player list
        // and settings once more.
        gSlotAwaitingWord[slot] = 1;
        takeProfile(p, m);
        markDuplicateLogins(slot);
        const JoinColours c = colours(m, p);
        p.announceJoin = 1;
        ClaimSessionTeamIndex(slot, c.team);
        // A reserved player gets no team member yet; that happens when it asks again in the chat
        // room.
        if (code == kJoinOk) joinTeam(slot, p, c, m);
        p.colour = c.team;
        if (code == kJoinOk) {
          p.resultFlag = 0;
          playSound(kConnectSound, false, 1.0f, 0);
        } else {
          secondsLeft = secondsLeftOfRace();
        }
      }
    }
  }
  // The comparison splits admitted from refused, so every refusal code has to be greater than
  // kJoinReserved. The answer leaves first, since it tells the client its slot.
  sendJoinAnswer(from, result <= kJoinReserved ? slot : -1, result, secondsLeft);
  if (slot >= 0 && result <= kJoinReserved) {
    SendPlayerList();
    SendSessionSettings(slot);
    ScheduleSessionInfoSend(slot);
  }
}

void HandleJoinAnswer(const uint8_t* m, const SessionAddress& from) {
  // Once accepted, repeated answers are ignored, so they cannot change the slot or the host's
  // values again.
  if (isSessionHost() || gJoinAccepted != 0) return;
  const uint8_t assigned = m[8];
  const uint8_t hostSlot = m[14];
  // Both slots are checked before anything is stored, because hostSlot indexes the player and peer
  // tables below; 255 is the refusal mark.
  if (!(assigned <= 10 || assigned == 255) || hostSlot > kDedicatedHostSlot) return;
  gWaitingRaceInfo.scoreLimit = static_cast<int32_t>(readLe32(m + 16));
  gWaitingRaceInfo.timeLimit = static_cast<int32_t>(readLe32(m + 20));
  gWaitingRaceInfo.laps = m[24];
  gWaitingRaceInfo.checkpoints = m[25];
  gWaitingRaceInfo.style = m[26];
  gHostNotRegistered = m[13];
  gHostSessionSlot = hostSlot;
  gSessionPlayers[hostSlot].networkSpeed = m[27];
  // The host's address is taken from block 0 and copied to the slot the host really has, such as
  // that of a dedicated host. With host slot 0 the copy changes nothing.
  gPeerBlocks[hostSlot].address = gPeerBlocks[0].address;
  if (assigned == 255) {
    gJoinRefused = 1;
    // The reserved count is held to 10: a received 14 becomes 10.
    gReservedSlots = m[12] <= 10 ? m[12] : 10;
    switch (m[9]) {
      case kJoinFull: gJoinRefusalReason = 3; break;
      case kJoinBadPassword: gJoinRefusalReason = 9; break;
      case kJoinNotListed: gJoinRefusalReason = 10; break;
      case kJoinRankTooLow: gJoinRefusalReason = 12; break;
      case kJoinRankTooHigh: gJoinRefusalReason = 13; break;
      default: gJoinRefusalReason = -1; break;
    }
    return;
  }
  gOwnSessionSlot = assigned;
  if (m[9] == kJoinOk) {
    gJoinAccepted = 1;
    return;
  }
  // A slot with a result other than kJoinOk means waiting for the running match. gJoinAccepted
  // stays 0, so a later answer can still complete the join.
  gMatchInProgress = 1;
  const uint16_t secondsLeft = readBe16(m + 10);
  if (IsLanGame()) {
    gWaitingRaceInfo.secondsLeft = secondsLeft;
    // The time of arrival is kept beside the seconds, since the figure ages from here on.
    gWaitingRaceInfo.secondsLeftTakenAt = elapsedSeconds();
  } else if (ServerListNode* node = gMasterServer.serverList.findByAddress(from.ip, from.port)) {
    node->setTimeLeft(secondsLeft);
  }
}

void SendLeaveRequest() {
  if (isSessionHost()) return;
  uint8_t m[kLeaveRequestSize];
  startSessionMessage(m, kMsgLeaveRequest, kLeaveRequestSize);
  SendSessionMessage(m, kLeaveRequestSize, kTargetHost, false);
  // IsLeaveConfirmed needs this flag too, so a confirmation counts only once a request was sent.
  gLeaveSent = 1;
}

void HandleLeaveRequest(const uint8_t* m, const SessionAddress& from) {
  if (!isSessionHost()) return;
  // The confirmation goes out before the slot is examined, straight to the sender's address. A
  // client whose first confirmation was lost is thus answered again even after its slot was freed.
  uint8_t confirm[kFrameHeaderSize];
  startSessionMessage(confirm, kMsgLeaveConfirm, kFrameHeaderSize);
  confirm[kFrameSequence] = ++gSendSequence;
  confirm[kFrameTarget] = m[kFrameSender];
  SendSessionDatagram(confirm, kFrameHeaderSize, from, false);

  const int32_t slot = m[kFrameSender];
  // The slot number comes from the message, so it must be in range and belong to the sending
  // address before anything is removed.
  if (!isSessionSlot(slot) || !SameAddress(gPeerBlocks[slot].address, from)) return;
  SessionPlayer& p = gSessionPlayers[slot];
  if (gSessionState == kStateChatRoom) {
    p.resultFlag = m[8];
    if (p.connected != 0) {
      // The team member is handed over while the entry still holds it; freeing the slot has to
      // come second.
      RemoveSessionPlayer(slot, p.teamMember);
      FreeSessionPlayerSlot(slot);
    }
    SendPlayerList();
    gPlayerTableChanged = 1;
  } else if (gSessionState == kStateRacing && slot < kRacerSessionSlots) {
    if (p.connected != 0) {
      // During a race the departure of a connected player is posted as an event instead of freeing
      // the slot here. A player who merely holds a reservation is freed directly.
      postGameEvent(4, m[8], gOwnSessionSlot, slot, nullptr, 0.0f);
    } else if (p.reserved != 0) {
      FreeSessionPlayerSlot(slot);
    }
  }
}

void HandleLeaveConfirm(const uint8_t*, const SessionAddress&) {
  if (!isSessionHost()) gLeaveConfirmed = 1;
}

bool IsLeaveConfirmed() { return gLeaveSent != 0 && gLeaveConfirmed != 0; }
bool LeaveNotYetSent() { return gLeaveSent == 0; }

void SendHostAbandon(int32_t target) {
  uint8_t m[kFrameHeaderSize];
  startSessionMessage(m, kMsgHostAbandon, kFrameHeaderSize);
  SendSessionMessage(m, kFrameHeaderSize, target, true);
}

// Returns at once outside a network game or in a state without a session to leave. The host
// announces the end and does not wait; a client waits briefly for its confirmation.
void TellSessionOfExit() {
  if (gNetworkGame == 0) return;
  const int32_t state = gSessionState;
  if (state != kStateChatRoom && state != kStateLoading && state != kStateRacing && state != kStateWaitingForMatch) {
    return;
  }
  // The session is over for this program: nothing more of it is told or handled.
  gSessionState = kStateIdle;
  if (isSessionHost()) {
    // Sent twice: nobody confirms it, and a client that missed it would wait a minute for its time-out.
    SendHostAbandon(kTargetOthers);
    SendHostAbandon(kTargetOthers);
    return;
  }
  // Read straight off the socket.
  const SessionAddress host = gPeerBlocks[gHostSessionSlot].address;
  // Fifty ticks with 0.01 s of sleep make about half a second; the request is sent at ticks 0, 10,
  // 20, 30 and 40, five times at most.
  for (int tick = 0; tick < 50; ++tick) {
    if (tick % 10 == 0) SendLeaveRequest();
    SessionAddress from{};
    uint16_t length = 0;
    // Everything waiting is read off in each tick, and messages other than the host's confirmation
    // for this slot are discarded.
    while (const uint8_t* m = ReceiveSessionMessage(&from, &length)) {
      if (m[kFrameType] == kMsgLeaveConfirm && m[kFrameTarget] == static_cast<uint8_t>(gOwnSessionSlot) &&
          SameAddress(from, host)) {
        return;
      }
    }
    platform::sleepSeconds(0.01);
  }
}

void HandleHostAbandon(const uint8_t*, const SessionAddress&) {
  if (isSessionHost()) return;
  ShowJoinFailure(kFailureHostAbandon);
  // Has to follow ShowJoinFailure, which puts up the dialog; set earlier, the handler would land
  // on whatever dialog was current before.
  if (gCurrentDialog != nullptr) gCurrentDialog->setFirstHandler(LeaveNetworkSession);
}

void SendPlayerStatusReport() {
  // The records are loaded first because the fields below are copied from gRecordValues.
  loadRecordValues();
  uint8_t m[kStatusReportSize];
  startSessionMessage(m, kMsgPlayerStatusReport, kStatusReportSize);
  m[kFrameTarget] = kTargetHost;
  const SessionPlayer* own = isSessionSlot(gOwnSessionSlot) ? &gSessionPlayers[gOwnSessionSlot] : nullptr;
  if (own != nullptr) {
    m[8] = own->status;
    writeLe16(m + 10, own->pingMs);
    m[12] = own->reportFlag;
  }
  m[13] = static_cast<uint8_t>(gSledTuning.getModel());
  m[14] = static_cast<uint8_t>(gGameSettings.tuning_selection);
  writeBe32(m + 16, encodeLobbyTime(gRecordValues.raceTime));
  // Times go through encodeLobbyTime and are big-endian, while the ping and the stunt score are
  // little-endian; HandlePlayerStatusReport mirrors this field by field.
  writeBe32(m + 20, encodeLobbyTime(gRecordValues.bestLap));
  writeLe32(m + 24, static_cast<uint32_t>(gRecordValues.stuntScore));
  writeBe32(m + 28, encodeLobbyTime(gRecordValues.scoreTime));
  m[32] = static_cast<uint8_t>(gRecordValues.sledModel);
  SendSessionMessage(m, kStatusReportSize, kTargetHost, false);
}

void HandlePlayerStatusReport(const uint8_t* m, const SessionAddress&) {
  if (!isSessionHost()) return;
  const int32_t slot = m[kFrameSender];
  if (!isSessionSlot(slot)) return;
  SessionPlayer& p = gSessionPlayers[slot];
  if (gSessionState != kStateChatRoom) {
    // The report a client sends once its clock is set for a race: only its ping, measured just then,
    // counts (its status and records stay as the chat room left them until the race is over).
    if (const uint16_t ping = readLe16(m + 10); ping != 0) p.pingMs = ping;
    // The report still counts as a sign of life, although no status answer is sent in this branch.
    gPeerBlocks[slot].lastHeard = gFrameTime;
    gPlayerTableChanged = 1;
    return;
  }
  // Status and sled model pass through the held functions before they are stored, as they come
  // from the client.
  p.status = heldStatus(m[8]);
  p.reportFlag = m[12];
  p.pingMs = readLe16(m + 10);
  p.sledModel = heldSledModel(m[13]);
  p.sledVariant = m[14];
  p.recordValues.raceTime = decodeLobbyTime(readBe32(m + 16));
  p.recordValues.lapTime = decodeLobbyTime(readBe32(m + 20));
  p.recordValues.score = static_cast<int32_t>(readLe32(m + 24));
  p.recordValues.scoreTime = decodeLobbyTime(readBe32(m + 28));
  p.recordValues.flags = m[32];
  gPeerBlocks[slot].lastHeard = gFrameTime;
  // The client takes this answer as the host's sign of life and notes the time in gHostAnswerTime.
  SendStatusAnswer(slot);
  gPlayerTableChanged = 1;
}

void SendStatusAnswer(int32_t slot) {
  uint8_t m[kFrameHeaderSize];
  startSessionMessage(m, kMsgStatusAnswer, kFrameHeaderSize);
  SendSessionMessage(m, kFrameHeaderSize, slot, false);
}

void HandleStatusAnswer(const uint8_t*, const SessionAddress&) {
  if (!isSessionHost()) gHostAnswerTime = gFrameTime;
}

// Only raises the flag; joining again is left to the code that reads it.
void HandleMatchOverWhileWaiting(const uint8_t*, const SessionAddress&) { gRejoinNow = 1; }

void NoteSlotHeard(const uint8_t* m, const SessionAddress& from) {
  if (!isSessionHost()) return;
  // A bundle has its own header, so the sender is read from the first message inside it; a single
  // message carries it in its own header.
  const int32_t slot = m[kFrameType] == kMsgBundle ? m[kBundleHeaderSize + kFrameSender] : m[kFrameSender];
  if (!isSessionSlot(slot) || gSlotAwaitingWord[slot] == 0 || !SameAddress(gPeerBlocks[slot].address, from)) return;
  // Cleared before sending, so the list and settings are repeated once per new slot and not for
  // every later message.
  gSlotAwaitingWord[slot] = 0;
  if (gSessionState != kStateChatRoom) return;  // a race's roster, or the next join, carries the rest
  SendPlayerList();
  SendSessionSettings(slot);
}
