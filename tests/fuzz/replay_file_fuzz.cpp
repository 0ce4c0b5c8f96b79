// Fuzz entry point of the replay reader: the input is taken as a replay file of venue "V". A refusal
// leaves nothing to play; an accepted file keeps every count inside its buffer, every present slot
// with samples, the viewed slot inside 0-7 and its chat lines terminated.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "game/race/game_event_queue.h"
#include "game/race/race_setup.h"
#include "game/race/replay_file.h"
#include "game/world/level_catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    std::strcpy(gLevelNames[0], "V");
    return initGameEventPools();
  }();
  if (!ready) __builtin_trap();
  gReplayState = 0;
  int32_t code = -1;
  const bool taken = readReplayBytes(data, size, &code);
  if (taken != (code == kReplayOk) || code < 0 || code > 6) __builtin_trap();
  if (!taken) {
    if (gReplayState != 0) __builtin_trap();
    return 0;
  }
  const ReplayStore& s = gReplayStore;
  if (gReplayState != 1 || gReplayLocalSlot < 0 || gReplayLocalSlot >= kReplaySlots) __builtin_trap();
  for (int32_t k = 0; k < kReplaySlots; ++k) {
    const ReplayTrack& t = s.racers[k];
    if (t.count < 0 || t.count > kReplaySampleCapacity) __builtin_trap();
    if (replaySlotPresent(k) != (t.count > 0)) __builtin_trap();
  }
  for (const ReplayStream* stream : {&s.flags, &s.impacts, &s.health, &s.chat, &s.riderEvents}) {
    if (stream->count < 0 || stream->count > stream->capacity) __builtin_trap();
  }
  for (int32_t i = 0; i < s.chat.count; ++i) {
    if (strnlen(reinterpret_cast<const char*>(s.chat.record(i) + 5), kReplayChatTextSize) >= kReplayChatTextSize) __builtin_trap();
  }
  if (gGameEventQueue.performed.count > kReplayGameEventLimit) __builtin_trap();
  return 0;
}
