// TEMPORARY STAND-IN: see user_progress_standin.h.
#include "game/frontend/user_progress_standin.h"

#include <cstdio>
#include <initializer_list>

ChampionshipSet gChampionshipSet;
uint8_t gUnlockAllVenues = 0;
uint8_t gUnlockAllSleds = 0;
uint8_t gUnlockTuning = 0;

// The member initialisers leave each unlock flag at 0, so the starting venues and sled model 1 are
// open only because of this call.
UserChampionshipProgress::UserChampionshipProgress() { setDefaultUnlocks(); }

// Writes each flag, locked ones included, so it also works on an object already in use. The name
// and the override flags are left alone.
void UserChampionshipProgress::setDefaultUnlocks() {
  // A new player may race venues 1, 3, 8, 10, 13, 14 and 19 up; the rest are won in championships.
  for (int32_t i = 0; i < kProgressVenues; ++i) venueUnlocked[i] = i >= 19 ? 1 : 0;
  for (int32_t i : {1, 3, 8, 10, 13, 14}) venueUnlocked[i] = 1;
  sledUnlocked[0] = 0;
  sledUnlocked[1] = 1;
  sledUnlocked[2] = 0;
  tuningUnlocked = 0;
}

// The range test comes before the override: index 50 stays locked even while gUnlockAllVenues is
// set, and the table is not read past its end.
bool UserChampionshipProgress::isVenueUnlocked(int32_t index, bool honourOverride) const {
  if (index < 0 || index >= kProgressVenues) return false;
  return venueUnlocked[index] != 0 || (honourOverride && gUnlockAllVenues != 0);
}

bool UserChampionshipProgress::isSledUnlocked(int32_t model, bool honourOverride) const {
  if (model < 0 || model >= kProgressSleds) return false;
  return sledUnlocked[model] != 0 || (honourOverride && gUnlockAllSleds != 0);
}

bool UserChampionshipProgress::isTuningUnlocked(bool honourOverride) const {
  return tuningUnlocked != 0 || (honourOverride && gUnlockTuning != 0);
}

// The overrides are separate globals, so one that is switched on still applies after another
// player is loaded.
void LoadUserProgress(UserChampionshipProgress* progress, const char* name) {
  if (progress == nullptr) return;
  progress->setDefaultUnlocks();
  std::snprintf(progress->userName, sizeof progress->userName, "%s", name != nullptr ? name : "");
}

void unlockAllVenues() { gUnlockAllVenues = 1; }
void unlockAllSleds() { gUnlockAllSleds = 1; }
void unlockTuning() { gUnlockTuning = 1; }

void resetUserProgressStandIn() {
  // The new object is copied over the old one in place, so pointers from getUserProgress() stay
  // valid; the name returns to "No Name" too.
  gUnlockAllVenues = gUnlockAllSleds = gUnlockTuning = 0;
  *gChampionshipSet.getUserProgress() = UserChampionshipProgress();
}
