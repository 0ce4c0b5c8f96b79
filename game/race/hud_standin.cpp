// TEMPORARY STAND-IN: see hud_standin.h.
#include "game/race/hud_standin.h"

#include "game/racer/game_object.h"

HudPopups gHudPopups;
RacerList gRacerList;
std::string gRaceOverPictureStandIn;
std::vector<std::string> gMessageLinesStandIn;

// Only records the request at the end of the list; the delay is stored, not waited for. The
// arguments a to f land in values[0] to values[5].
void HudPopups::spawn(int32_t popup, float x, float y, float a, float b, float c, float d, float e, float f,
                      float delay) {
  HudPopupRequest r;
  r.popup = popup;
  r.x = x;
  r.y = y;
  const float values[6] = {a, b, c, d, e, f};
  for (int i = 0; i < 6; ++i) r.values[i] = values[i];
  r.delay = delay;
  spawned.push_back(r);
}

// Walks the race order on each call, so the third racer gives 2. A null racer gives -1.
int32_t RacerList::indexOf(const GameObject* racer) const {
  int32_t place = 0;
  for (const GameObject* r = gRaceOrder; r != nullptr; r = r->orderNext, ++place) {
    if (r == racer) return place;
  }
  return -1;
}

int32_t RacerList::count() const {
  int32_t n = 0;
  for (const GameObject* r = gRaceOrder; r != nullptr; r = r->orderNext) ++n;
  return n;
}

// Null becomes an empty name, because a std::string must not be assigned a null pointer.
void setRaceOverOverlayPicture(const char* fileName) { gRaceOverPictureStandIn = fileName != nullptr ? fileName : ""; }

void addMessageLine(const char* text) { gMessageLinesStandIn.emplace_back(text != nullptr ? text : ""); }

// Leaves the race order alone, so indexOf and count answer as before.
void clearHudStandIn() {
  gHudPopups.spawned.clear();
  gRacerList.updates = 0;
  gRaceOverPictureStandIn.clear();
  gMessageLinesStandIn.clear();
}
