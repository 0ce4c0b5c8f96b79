/*
 * Packs race settings, player entries, results and standings into messages with fixed byte offsets
 * and unpacks them on the clients. A sender starts the frame with startSessionMessage, fills its
 * fields and passes it to SendSessionMessage, or through sendReliable to repeated delivery. The
 * handlers return at once on the host, whose own tables are the source of this data. They receive
 * no length, so a message must have its type's full size before it gets here. Encoders and
 * decoders share offsets and byte order only by agreement, so both sides of a pair must change
 * together.
 */
#include "game/net/lobby_messages.h"

#include <cstring>

#include "game/frontend/network_page_services.h"
#include "game/net/clock_sync_state.h"
#include "game/net/lobby_kind.h"
#include "game/net/online_login.h"
#include "game/net/race_results.h"
#include "game/net/reliable_delivery.h"
#include "game/net/scoreboard.h"
#include "game/net/session_entry.h"
#include "game/net/session_frame.h"
#include "game/net/session_players.h"
#include "game/net/session_socket.h"
#include "game/net/wire_fields.h"
#include "game/race/race_records.h"
#include "game/race/team_setup.h"
#include "game/racer/race_params.h"
#include "game/settings/game_settings.h"
#include "game/settings/sled_tuning.h"
#include "game/settings/startup_flags.h"

namespace {

// Record sizes in bytes. Rows are found by multiplication: the host information of slot 2 starts
// at 8 + 2 * 28 = 64.
constexpr int kHostInfoRecord = 28;
constexpr int kResultRow = 64;
constexpr int kPlayerStandingsRow = 96;
constexpr int kTeamStandingsRow = 68;

// Pending reliable copies of a type: all of them (slot -1), or only one slot's outstanding copies.
void dropPending(uint8_t type, int32_t slot) {
  for (ReliableEntry& entry : gReliableEntries) {
    if (entry.inUse == 0 || entry.message[kFrameType] != type) continue;
    // For all slots the whole entry is freed; for a single slot only its two marks are cleared, so
    // the other receivers still get their repeats.
    if (slot < 0) {
      entry.inUse = 0;
      continue;
    }
    if (isSessionSlot(slot)) {
      entry.addressed[slot] = 0;
      entry.awaited[slot] = 0;
    }
  }
}

// The type byte must already be in the frame and known to the message table, because the number of
// transmissions and their interval are looked up by it.
void sendReliable(uint8_t* m, uint16_t length, int32_t target) {
  const SessionMessageInfo& info = *findSessionMessage(m[kFrameType]);
  SendReliableMessage(m, length, target, info.transmissions, info.intervalMs, true, true);
}

void writeSettingsBlock(uint8_t* out) { writeRaceParams(gSessionRaceParams, out); }

void readSettingsBlock(const uint8_t* in) { readRaceParams(in, kRaceParamsSize, &gSessionRaceParams); }

// The times are big-endian but the score is little-endian. readRecordValues mirrors this mix, so
// making the order uniform on one side would garble the score.
void writeRecordValues(uint8_t* out, const SessionRecordValues& v) {
  writeBe32(out + 0, encodeLobbyTime(v.raceTime));
  writeBe32(out + 4, encodeLobbyTime(v.lapTime));
  writeLe32(out + 8, static_cast<uint32_t>(v.score));
  writeBe32(out + 12, encodeLobbyTime(v.scoreTime));
  out[16] = v.flags;
}

SessionRecordValues readRecordValues(const uint8_t* in) {
  SessionRecordValues v;
  v.raceTime = decodeLobbyTime(readBe32(in + 0));
  v.lapTime = decodeLobbyTime(readBe32(in + 4));
  v.score = static_cast<int32_t>(readLe32(in + 8));
  v.scoreTime = decodeLobbyTime(readBe32(in + 12));
  v.flags = in[16];
  return v;
}

// The peer address a table gives a slot: stored in the entry and as the slot's direct address only
// when usable; otherwise both are cleared.
void takePeerAddress(int32_t slot, const uint8_t* field) {
  const SessionAddress address = readSessionAddress(field);
  SessionPlayer& p = gSessionPlayers[slot];
  // The entry and the peer block change together, so a bad address also removes an older one that
  // was usable.
  if (usablePeerAddress(address)) {
    p.peerAddress = address;
    gPeerBlocks[slot].address = address;
  } else {
    p.peerAddress = SessionAddress{};
    gPeerBlocks[slot].address = SessionAddress{};
  }
}

void takeSlotMapByte(int32_t slot, uint8_t b) {
  // Only a byte equal to its own slot number is kept: slot 3 accepts 3, while 5 becomes 0.
  gSessionSlotMap[slot] = b == slot ? b : 0;
}

void localSled(SessionPlayer& p) {
  // The model is limited by heldSledModel, the same as a model received from the network.
  p.sledModel = heldSledModel(static_cast<uint8_t>(gSledTuning.getModel()));
  p.sledVariant = static_cast<uint8_t>(gGameSettings.tuning_selection);
}

// Where a slot's fields lie in a roster record (type 7, slots 0-7) and in a player table record
// (type 19, slots 0-10); -1: the record does not carry the field. The name is at 0, the ping at 20.
struct SlotLayout {
  int size, connected, reserved, country, status, teamIndex, teamIndexCopy, model, variant, address, speed, loggedIn;
  bool ownSledFromLocal;  // the own slot keeps the local sled choice
};
// The records differ in size and order, so the encoder and decoder take their offsets from these
// rows. The roster's address starts at 28 and its speed byte follows at 44; the table has its
// address last, from 48 to the record's end at 64.
constexpr SlotLayout kRoster{48, 17, 18, 19, 22, 23, 24, 25, 26, 28, 44, -1, true};
constexpr SlotLayout kTable{64, 22, -1, 18, 17, 25, 26, 27, 28, 48, 24, 23, false};

void encodeSlot(uint8_t* r, const SessionPlayer& p, const SlotLayout& l) {
  writeWireText(r, 17, p.name);
  r[l.connected] = p.connected;
  // An offset of -1 must be skipped, as it would write into the byte before the record.
  if (l.reserved >= 0) r[l.reserved] = p.reserved;
  if (l.loggedIn >= 0) r[l.loggedIn] = p.sessionPlayerLoggedIn;
  r[l.country] = static_cast<uint8_t>(p.countryIndex);
  writeLe16(r + 20, p.pingMs);
  r[l.status] = p.status;
  r[l.teamIndex] = p.teamIndex;
  r[l.teamIndexCopy] = p.teamIndexCopy;
  r[l.model] = p.sledModel;
  r[l.variant] = p.sledVariant;
  writeSessionAddress(p.peerAddress, r + l.address);
  r[l.speed] = p.networkSpeed;
}

// One slot of a received roster or table into the entry, held to what the client can use.
void decodeSlot(int32_t s, const uint8_t* r, uint8_t mapByte, const SlotLayout& l) {
  SessionPlayer& p = gSessionPlayers[s];
  const bool own = s == gOwnSessionSlot;
  copyWireText(p.name, sizeof p.name, r, 17);
  const uint8_t connected = r[l.connected] != 0 ? 1 : 0;
  // This compares with the old connected value and so must come before the assignment below. A
  // player is announced only on the change from absent to present, and the own slot never is.
  if (p.connected == 0 && connected != 0 && !own) p.announceJoin = 1;
  takeSlotMapByte(s, mapByte);
  p.connected = connected;
  // The roster has no login byte, so a roster leaves the value from the last player table in
  // place.
  if (l.loggedIn >= 0) p.sessionPlayerLoggedIn = r[l.loggedIn];
  p.teamIndex = heldTeamIndex(r[l.teamIndex], s);
  p.teamIndexCopy = heldTeamIndex(r[l.teamIndexCopy], s);
  // A roster may still carry an older choice for the own sled, so the local settings win there.
  // The player table's layout has the flag off, and its values are taken for every slot.
  if (own && l.ownSledFromLocal) {
    localSled(p);
  } else {
    p.sledModel = heldSledModel(r[l.model]);
    p.sledVariant = r[l.variant];
  }
  // The host's slot keeps the address this client already holds for it, whatever the table says.
  if (s != gHostSessionSlot) takePeerAddress(s, r + l.address);
  p.countryIndex = r[l.country];
  // The country byte also sets reportFlag, which the next host information message overwrites with
  // its own value.
  p.reportFlag = r[l.country];
  p.networkSpeed = r[l.speed];
  // The client keeps its own status and ping and takes only those of the other players.
  if (!own) {
    p.status = heldStatus(r[l.status]);
    p.pingMs = readLe16(r + 20);
  }
}

SessionRecordValues localRecordValues() {
  SessionRecordValues v;
  v.raceTime = gRecordValues.raceTime;
  v.lapTime = gRecordValues.bestLap;
  v.score = gRecordValues.stuntScore;
  v.scoreTime = gRecordValues.scoreTime;
  // The record's flags byte carries the sled model.
  v.flags = static_cast<uint8_t>(gRecordValues.sledModel);
  return v;
}

// Unlike the roster's ping and the record score, the integers of a result row are all big-endian.
// The row's last byte is 63, which fills the 64 bytes of kResultRow.
void encodeResultRow(uint8_t* out, const RaceResultEntry& e) {
  writeBe32(out + 0, encodeResultTime(e.raceTime));
  writeBe32(out + 4, encodeResultTime(e.bestLapTime));
  writeBe32(out + 8, static_cast<uint32_t>(e.stuntScore));
  writeBe32(out + 12, static_cast<uint32_t>(e.bestComboScore));
  writeBe32(out + 16, encodeResultTime(e.limitTime));
  writeBe32(out + 20, encodeResultTime(e.bestComboTime));
  out[24] = e.lapsCompleted;
  out[25] = e.nextCheckpoint;
  out[26] = e.sledModel;
  writeWireText(out + 27, kResultNameSize, e.name);
  writeWireText(out + 44, kRankTextSize, e.rankText);
  out[59] = e.slot;
  out[60] = e.sessionPlayerLoggedIn;
  out[61] = e.connected;
  out[62] = e.status;
  out[63] = e.resultFlag;
}

void decodeResultRow(const uint8_t* in, RaceResultEntry& e) {
  e.raceTime = decodeResultTime(readBe32(in + 0));
  e.bestLapTime = decodeResultTime(readBe32(in + 4));
  e.stuntScore = static_cast<int32_t>(readBe32(in + 8));
  e.bestComboScore = static_cast<int32_t>(readBe32(in + 12));
  e.limitTime = decodeResultTime(readBe32(in + 16));
  e.bestComboTime = decodeResultTime(readBe32(in + 20));
  e.lapsCompleted = in[24];
  e.nextCheckpoint = in[25];
  // Model and status are limited on arrival, while slot, flags and lap counters are taken as sent.
  e.sledModel = heldSledModel(in[26]);
  copyWireText(e.name, sizeof e.name, in + 27, kResultNameSize);
  copyWireText(e.rankText, sizeof e.rankText, in + 44, kRankTextSize);
  e.slot = in[59];
  e.sessionPlayerLoggedIn = in[60];
  e.connected = in[61];
  e.status = heldStatus(in[62]);
  e.resultFlag = in[63];
}

// A received count is cut to the number of rows the tables hold, so code looping up to it stays
// inside them; with eight rows, 200 becomes 8.
uint8_t heldCount(uint8_t n) { return n <= kResultRows ? n : kResultRows; }

// The standings tables' layout in type 115: the player table's header at 12 and its rows at 16, the
// team table's header at 784 and its rows at 788, the team mode at 1332; integers big-endian.
constexpr int kPlayerHeader = 12;
constexpr int kPlayerRows = 16;
// Each offset follows from the one before: 16 + 8 * 96 = 784 for the team header, then 788 for its
// rows, and 788 + 8 * 68 = 1332 for the team mode.
constexpr int kTeamHeader = kPlayerRows + kResultRows * kPlayerStandingsRow;
constexpr int kTeamRows = kTeamHeader + 4;
constexpr int kStandingsTeamMode = kTeamRows + kResultRows * kTeamStandingsRow;
// Four bytes of team mode end the message, so a changed row size or row count stops the build here
// until the total size matches.
static_assert(kStandingsTeamMode + 4 == kStandingsSize);

void encodePlayerStandings(uint8_t* out, const PlayerStandingsRow& r) {
  writeBe32(out + 0, static_cast<uint32_t>(r.points));
  writeBe32(out + 4, static_cast<uint32_t>(r.experience));
  writeBe32(out + 8, static_cast<uint32_t>(r.accumulatedExperience));
  writeBe32(out + 12, static_cast<uint32_t>(r.wp));
  writeBe32(out + 16, static_cast<uint32_t>(r.cp));
  writeBe32(out + 20, static_cast<uint32_t>(r.ap));
  writeWireText(out + 24, 17, r.name);
  writeWireText(out + 41, 20, r.title);
  // The title ends at byte 60 and the single bytes begin at 78; the gap belongs to the row's fixed
  // layout and must stay.
  out[78] = r.slot;
  out[79] = r.sessionPlayerLoggedIn;
  out[80] = r.connected;
  out[81] = r.status;
  out[82] = r.resultFlag;
  out[83] = r.rank;
  out[84] = r.rankRaised;
  writeBe32(out + 88, static_cast<uint32_t>(r.scoreboardValue));
  out[92] = r.teamIndex;
}

void decodePlayerStandings(const uint8_t* in, PlayerStandingsRow& r) {
  r.points = static_cast<int32_t>(readBe32(in + 0));
  r.experience = static_cast<int32_t>(readBe32(in + 4));
  r.accumulatedExperience = static_cast<int32_t>(readBe32(in + 8));
  r.wp = static_cast<int32_t>(readBe32(in + 12));
  r.cp = static_cast<int32_t>(readBe32(in + 16));
  r.ap = static_cast<int32_t>(readBe32(in + 20));
  copyWireText(r.name, sizeof r.name, in + 24, 17);
  copyWireText(r.title, sizeof r.title, in + 41, 20);
  r.slot = in[78];
  r.sessionPlayerLoggedIn = in[79];
  r.connected = in[80];
  r.status = heldStatus(in[81]);
  r.resultFlag = in[82];
  r.rank = in[83];
  r.rankRaised = in[84];
  r.scoreboardValue = static_cast<int32_t>(readBe32(in + 88));
  r.teamIndex = in[92];
}

void encodeTeamStandings(uint8_t* out, const TeamStandingsRow& r) {
  writeBe32(out + 0, static_cast<uint32_t>(r.score));
  // The five statistics take bytes 4 to 23 and end right before the name at 24.
  for (int i = 0; i < 5; ++i) writeBe32(out + 4 + 4 * i, static_cast<uint32_t>(r.statistics[i]));
  writeWireText(out + 24, 17, r.name);
  writeWireText(out + 41, 17, r.secondText);
  out[62] = r.index;
  for (int i = 0; i < 4; ++i) out[63 + i] = r.values[i];
}

void decodeTeamStandings(const uint8_t* in, TeamStandingsRow& r) {
  r.score = static_cast<int32_t>(readBe32(in + 0));
  for (int i = 0; i < 5; ++i) r.statistics[i] = static_cast<int32_t>(readBe32(in + 4 + 4 * i));
  copyWireText(r.name, sizeof r.name, in + 24, 17);
  copyWireText(r.secondText, sizeof r.secondText, in + 41, 17);
  r.index = in[62];
  for (int i = 0; i < 4; ++i) r.values[i] = in[63 + i];
}

void handleStandings(const uint8_t* m) {
  const uint8_t* ph = m + kPlayerHeader;
  gPlayerStandings.resultsStatus = ph[0];
  gPlayerStandings.secondStatus = ph[1];
  gPlayerStandings.rowCount = heldCount(ph[2]);
  gPlayerStandings.connectedCount = heldCount(ph[3]);
  // All rows are decoded, not just the counted ones, so rows left from an earlier message are
  // overwritten too.
  for (int i = 0; i < kResultRows; ++i) decodePlayerStandings(m + kPlayerRows + i * kPlayerStandingsRow, gPlayerStandings.rows[i]);
  const uint8_t* th = m + kTeamHeader;
  gTeamStandings.resultsStatus = th[0];
  gTeamStandings.secondStatus = th[1];
  gTeamStandings.rowCount = heldCount(th[2]);
  for (int i = 0; i < kResultRows; ++i) decodeTeamStandings(m + kTeamRows + i * kTeamStandingsRow, gTeamStandings.rows[i]);
  gPlayerTableChanged = 1;
  // The tables must be filled by now, because the scoreboard is updated after them. Results status
  // 5 takes the row formatting path, and other values refill the scoreboard.
  if (gPlayerStandings.resultsStatus == 5) {
    formatScoreboardRow();
  } else {
    fillScoreboard();
  }
}

}  // namespace

bool usablePeerAddress(const SessionAddress& a) {
  if (a.family != kAddressFamilyIPv4 || a.port == 0 || a.ip == 0) return false;
  // The top four bits are enough for the test: a first byte of 239 gives 0xE and is refused, while
  // 192 gives 0xC and passes.
  const uint32_t top = a.ip >> 28;
  return top != 0xE && top != 0xF;  // neither multicast nor the reserved block with the broadcast address
}

void SendRaceSetup(int32_t slot, uint8_t startByte) {
  uint8_t m[kRaceRosterSize];
  startSessionMessage(m, kMsgRaceRoster, kRaceRosterSize);
  // The slot map comes before the records, one byte per slot, and decodeSlot gets each byte
  // together with its record.
  for (int s = 0; s < kRacerSessionSlots; ++s) m[12 + s] = gSessionSlotMap[s];
  m[23] = startByte;
  for (int s = 0; s < kRacerSessionSlots; ++s) encodeSlot(m + 24 + s * kRoster.size, gSessionPlayers[s], kRoster);
  // The settings start at 24 + 11 * 48 = 552. The layout thus has room for eleven records, more
  // than the slots 0-7 written here, and the reader expects this offset.
  writeSettingsBlock(m + 552);
  // The interval travels in whole milliseconds, so 0.25 seconds is sent as 250.
  writeLe16(m + 716, static_cast<uint16_t>(cutToInt(gSendInterval * 1000.0f)));
  SendSessionMessage(m, kRaceRosterSize, slot, true);
}

void SendSessionSettings(int32_t slot) {
  // Older copies are withdrawn first, so that a repeat with outdated settings does not follow the
  // new ones. A negative slot withdraws them for everyone and sends to all others.
  dropPending(kMsgSessionSettings, slot);
  loadRaceRecords();
  uint8_t m[kSessionSettingsSize];
  startSessionMessage(m, kMsgSessionSettings, kSessionSettingsSize);
  writeSettingsBlock(m + 12);
  sendReliable(m, kSessionSettingsSize, slot < 0 ? kTargetOthers : slot);
}

void EncodePlayerTable(uint8_t* m) {
  startSessionMessage(m, kMsgPlayerTable, kPlayerTableSize);
  for (int s = 0; s < kSessionSlots; ++s) m[12 + s] = gSessionSlotMap[s];
  // With eleven slots of 64 bytes the records end at 24 + 704 = 728.
  for (int s = 0; s < kSessionSlots; ++s) encodeSlot(m + 24 + s * kTable.size, gSessionPlayers[s], kTable);
}

void SendPlayerList() {
  // Each list replaces the one before it, so copies still waiting to be repeated are dropped for
  // all receivers.
  dropPending(kMsgPlayerTable, -1);
  uint8_t m[kPlayerTableSize];
  EncodePlayerTable(m);
  sendReliable(m, kPlayerTableSize, kTargetOthers);
}

void SendPlayerStatus() {
  uint8_t m[kHostInfoSize];
  startSessionMessage(m, kMsgHostInfo, kHostInfoSize);
  for (int s = 0; s < kRacerSessionSlots; ++s) {
    const SessionPlayer& p = gSessionPlayers[s];
    uint8_t* r = m + 8 + s * kHostInfoRecord;
    r[0] = p.status;
    r[1] = p.reportFlag;
    writeLe16(r + 2, p.pingMs);
    r[4] = p.sledModel;
    r[5] = p.sledVariant;
    // The 17 bytes of record values start at 8 and end at 24, inside the 28-byte record.
    writeRecordValues(r + 8, p.recordValues);
  }
  // This goes out without sendReliable, so a lost message is not repeated from here; the next one
  // carries the full state again.
  SendSessionMessage(m, kHostInfoSize, kTargetOthers, false);
}

void SendRaceResults(int32_t slot) {
  uint8_t m[kRaceResultsSize];
  startSessionMessage(m, kMsgRaceResults, kRaceResultsSize);
  m[12] = gRaceResults.raceStyle;
  // Eight rows of 64 bytes from 16 end at 528, where the status and the counts follow.
  for (int i = 0; i < kResultRows; ++i) encodeResultRow(m + 16 + i * kResultRow, gRaceResults.rows[i]);
  m[528] = static_cast<uint8_t>(gOnlineResultsStatus);
  m[529] = gRaceResults.racerCount;
  m[530] = gRaceResults.connectedCount;
  m[532] = gSessionRaceParams.teamMode;
  sendReliable(m, kRaceResultsSize, slot);
}

void SendStandingsTables(int32_t slot) {
  uint8_t m[kStandingsSize];
  startSessionMessage(m, kMsgLongResults115, kStandingsSize);
  uint8_t* ph = m + kPlayerHeader;
  ph[0] = gPlayerStandings.resultsStatus;
  ph[1] = gPlayerStandings.secondStatus;
  ph[2] = gPlayerStandings.rowCount;
  ph[3] = gPlayerStandings.connectedCount;
  for (int i = 0; i < kResultRows; ++i) encodePlayerStandings(m + kPlayerRows + i * kPlayerStandingsRow, gPlayerStandings.rows[i]);
  uint8_t* th = m + kTeamHeader;
  th[0] = gTeamStandings.resultsStatus;
  th[1] = gTeamStandings.secondStatus;
  th[2] = gTeamStandings.rowCount;
  for (int i = 0; i < kResultRows; ++i) encodeTeamStandings(m + kTeamRows + i * kTeamStandingsRow, gTeamStandings.rows[i]);
  // The team mode takes four big-endian bytes here, but a single byte in the race results.
  writeBe32(m + kStandingsTeamMode, gSessionRaceParams.teamMode);
  sendReliable(m, kStandingsSize, slot);
}

// The buffer must have the size of the chosen form; both callers below declare it to match the
// flag they pass.
void BuildJoinRequest(uint8_t* m, bool withPassword) {
  const uint16_t length = withPassword ? kJoinRequestWithPasswordSize : kJoinRequestSize;
  startSessionMessage(m, withPassword ? kMsgJoinRequestWithPassword : kMsgJoinRequest, length);
  m[kFrameTarget] = kTargetHost;
  const GameSettings& g = gGameSettings;
  writeWireText(m + 8, 17, g.player_name);
  writeWireText(m + 25, 17, g.team_name);
  writeBe32(m + 44, static_cast<uint32_t>(gOnlineUserId));
  writeWireText(m + 48, kOnlineUserKeySize, gOnlineUserKey);
  writeBe32(m + 76, static_cast<uint32_t>(gOnlineLoginRecord.experience));
  writeBe32(m + 80, static_cast<uint32_t>(gOnlineLoginRecord.rank));
  writeWireText(m + 84, 20, gOnlineLoginRecord.title);
  // The login flag is reduced to 0 or 1, and without a valid login the country below is sent as 0.
  m[104] = gOnlineLoginValid != 0 ? 1 : 0;
  m[105] = static_cast<uint8_t>(g.network_speed);
  const uint8_t country = gOnlineLoginValid != 0 ? gLocalCountryIndex : 0;
  // The two bytes swap roles with the team mode. Without teams they are player colour and country;
  // with teams they are country and team colour, so a reader needs the mode to tell them apart.
  if (gSessionRaceParams.teamMode == 0) {
    m[106] = static_cast<uint8_t>(g.player_color);
    m[107] = country;
  } else {
    m[106] = country;
    m[107] = static_cast<uint8_t>(g.team_color);
  }
  m[108] = static_cast<uint8_t>(gSledTuning.getModel());
  m[109] = static_cast<uint8_t>(g.tuning_selection);
  m[110] = IsInternetGame() ? 1 : 0;
  // The password field comes last, at bytes 111 to 127, so all earlier offsets are the same in
  // both forms.
  if (withPassword) writeWireText(m + 111, 17, g.server_password);
}

void SendJoinRequest() {
  uint8_t m[kJoinRequestSize];
  BuildJoinRequest(m, false);
  SendSessionMessage(m, kJoinRequestSize, kTargetHost, false);
}

void SendJoinRequestWithPassword() {
  uint8_t m[kJoinRequestWithPasswordSize];
  BuildJoinRequest(m, true);
  SendSessionMessage(m, kJoinRequestWithPasswordSize, kTargetHost, false);
}

void HandleRaceSetup(const uint8_t* m, const SessionAddress&) {
  if (isSessionHost()) return;
  readSettingsBlock(m + 552);
  rebuildTeamsFromPlayers();
  // A zero start byte leaves the flag as it was, so a later roster without the start mark does not
  // take back a start already received.
  if (m[23] != 0) gRaceSetupReceived = 1;
  SetSendIntervalFromHost(readLe16(m + 716));
  // The slots are decoded with the roster layout, which keeps the own sled choice local.
  for (int s = 0; s < kRacerSessionSlots; ++s) decodeSlot(s, m + 24 + s * kRoster.size, m[12 + s], kRoster);
  gPlayerTableChanged = 1;
  updateHostSettingsPanel();
}

void HandleSessionSettings(const uint8_t* m, const SessionAddress&) {
  if (isSessionHost()) return;
  // This is the same settings block as in the race roster, but at offset 12 and without player
  // records.
  readSettingsBlock(m + 12);
  rebuildTeamsFromPlayers();
  updateHostSettingsPanel();
}

void DecodePlayerTable(const uint8_t* m) {
  for (int s = 0; s < kSessionSlots; ++s) decodeSlot(s, m + 24 + s * kTable.size, m[12 + s], kTable);
}

void HandlePlayerList(const uint8_t* m, const SessionAddress&) {
  if (isSessionHost()) return;
  DecodePlayerTable(m);
  // The teams are rebuilt after the decoding, so they come from the new entries.
  rebuildTeamsFromPlayers();
  gPlayerTableChanged = 1;
}

void HandlePlayerStatus(const uint8_t* m, const SessionAddress&) {
  if (isSessionHost()) return;
  for (int s = 0; s < kRacerSessionSlots; ++s) {
    SessionPlayer& p = gSessionPlayers[s];
    const uint8_t* r = m + 8 + s * kHostInfoRecord;
    p.reportFlag = r[1];
    // For the own slot only reportFlag is taken from the host. The record values come from the
    // local race, since the host's copy can lag behind it.
    if (s == gOwnSessionSlot) {
      p.recordValues = localRecordValues();
      continue;
    }
    p.status = heldStatus(r[0]);
    p.pingMs = readLe16(r + 2);
    p.sledModel = heldSledModel(r[4]);
    p.sledVariant = r[5];
    p.recordValues = readRecordValues(r + 8);
  }
  gPlayerTableChanged = 1;
}

void HandleRaceResults(const uint8_t* m, const SessionAddress&) {
  if (isSessionHost()) return;
  // Two message types arrive here, and the standings have a different layout, so they must branch
  // off before any offset below is read.
  if (m[kFrameType] == kMsgLongResults115) {
    handleStandings(m);
    return;
  }
  gRaceResults.raceStyle = m[12];
  gRaceResults.racerCount = heldCount(m[529]);
  gRaceResults.connectedCount = heldCount(m[530]);
  gScoreboardMode = m[532];
  // The status is stored twice, in the global that SendRaceResults reads and in the results table
  // itself.
  gOnlineResultsStatus = m[528];
  gRaceResults.onlineResultsStatus = m[528];
  for (int i = 0; i < kResultRows; ++i) decodeResultRow(m + 16 + i * kResultRow, gRaceResults.rows[i]);
  // The scoreboard is filled only after mode, counts and rows are in place.
  fillScoreboard();
  gPlayerTableChanged = 1;
}
