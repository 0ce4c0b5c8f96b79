// The replay store: a recorded race held in memory. Every racer's pose eight times a second, the
// moments racers press or release the brake and float control, the impacts, health changes, rider
// events and chat lines, each in a buffer of its own; the game events are the event queue's performed
// list. The six buffers are allocated together once (for a race of 1 to 8 racers) and kept between
// races. The streams other than the poses are kept in their stored byte layout, so a replay file
// writes them as blocks.
//
// Recording (race start and the race frame): InitReplayRecording, startReplayRecording, then every
// frame RecordReplayFrame and the Record* calls of the sled body, the rider and the chat line.
// Playback: replay_playback.h. Files: replay_file.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/base/byte_order.h"
#include "game/racer/race_params.h"

struct GameObject;
struct GameEventNode;
struct TeamMember;

inline constexpr int32_t kReplaySlots = 8;
inline constexpr int32_t kReplaySampleCapacity = 21600;  // per racer: 45 minutes at 8 a second
inline constexpr int32_t kReplayFlagCapacity = 72000;
inline constexpr int32_t kReplayImpactCapacity = 12000;
inline constexpr int32_t kReplayHealthCapacity = 36000;
inline constexpr int32_t kReplayChatCapacity = 400;
inline constexpr int32_t kReplayRiderEventCapacity = 108000;
inline constexpr int32_t kReplayGameEventLimit = 12000;

// Stored record sizes (memory and file).
inline constexpr size_t kReplayFlagRecordSize = 8;     // float time, slot, kind, 2 padding
inline constexpr size_t kReplayImpactRecordSize = 16;  // int32 slot, float time, 8-byte impact record
inline constexpr size_t kReplayHealthRecordSize = 8;   // float time, slot, health, 2 padding
inline constexpr size_t kReplayChatRecordSize = 56;    // float time, slot, 46 characters, 5 padding
inline constexpr size_t kReplayChatTextSize = 46;
inline constexpr size_t kReplayRiderEventSize = 5;     // bit-packed: time 22, slot 4, kind 4, argument 4 (15: -1)

inline constexpr float kReplaySampleInterval = 0.125f;
inline constexpr float kReplayNoSampleYet = -1000.0f;

// One recorded pose: game clock, position truncated toward zero, the three 16-bit engine angles (yaw,
// pitch, roll) sign-extended when recorded (a file gives them as 0-65535).
struct ReplaySample {
  float time = 0.0f;
  int32_t x = 0, y = 0, z = 0;
  int32_t angles[3] = {};
};
static_assert(sizeof(ReplaySample) == 28, "a replay sample is 28 bytes");

// One racer's samples with its cursors.
struct ReplayTrack {
  ReplaySample* samples = nullptr;
  int32_t writeCursor = 0;
  int32_t count = 0;
  int32_t readCursor = 0;
  int32_t readCount = 0;
  float nextSampleTime = kReplayNoSampleYet;
};

// One stored stream: its records back to back, the count, the playback cursor (a record index) and
// the records played.
struct ReplayStream {
  uint8_t* bytes = nullptr;
  size_t recordSize = 0;
  int32_t capacity = 0;
  int32_t count = 0;
  int32_t cursor = 0;
  int32_t played = 0;
  uint8_t* record(int32_t index) const { return bytes + static_cast<size_t>(index) * recordSize; }
};

// A racer slot's entry of the replay header. The stored record is 168 bytes (replay_file.h); of it
// playback uses the name, the presence flag, the team index, the sled model and the team value (the
// team member's skin); `member` is the team member rebuilt for the slot when a replay starts.
struct ReplayPlayerRecord {
  char name[17] = {};
  char secondName[17] = {};
  int16_t inUse = 0;
  uint8_t present = 0;
  uint8_t teamIndex = 0;
  uint8_t sledModel = 0;
  int32_t teamValue = 0;
  TeamMember* member = nullptr;
};

// What the file header holds besides the counts: the race's parameters (with the racer count and the
// computer-rider count in bytes 39 and 40 of the stored record) and the eight player records.
struct ReplayHeader {
  float length = 0.0f;  // the game clock at which the race was over
  RaceParams race;
  ReplayPlayerRecord players[kReplaySlots];
};

struct ReplayStore {
  ReplayTrack racers[kReplaySlots];
  ReplayStream flags, impacts, health, chat, riderEvents;
  // Per slot: the rider-event stream's read cursor (a record index) and the records passed.
  int32_t riderCursor[kReplaySlots] = {};
  int32_t riderRead[kReplaySlots] = {};
  // The game-event playback: the next performed event to play (the list's oldest first) and how many.
  GameEventNode* gameEventCursor = nullptr;
  int32_t gameEventsPlayed = 0;
  // Per slot during playback: flag A (brake) and flag B (float control).
  uint8_t flagA[kReplaySlots] = {};
  uint8_t flagB[kReplaySlots] = {};
  std::unique_ptr<uint8_t[]> memory;  // one block for the six buffers; null when none is allocated
  char venue[18] = {};                // the race's venue, kept for the saved-game name
  ReplayHeader header;
};

extern ReplayStore gReplayStore;

// gReplayPlaying and gReplayRecording are the simulation's (game/sim/sim_hooks.h), gReplayState the
// race set-up's (game/race/race_setup.h).
extern uint8_t gReplaySaved;        // the current replay was written to a file or read from one
extern uint8_t gReplayFinished;     // playback has used up every present racer's samples
extern uint8_t gDemoReplay;         // the loaded replay is the demo replay
extern int32_t gReplayLocalSlot;    // the racer viewed as the local one in a replay
extern uint8_t gReplayPresence[kReplaySlots];  // the presence flags as the file was read
extern float gReplayPoseHoldTime;   // until gFrameTime reaches it, replayed bodies take their poses

// The demo replay's messages, shown at their game clock times.
struct DemoReplayMessage {
  const char* text;
  float showTime;     // game clock, seconds
  float displayTime;  // seconds
  uint8_t shown;
};
inline constexpr int32_t kDemoReplayMessages = 21;
extern DemoReplayMessage gDemoReplayMessages[kDemoReplayMessages];

// Total bytes of the six buffers.
size_t replayMemorySize();
// Per-slot next sample times to -1000.
void resetReplaySlots();
// Allocates the buffers when none are and the race has 1 to 8 racers (whatever is left is freed
// first); false when nothing is allocated afterwards.
bool AllocateReplayMemory(int32_t racerCount);
void freeReplayMemory();
// Every cursor to its buffer's start; false when no buffers exist.
bool resetReplayCursors();

// Unless gReplayState is 2 clears gReplaySaved; resets the slots and allocates the buffers for the
// race's racers.
void InitReplayRecording();
// Cursors to their starts, the venue remembered, every count 0.
void startReplayRecording();
// A sample of every racer due one (one per 0.125 s of game clock), in gPlayerList order; a network
// racer only on its start run. A full buffer ends the pass for this frame.
void RecordReplayFrame();
// The racer's pose at `time`; false when its buffer is full (or none exists).
bool RecordReplaySample(GameObject* racer, float time);
// Kind 0/1 brake released/pressed, 2/3 float control off/on.
bool RecordReplayFlagEvent(int32_t slot, int32_t kind);
bool RecordReplayImpactEvent(const uint8_t* record, int32_t slot);
bool RecordReplayRiderEvent(GameObject* racer, int32_t kind, int32_t argument);
// By slot (the simulation's hook).
void recordReplayRiderEventOfSlot(int32_t slot, int32_t kind, int32_t argument);
bool RecordReplayChat(GameObject* racer, const char* text);
bool RecordReplayHealth(int32_t slot, int32_t health);
// The header's eight player records from the session's table (network) or the race's racers.
void fillReplayPlayerTable();
// At race teardown, unless a replay plays: frees the buffers.
void EndReplayRecording();
// False in gReplayState 0; otherwise whether anything was recorded.
bool ReplayHasData();

// The two flag clearers nothing calls.
void clearReplayPlaying();
void clearReplayRecording();

// Packs and unpacks one 5-byte rider event (a time below 0 is stored as 0; the time keeps 22 bits).
void packReplayRiderEvent(float clock, int32_t slot, int32_t kind, int32_t argument, uint8_t out[kReplayRiderEventSize]);
struct ReplayRiderEvent {
  uint32_t timeMs;
  int32_t slot, kind, argument;
};
ReplayRiderEvent unpackReplayRiderEvent(const uint8_t* record);

// Whether the header marks the slot present (false outside 0-7).
bool replaySlotPresent(int32_t slot);
const char* replayRacerName(int32_t slot);
