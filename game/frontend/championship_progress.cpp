// A season's standings and progress, and the player's championship record: starting, continuing and
// saving seasons, race results and qualification, the unlocks won by the built-in seasons' races, and
// the program-wide overrides.
#include <algorithm>
#include <cstring>

#include "game/frontend/championship.h"

// Keeps a season in play as a season index, a race index and a sorted table of riders, beside the
// player's unlock flags and one saved copy per season. startChampionship fills the table; after a
// race recordRaceResult adds points by name, and isQualified and isSavePointRace look at the race
// just driven. completeRace has to come after them, as it grants the unlocks and moves the race
// index on. The overrides below stay apart from the player's own flags.
uint8_t gUnlockAllVenues = 0;
uint8_t gUnlockAllSleds = 0;
uint8_t gUnlockTuning = 0;

namespace {

// Zeroing first keeps the field terminated, as at most 16 of its 17 bytes are copied; a null name
// gives an empty field.
void copyName(char (&field)[kRiderNameSize], const char* name) {
  std::memset(field, 0, sizeof field);
  if (name != nullptr) std::memcpy(field, name, strnlen(name, sizeof field - 1));
}

// What a built-in season's race unlocks: season, race index, the venues, sled model (-1 none), the
// tuning configurations.
struct Unlock {
  int32_t season;
  int32_t race;
  // Only this many venues are applied. The unused entries are 0, which is a real venue, so the
  // count has to match the list.
  int32_t venueCount;
  int32_t venues[5];
  int32_t sled;
  bool tuning;
};
// Season and race count from 0: {1, 8, 1, {12}, 2, true} means that completing the ninth race of
// the second season opens venue 12, sled 2 and tuning.
constexpr Unlock kUnlocks[] = {
    {0, 1, 1, {9}, -1, false},   {0, 3, 1, {5}, -1, false},  {0, 5, 1, {4}, 0, false},
    {1, 2, 1, {15}, -1, false},  {1, 5, 1, {11}, -1, false}, {1, 8, 1, {12}, 2, true},
    {2, 3, 1, {6}, -1, false},   {2, 7, 1, {2}, -1, false},  {2, 11, 5, {17, 18, 7, 0, 16}, -1, false},
};

}  // namespace

// ---- ChampionshipStandings ----------------------------------------------------------------------------

void ChampionshipStandings::addRow(const char* name, const int32_t* raceValues, int32_t key) {
  if (count_ >= kStandingsRows) return;
  Row& row = rows_[count_++];
  // clear() only zeroes the count, so a reused row must lose its old points and time first.
  row = Row();
  copyName(row.name, name);
  if (raceValues != nullptr) std::memcpy(row.raceValues, raceValues, sizeof row.raceValues);
  row.key = key;
}

void ChampionshipStandings::addResult(const char* name, int32_t points, float time) {
  const int32_t n = findRowIndex(name);
  if (n < 0) return;
  rows_[n - 1].points += points;
  rows_[n - 1].totalTime += time;
  // 10 points in 95.0 s stands above 10 points in 97.5 s, and both above 6 points in 90.0 s; full
  // ties keep their order. Row numbers found earlier may name another rider after this.
  std::stable_sort(rows_, rows_ + count_, [](const Row& a, const Row& b) {
    if (a.points != b.points) return a.points > b.points;
    return a.totalTime < b.totalTime;
  });
}

int32_t ChampionshipStandings::findRowIndex(const char* name) const {
  if (name == nullptr) return -1;
  for (int32_t i = 0; i < count_; ++i) {
    // Compares 16 characters, the length copyName keeps, so a longer name still finds its
    // shortened row.
    if (std::strncmp(rows_[i].name, name, kRiderNameSize - 1) == 0) return i + 1;
  }
  return -1;
}

const ChampionshipStandings::Row* ChampionshipStandings::findRider(int32_t key) const {
  for (int32_t i = 0; i < count_; ++i) {
    if (rows_[i].key == key) return &rows_[i];
  }
  return &rows_[0];
}

const ChampionshipStandings::Row* ChampionshipStandings::row(int32_t n) const {
  return n >= 1 && n <= count_ ? &rows_[n - 1] : nullptr;
}

// ---- ChampionshipProgress -----------------------------------------------------------------------------

ChampionshipDefinition* ChampionshipProgress::getDefinition() const {
  return set_ != nullptr ? set_->definition(championshipIndex_) : nullptr;
}

const ChampionshipRace* ChampionshipProgress::getCurrentRace() const {
  const ChampionshipDefinition* d = getDefinition();
  return d != nullptr ? d->race(raceIndex_) : nullptr;
}

void ChampionshipProgress::copyFrom(const ChampionshipProgress& other) {
  // Copying onto itself would clear the very rows about to be read.
  if (&other == this) return;
  championshipIndex_ = other.championshipIndex_;
  raceIndex_ = other.raceIndex_;
  set_ = other.set_;
  standings_.clear();
  for (int32_t n = 1; n <= other.standings_.count(); ++n) {
    const ChampionshipStandings::Row* r = other.standings_.row(n);
    // addRow starts a rider at 0 points, so addResult is needed to bring the totals over. The
    // source rows come in sorted order, and the copy ends up in the same order.
    standings_.addRow(r->name, r->raceValues, r->key);
    standings_.addResult(r->name, r->points, r->totalTime);
  }
}

// ---- UserChampionshipProgress -------------------------------------------------------------------------

UserChampionshipProgress::UserChampionshipProgress(ChampionshipSet* owner) : set(owner) {
  current_.setSet(owner);
  setDefaults();
}

UserChampionshipProgress::~UserChampionshipProgress() { clearSaved(); }

void UserChampionshipProgress::clearSaved() {
  // Taken by reference so that the slot itself becomes null, and a second clearing has nothing
  // left to delete.
  for (ChampionshipProgress*& p : saved_) {
    delete p;
    p = nullptr;
  }
}

void UserChampionshipProgress::setDefaults() {
  clearSaved();
  // A new player may race venues 1, 3, 8, 10, 13, 14 and 19 up; the rest are won in championships.
  for (int32_t i = 0; i < kProgressVenues; ++i) venueUnlocked[i] = i >= 19 ? 1 : 0;
  for (int32_t i : {1, 3, 8, 10, 13, 14}) venueUnlocked[i] = 1;
  sledUnlocked[0] = 0;
  sledUnlocked[1] = 1;
  sledUnlocked[2] = 0;
  tuningUnlocked = 0;
}

void UserChampionshipProgress::startChampionship(int32_t index) {
  current_.setRaceIndex(0);
  current_.setChampionshipIndex(index);
  current_.getStandings()->clear();
  current_.setSet(set);
  if (ChampionshipDefinition* d = current_.getDefinition()) {
    for (int32_t i = 0; i < d->riderCount(); ++i) {
      char name[kRiderNameSize];
      int32_t difficulties[kChampionshipRaces];
      // The marks are cleared for the first rider only, so that later picks for the same season
      // skip the named riders already drawn.
      d->pickAiRider(i == 0, name, difficulties);
      current_.getStandings()->addRow(name, difficulties, i + 1);
    }
  }
  // The player joins last with key 0, after the computer riders' keys from 1 up. The table has
  // eight rows, so this one needs a rider count of 7 or less.
  current_.getStandings()->addRow(userName, nullptr, 0);
}

void UserChampionshipProgress::continueSaved(int32_t index) {
  if (const ChampionshipProgress* saved = savedSlot(index)) current_.copyFrom(*saved);
}

void UserChampionshipProgress::saveToSlot() {
  const int32_t index = current_.getChampionshipIndex();
  if (index < 0 || index >= kMaxChampionships) return;
  if (saved_[index] == nullptr) saved_[index] = new ChampionshipProgress();
  saved_[index]->copyFrom(current_);
}

bool UserChampionshipProgress::hasSavedSlot(int32_t index) const { return savedSlot(index) != nullptr; }

const ChampionshipProgress* UserChampionshipProgress::savedSlot(int32_t index) const {
  return index >= 0 && index < kMaxChampionships ? saved_[index] : nullptr;
}

void UserChampionshipProgress::recordRaceResult(const char* name, int32_t position, float time) {
  const ChampionshipDefinition* d = current_.getDefinition();
  current_.getStandings()->addResult(name, d != nullptr ? d->positionPoints(position) : 0, time);
}

bool UserChampionshipProgress::isQualified() const {
  const ChampionshipRace* race = current_.getCurrentRace();
  // With no current race the limit is third place. For a limit of 3, row 3 qualifies (3 >= 3) and
  // row 4 does not.
  const int32_t qualify = race != nullptr ? race->qualifyPosition : 3;
  return qualify >= current_.getStandings()->findRowIndex(userName);
}

bool UserChampionshipProgress::isSavePointRace() const {
  const ChampionshipRace* race = current_.getCurrentRace();
  return race != nullptr && race->savePoint != 0;
}

bool UserChampionshipProgress::completeRace(bool saveAtSavePoint) {
  const int32_t season = current_.getChampionshipIndex();
  const int32_t driven = current_.getRaceIndex();
  for (const Unlock& u : kUnlocks) {
    if (u.season != season || u.race != driven) continue;
    for (int32_t k = 0; k < u.venueCount; ++k) venueUnlocked[u.venues[k]] = 1;
    if (u.sled >= 0) sledUnlocked[u.sled] = 1;
    if (u.tuning) tuningUnlocked = 1;
  }
  const ChampionshipDefinition* d = current_.getDefinition();
  const int32_t count = d != nullptr ? d->raceCount() : 0;
  if (current_.getRaceIndex() < count) current_.setRaceIndex(current_.getRaceIndex() + 1);
  if (saveAtSavePoint && d != nullptr) {
    // The index has moved on, hence the - 1 for the race just driven. The saved copy therefore
    // resumes at the next race: after driving index 2 it stores index 3.
    const ChampionshipRace* race = d->race(current_.getRaceIndex() - 1);
    if (race != nullptr && race->savePoint != 0) saveToSlot();
  }
  // With 6 races, driving index 5 gives 6 >= 6 and the season is over. A missing definition counts
  // as 0 races and also ends it.
  return current_.getRaceIndex() >= count;
}

bool UserChampionshipProgress::isVenueUnlocked(int32_t index, bool honourOverride) const {
  if (index < 0 || index >= kProgressVenues) return false;
  // The override counts only when the caller asks for it, and an index out of range stays locked
  // even then.
  return venueUnlocked[index] != 0 || (honourOverride && gUnlockAllVenues != 0);
}

bool UserChampionshipProgress::isSledUnlocked(int32_t model, bool honourOverride) const {
  if (model < 0 || model >= kProgressSleds) return false;
  return sledUnlocked[model] != 0 || (honourOverride && gUnlockAllSleds != 0);
}

bool UserChampionshipProgress::isTuningUnlocked(bool honourOverride) const {
  return tuningUnlocked != 0 || (honourOverride && gUnlockTuning != 0);
}

void unlockAllVenues() { gUnlockAllVenues = 1; }
void unlockAllSleds() { gUnlockAllSleds = 1; }
void unlockTuning() { gUnlockTuning = 1; }

void resetUserProgress() {
  gUnlockAllVenues = gUnlockAllSleds = gUnlockTuning = 0;
  UserChampionshipProgress* p = gChampionshipSet.getUserProgress();
  p->setDefaults();
  // setDefaults leaves the current season and the name alone, so they are reset separately here.
  p->getCurrentChampionship()->setChampionshipIndex(0);
  p->getCurrentChampionship()->setRaceIndex(0);
  p->getCurrentChampionship()->getStandings()->clear();
  std::strcpy(p->userName, "No Name");
}
