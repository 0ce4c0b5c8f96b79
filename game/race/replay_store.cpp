// The replay store's buffers, its recording calls and the header's player table.
#include "game/race/replay_store.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/game_clock.h"
#include "game/race/race_setup.h"
#include "game/race/race_state.h"
#include "game/race/run_record_codec.h"
#include "game/race/teams.h"
#include "game/racer/bit_stream.h"
#include "game/racer/game_object.h"
#include "game/racer/session_player.h"
#include "game/settings/game_settings.h"
#include "game/sim/fsm_rider.h"
#include "game/sim/sim_hooks.h"
#include "game/world/collision_hooks.h"

// Owns the one replay store and fills it while a race is recorded. A single memory block is
// divided into a sample track per slot and a set of record streams, and the kStreams table drives
// their sizing, placing, rewinding and emptying. InitReplayRecording provides the block and
// startReplayRecording empties it; after that the recording calls stamp entries with the game
// clock and append them until a fixed capacity is reached, then return false. Without a block they
// return false as well.
ReplayStore gReplayStore;
uint8_t gReplaySaved = 0;
uint8_t gReplayFinished = 0;
uint8_t gDemoReplay = 0;
int32_t gReplayLocalSlot = 0;
// Presence marks kept apart from the header, which changes when a racer is removed;
// ResetPlayersForRun copies them back.
uint8_t gReplayPresence[kReplaySlots] = {};
// Value of gFrameTime until which playback forces the bodies onto their replay poses.
float gReplayPoseHoldTime = 0.0f;

namespace {

constexpr size_t kSampleBytes = static_cast<size_t>(kReplaySlots) * kReplaySampleCapacity * sizeof(ReplaySample);

// Describes one stream by a pointer to its member in ReplayStore, so loops can treat all streams
// alike. A stream missing from kStreams would get no memory and would not be reset.
struct StreamLayout {
  ReplayStream ReplayStore::*stream;
  size_t recordSize;
  int32_t capacity;
};
constexpr StreamLayout kStreams[] = {
    {&ReplayStore::flags, kReplayFlagRecordSize, kReplayFlagCapacity},
    {&ReplayStore::impacts, kReplayImpactRecordSize, kReplayImpactCapacity},
    {&ReplayStore::health, kReplayHealthRecordSize, kReplayHealthCapacity},
    {&ReplayStore::chat, kReplayChatRecordSize, kReplayChatCapacity},
    {&ReplayStore::riderEvents, kReplayRiderEventSize, kReplayRiderEventCapacity},
};

// The block stands for all buffers: track and stream pointers are set and cleared together with
// it.
bool haveBuffers() { return gReplayStore.memory != nullptr; }

// A racer's slot, or -1 when the racer does not stand in 0-7.
int32_t slotOf(const GameObject* racer) {
  return racer != nullptr && racer->slot < kReplaySlots ? racer->slot : -1;
}

// Hands out the next record, already counted, so the caller must fill it. Null means the stream is
// full or has no memory. Zeroing matters because the block is not cleared when allocated or when a
// new recording starts.
uint8_t* appendRecord(ReplayStream& s) {
  if (s.bytes == nullptr || s.count >= s.capacity) return nullptr;
  uint8_t* at = s.record(s.count++);
  std::memset(at, 0, s.recordSize);
  return at;
}

// The racers of the race being recorded (the file's count while a loaded replay is set up).
int32_t replayRacerCount() {
  if (gReplayState == 1) return gReplayStore.header.race.playerCount;
  int32_t n = 0;
  for (GameObject* r = gPlayerList; r != nullptr; r = r->next) {
    // Relies on the order of the kind values: every kind from kRacerLocal to kRacerReplay counts.
    if (r->kind >= kRacerLocal && r->kind <= kRacerReplay) ++n;
  }
  return n;
}

void copyText(char* to, size_t size, const char* from) {
  std::memset(to, 0, size);
  // Copies at most size - 1 characters into the zeroed field, so a terminator is left: a field of
  // 8 keeps 7 characters. A null source gives an empty text.
  if (from != nullptr) std::memcpy(to, from, strnlen(from, size - 1));
}

}  // namespace


size_t replayMemorySize() {
  size_t total = kSampleBytes;
  for (const StreamLayout& l : kStreams) total += l.recordSize * static_cast<size_t>(l.capacity);
  return total;
}

// A due time left from an earlier run, say 90, would keep RecordReplayFrame from sampling until
// the new clock had passed it.
void resetReplaySlots() {
  for (ReplayTrack& t : gReplayStore.racers) t.nextSampleTime = kReplayNoSampleYet;
}

void freeReplayMemory() {
  ReplayStore& s = gReplayStore;
  s.memory.reset();
  // The tracks and streams point into the block just released, so they are reset with it.
  for (ReplayTrack& t : s.racers) t = ReplayTrack{};
  for (const StreamLayout& l : kStreams) (s.*l.stream) = ReplayStream{};
}

// An existing block is kept whatever the count. The count is only checked for range: the block has
// room for every slot, so its size does not depend on the number of racers.
bool AllocateReplayMemory(int32_t racerCount) {
  if (haveBuffers()) return true;
  if (racerCount < 1 || racerCount > kReplaySlots) return false;
  freeReplayMemory();
  ReplayStore& s = gReplayStore;
  s.memory.reset(new (std::nothrow) uint8_t[replayMemorySize()]);
  if (s.memory == nullptr) return false;
  uint8_t* at = s.memory.get();
  for (ReplayTrack& t : s.racers) {
    // Samples come first because they are accessed as structs and need the alignment of the
    // block's start; the streams behind them are plain bytes and may begin anywhere.
    t.samples = reinterpret_cast<ReplaySample*>(at);
    at += static_cast<size_t>(kReplaySampleCapacity) * sizeof(ReplaySample);
  }
  for (const StreamLayout& l : kStreams) {
    ReplayStream& r = s.*l.stream;
    r.bytes = at;
    r.recordSize = l.recordSize;
    r.capacity = l.capacity;
    at += l.recordSize * static_cast<size_t>(l.capacity);
  }
  return true;
}

// Rewinds positions but keeps the counts, so recorded data can be played again. The result tells
// whether there is a block at all.
bool resetReplayCursors() {
  ReplayStore& s = gReplayStore;
  if (!haveBuffers()) return false;
  for (ReplayTrack& t : s.racers) t.writeCursor = t.readCursor = t.readCount = 0;
  for (const StreamLayout& l : kStreams) (s.*l.stream).cursor = (s.*l.stream).played = 0;
  for (int32_t k = 0; k < kReplaySlots; ++k) s.riderCursor[k] = s.riderRead[k] = 0;
  return true;
}

void InitReplayRecording() {
  if (gReplayState != 2) gReplaySaved = 0;
  resetReplaySlots();
  // If no memory is obtained, the track and stream pointers stay null and the recording calls
  // refuse their data.
  AllocateReplayMemory(replayRacerCount());
}

void startReplayRecording() {
  ReplayStore& s = gReplayStore;
  resetReplayCursors();
  copyText(s.venue, sizeof s.venue, gNetworkGame != 0 ? gSessionRaceParams.venue : gGameSettings.training_venue);
  // Setting the counts to 0 is enough to drop the old recording; the bytes stay until they are
  // overwritten.
  for (ReplayTrack& t : s.racers) t.count = 0;
  for (const StreamLayout& l : kStreams) (s.*l.stream).count = 0;
}

bool RecordReplaySample(GameObject* racer, float time) {
  const int32_t slot = slotOf(racer);
  if (slot < 0) return false;
  ReplayTrack& t = gReplayStore.racers[slot];
  if (t.samples == nullptr || t.count >= kReplaySampleCapacity) return false;
  // The write cursor and the count rise together, both having been set to 0 by
  // startReplayRecording.
  ReplaySample& s = t.samples[t.writeCursor++];
  ++t.count;
  const qv_Pos& p = racer->instance.pos;
  s.time = time;
  // Whole units are stored, cut towards zero: 12.9 becomes 12 and -3.7 becomes -3.
  s.x = static_cast<int32_t>(p.x);
  s.y = static_cast<int32_t>(p.y);
  s.z = static_cast<int32_t>(p.z);
  // Stored as signed angles, so 49152 becomes -16384; applyPose casts them back.
  for (int k = 0; k < 3; ++k) s.angles[k] = static_cast<int16_t>(p.angles[k]);
  return true;
}

void RecordReplayFrame() {
  for (GameObject* r = gPlayerList; r != nullptr; r = r->next) {
    const int32_t slot = slotOf(r);
    if (slot < 0) continue;
    // A network racer is sampled here only while it is on its scripted path.
    if (r->kind == kRacerNetwork && r->sim.onScriptedPath == 0) continue;
    ReplayTrack& t = gReplayStore.racers[slot];
    if (t.nextSampleTime < gGameClock) {
      // The next due time counts from now and not from the last due time, so a slow frame does not
      // cause a burst of samples to catch up.
      t.nextSampleTime = gGameClock + kReplaySampleInterval;
      if (!RecordReplaySample(r, gGameClock)) return;
    }
  }
}

// Layout: the time in 4 bytes, then slot and kind in one byte each. playControlFlags reacts to
// kinds 0 to 3.
bool RecordReplayFlagEvent(int32_t slot, int32_t kind) {
  uint8_t* at = appendRecord(gReplayStore.flags);
  if (at == nullptr) return false;
  writeLeFloat(at, gGameClock);
  at[4] = static_cast<uint8_t>(slot);
  at[5] = static_cast<uint8_t>(kind);
  return true;
}

bool RecordReplayImpactEvent(const uint8_t* record, int32_t slot) {
  if (record == nullptr) return false;
  uint8_t* at = appendRecord(gReplayStore.impacts);
  if (at == nullptr) return false;
  // The slot comes before the time here, and playReplayFrame reads the time at byte 4 accordingly.
  writeLe32(at, static_cast<uint32_t>(slot));
  writeLeFloat(at + 4, gGameClock);
  std::memcpy(at + 8, record, 8);
  return true;
}

bool RecordReplayHealth(int32_t slot, int32_t health) {
  uint8_t* at = appendRecord(gReplayStore.health);
  if (at == nullptr) return false;
  writeLeFloat(at, gGameClock);
  at[4] = static_cast<uint8_t>(slot);
  // One byte holds the health, so values outside 0 to 255 would not survive.
  at[5] = static_cast<uint8_t>(health);
  return true;
}

bool RecordReplayChat(GameObject* racer, const char* text) {
  const int32_t slot = slotOf(racer);
  if (slot < 0 || text == nullptr) return false;
  uint8_t* at = appendRecord(gReplayStore.chat);
  if (at == nullptr) return false;
  writeLeFloat(at, gGameClock);
  at[4] = static_cast<uint8_t>(slot);
  // A text of kReplayChatTextSize characters or more fills the field without a terminator;
  // playback adds one.
  std::strncpy(reinterpret_cast<char*>(at + 5), text, kReplayChatTextSize);
  return true;
}

void packReplayRiderEvent(float clock, int32_t slot, int32_t kind, int32_t argument, uint8_t out[kReplayRiderEventSize]) {
  // A clock before the start is stored as 0: the unsigned field would read back 4194 s later and hold
  // the racer's later events behind it.
  const double ms = clock > 0.0f ? std::floor(static_cast<double>(clock) * 1000.0) : 0.0;
  BitStream b;
  BitStreamInit(out, kReplayRiderEventSize, &b);
  // The fields take 22 + 4 + 4 + 4 + 6 = 40 bits, or 5 bytes. A clock of 2.5 is stored as 2500,
  // and 22 bits reach 4194303 ms. Reader and writer must agree on widths and order.
  BitStreamWrite(22, static_cast<uint32_t>(static_cast<int64_t>(ms)) & 0x3FFFFFu, &b);
  BitStreamWrite(4, static_cast<uint32_t>(slot), &b);
  BitStreamWrite(4, static_cast<uint32_t>(kind), &b);
  BitStreamWrite(4, static_cast<uint32_t>(argument), &b);
  BitStreamWrite(6, 0, &b);
}

// The cast only satisfies BitStreamInit's parameter, as the record is just read. The last 6 bits
// are padding and are left unread, and the raw argument goes through riderEventArgument before it
// is returned.
ReplayRiderEvent unpackReplayRiderEvent(const uint8_t* record) {
  BitStream b;
  BitStreamInit(const_cast<uint8_t*>(record), kReplayRiderEventSize, &b);
  uint32_t time = 0, slot = 0, kind = 0, argument = 0;
  BitStreamRead(22, &time, &b);
  BitStreamRead(4, &slot, &b);
  BitStreamRead(4, &kind, &b);
  BitStreamRead(4, &argument, &b);
  return ReplayRiderEvent{time, static_cast<int32_t>(slot), static_cast<int32_t>(kind), riderEventArgument(argument)};
}

bool RecordReplayRiderEvent(GameObject* racer, int32_t kind, int32_t argument) {
  const int32_t slot = slotOf(racer);
  if (slot < 0) return false;
  uint8_t* at = appendRecord(gReplayStore.riderEvents);
  if (at == nullptr) return false;
  packReplayRiderEvent(gGameClock, slot, kind, argument, at);
  return true;
}

void recordReplayRiderEventOfSlot(int32_t slot, int32_t kind, int32_t argument) {
  if (slot < 0 || slot >= kReplaySlots) return;
  GameObject* racer = gRacersBySlot[slot];
  RecordReplayRiderEvent(racer, kind, argument);
  // A racer put back jumps: its pose is sampled at once, so that playback draws it at the place it was
  // put instead of on the way between the last sample before the jump and the next one after it.
  if (kind == kRiderEventPlaced && racer != nullptr && (racer->kind != kRacerNetwork || racer->sim.onScriptedPath != 0)) {
    ReplayTrack& t = gReplayStore.racers[slot];
    // Moves the regular sample back by a full interval, so RecordReplayFrame does not add a second
    // one right after this.
    t.nextSampleTime = gGameClock + kReplaySampleInterval;
    RecordReplaySample(racer, gGameClock);
  }
}

void fillReplayPlayerTable() {
  ReplayPlayerRecord* players = gReplayStore.header.players;
  // Wiped first, so slots without a racer do not keep an earlier race's names or presence.
  for (int32_t s = 0; s < kReplaySlots; ++s) players[s] = ReplayPlayerRecord{};
  if (gNetworkGame != 0) {
    for (int32_t s = 0; s < kReplaySlots; ++s) {
      const SessionPlayer& e = gSessionPlayers[s];
      ReplayPlayerRecord& p = players[s];
      copyText(p.name, sizeof p.name, e.name);
      copyText(p.secondName, sizeof p.secondName, e.teamName);
      // In a network game every slot is marked in use, connected or not; present tells who took
      // part.
      p.inUse = 1;
      p.present = e.connected;
      p.teamIndex = e.teamIndex;
      p.sledModel = e.sledModel;
      p.teamValue = e.teamMember != nullptr ? e.teamMember->skin : e.sledVariant;
    }
    return;
  }
  for (GameObject* r = gPlayerList; r != nullptr; r = r->next) {
    const int32_t slot = slotOf(r);
    if (slot < 0) continue;
    ReplayPlayerRecord& p = players[slot];
    copyText(p.name, sizeof p.name, r->name);
    // A slot at or above the race's racer count is listed but not present, so playback skips it.
    p.present = slot < gRace.racerCount ? 1 : 0;
    p.inUse = 1;
    if (const TeamMember* m = r->teamMember) {
      p.teamIndex = static_cast<uint8_t>(m->team() != nullptr ? m->team()->index() : 0);
      p.sledModel = static_cast<uint8_t>(m->sledModel);
      p.teamValue = m->skin;
    }
  }
}

void EndReplayRecording() {
  // Playback reads from the same block, so it must not be freed while a replay is running.
  if (gReplayPlaying == 0) freeReplayMemory();
}

bool ReplayHasData() {
  if (gReplayState == 0) return false;
  const ReplayStore& s = gReplayStore;
  for (const ReplayTrack& t : s.racers) {
    if (t.count > 0) return true;
  }
  for (const StreamLayout& l : kStreams) {
    if ((s.*l.stream).count > 0) return true;
  }
  return false;
}

void clearReplayPlaying() { gReplayPlaying = 0; }
void clearReplayRecording() { gReplayRecording = 0; }

bool replaySlotPresent(int32_t slot) {
  // The range check comes before the index, so callers may pass an unchecked slot, such as one
  // read from a record.
  return slot >= 0 && slot < kReplaySlots && gReplayStore.header.players[slot].present != 0;
}

const char* replayRacerName(int32_t slot) {
  // Points into the header, so the text changes when the player table is filled again.
  return slot >= 0 && slot < kReplaySlots ? gReplayStore.header.players[slot].name : "";
}
