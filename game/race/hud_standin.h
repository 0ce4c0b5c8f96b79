// TEMPORARY STAND-IN for the parts of the in-race HUD that the game events and the race end call: the
// pop-ups (HudPopups::spawn), the standings list (RacerList::updateStandings and indexOf), the
// race-over picture of overlay 38 and the in-race message lines. The HUD pop-ups, standings and message
// lines replace this file. Until then a spawned pop-up and an added message line are only kept in a
// list, the standings follow the race order (gRaceOrder) and the race-over picture is a remembered name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GameObject;

// One requested pop-up: its number, place, the routine's five shape values and its delay.
struct HudPopupRequest {
  int32_t popup = 0;
  float x = 0.0f;
  float y = 0.0f;
  float values[6] = {};
  float delay = 0.0f;
};

class HudPopups {
 public:
  void spawn(int32_t popup, float x, float y, float a, float b, float c, float d, float e, float f, float delay);
  std::vector<HudPopupRequest> spawned;
};
extern HudPopups gHudPopups;

class RacerList {
 public:
  void updateStandings() { ++updates; }
  // The racer's place in the standings (0 first); -1 when it is not in the race order.
  int32_t indexOf(const GameObject* racer) const;
  // Racers in the standings.
  int32_t count() const;
  int32_t updates = 0;
};
extern RacerList gRacerList;

// Overlay 38's picture (the race-over picture): the file name last set; empty when none.
void setRaceOverOverlayPicture(const char* fileName);
extern std::string gRaceOverPictureStandIn;

// One line added to the in-race message lines.
void addMessageLine(const char* text);
extern std::vector<std::string> gMessageLinesStandIn;

// Every list and name above emptied (tests, race start).
void clearHudStandIn();
