// The race standings: the order of the racers computed every frame, the standings list at the top left
// of the race screen (name tags with finish and did-not-finish marks and, in the stunt contest, the
// scores), the racers' arrows on the venue map, and the commentator's remarks when the local racer
// overtakes or is overtaken. The race's HUD set-up starts the list afresh; racers are added as they
// are activated.
#pragma once

#include <cstdint>

struct GameObject;

inline constexpr int32_t kRacerListCapacity = 8;

// Slots of the HUD overlay port that the standings use.
inline constexpr int32_t kStandingsTagSlots = 168;  // + racer index: the list's name tag
inline constexpr int32_t kMapArrowSlots = 178;      // + racer index: the arrow on the venue map
inline constexpr int32_t kRowMarkSlots = 204;       // + row: finish or did-not-finish mark
inline constexpr int32_t kRowScoreSlots = 220;      // + 7 row + column: stunt score digits

// One standings entry: a racer index and its score (higher ranks first).
struct RacerStanding {
  int32_t racerIndex = 0;
  double score = 0.0;
};

// A sort comparator on two standings' scores: -1 when the first is greater, 0 when equal, 1 otherwise.
int compareScoresDescending(const RacerStanding& a, const RacerStanding& b);

class RacerList {
 public:
  // An empty list: no racers, none marked, last position 1, previous position 1.
  void init();
  // Adds a racer (at most 8): its standings name tag and its map arrow are created, hidden. Returns the
  // new count.
  int32_t addRacer(GameObject* racer);
  // The racer's position in the standings, 1 for the first; the count when it is not in the list.
  int32_t indexOf(const GameObject* racer) const;
  int32_t count() const { return racerCount; }
  // The racer at a position 1 .. count; null outside.
  GameObject* racerAt(int32_t position) const;
  // Marks a racer that has not finished as dropped out: it ranks last and its row shows "h_dnf.jpg".
  void markDidNotFinish(GameObject* racer);
  // The standings anew: with the commentator's remarks while the local rider races, then by progress.
  void updateStandings();
  // One frame of the standings list and the map arrows.
  void draw();
  // Releases the standings' name-tag textures (race teardown).
  void releaseSprites();
  // Draws every standings name tag anew, releasing the old texture.
  void recreateNameTags();

  // Scores every racer (the commentator's weighing when a venue diagonal is given) and sorts, best first;
  // equal scores in race order (gRaceOrder), as the results list them.
  void sortStandings(int32_t gates, bool stunts, const double* diagonal);

  int32_t racerCount = 0;
  int32_t didNotFinishCount = 0;
  int32_t didNotFinishOrder[kRacerListCapacity] = {};  // by racer index: 0 not marked, else the marking's rank
  int32_t lastPosition = 1;      // the local racer's position at the last remark
  float previousPosition = 1.0f;  // the local racer's position in the previous frame
  RacerStanding entries[kRacerListCapacity];
  GameObject* racers[kRacerListCapacity] = {};
  int16_t tagTextures[kRacerListCapacity] = {};  // the name-tag texture of each racer index, -1 none
};

extern RacerList gRacerList;
