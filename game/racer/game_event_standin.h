// TEMPORARY STAND-IN for the race session's game events as far as the checkpoint gates use them: the
// 44-byte event record (its fields by name), initGameEvent, a pool for allocGameEvent, and a
// postGameEvent that only records what was posted. The race rules replace this file with the event
// pools, the queue and the handlers; until then no event is ever performed.
#pragma once

#include <cstdint>
#include <vector>

struct GameEvent {
  int32_t sequence = 0;
  float timeStamp = 0.0f;
  float raceTime = 0.0f;
  int32_t kind = 0;
  uint8_t sourceRacer = 0;
  uint8_t targetRacer = 0;
  uint8_t hundredths = 0;   // the byte after the two racers
  uint8_t byte25 = 0;
  int32_t int28 = 0;
  float float40 = 0.0f;
};

// Every field 0.
void initGameEvent(GameEvent* event);
// A record from a pool of 64 (the oldest reused when all are out); never none.
GameEvent* allocGameEvent();
// Records a copy of the event (gPostedGameEventsStandIn) and gives the record back to the pool.
void postGameEvent(GameEvent* event);
extern std::vector<GameEvent> gPostedGameEventsStandIn;
