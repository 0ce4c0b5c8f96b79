// TEMPORARY STAND-IN for the player's championship progress, until the championships: what the
// player has unlocked (venues by level table index, the three sled models, the tuning
// configurations) as a new player starts with, and the program-wide override flags of the player
// page's hidden codes. LoadUserProgress keeps the name and sets the default unlocks again; it reads
// no file.
#pragma once

#include <cstdint>

inline constexpr int kProgressVenues = 50;
inline constexpr int kProgressSleds = 3;
inline constexpr int kProgressNameSize = 17;

class UserChampionshipProgress {
 public:
  UserChampionshipProgress();

  // True when the flag is set, or when `honourOverride` is set and the matching override is on.
  // Indices outside the tables are never unlocked.
  bool isVenueUnlocked(int32_t index, bool honourOverride) const;
  bool isSledUnlocked(int32_t model, bool honourOverride) const;
  bool isTuningUnlocked(bool honourOverride) const;

  // The unlocks back to a new player's.
  void setDefaultUnlocks();

  uint8_t venueUnlocked[kProgressVenues] = {};
  uint8_t tuningUnlocked = 0;
  uint8_t sledUnlocked[kProgressSleds] = {};
  char userName[kProgressNameSize] = "No Name";
};

class ChampionshipSet {
 public:
  UserChampionshipProgress* getUserProgress() { return &progress_; }

 private:
  UserChampionshipProgress progress_;
};
extern ChampionshipSet gChampionshipSet;

// The defaults again and the user's name (cut to 16 characters).
void LoadUserProgress(UserChampionshipProgress* progress, const char* name);

// The override flags: 0 at start, only ever set.
extern uint8_t gUnlockAllVenues;
extern uint8_t gUnlockAllSleds;
extern uint8_t gUnlockTuning;
void unlockAllVenues();
void unlockAllSleds();
void unlockTuning();
// Tests: the flags back to 0 and the progress to a new player's.
void resetUserProgressStandIn();
