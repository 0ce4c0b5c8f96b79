// Championships: the season definitions read at start-up from text files (ChampionshipSet with its
// ChampionshipDefinition records), the standings of a season (ChampionshipStandings), a season in
// play (ChampionshipProgress) and each player's record (UserChampionshipProgress): the season being
// played, the seasons saved at their save points, and the venues, sled models and tuning
// configurations won so far, kept in "Users\<name>.dat".
//
// Texts are fixed fields that always hold their terminator: season and race description lines at most
// 53 characters, rider names at most 16, definition names at most 63.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

inline constexpr int kChampionshipRaces = 32;
inline constexpr int kChampionshipRiders = 32;
inline constexpr int kChampionshipTextLines = 25;
inline constexpr int kChampionshipTextSize = 54;
inline constexpr int kChampionshipNameSize = 64;
inline constexpr int kRiderNameSize = 17;
inline constexpr int kMaxChampionships = 64;
inline constexpr int kStandingsRows = 8;
inline constexpr int kProgressVenues = 50;
inline constexpr int kProgressSleds = 3;
inline constexpr int kProgressNameSize = 17;

struct ChampionshipRace {
  int32_t circuit = 1;         // venue id (level table index) 0-49
  int32_t conditions = 0;      // weather 0-2
  int32_t laps = 1;            // 1, 3, 5 or 9
  int32_t difficulty = 0;      // 0-6
  int32_t sled = 0;            // tuning preset 0-2
  uint8_t savePoint = 0;       // the progress is saved after this race
  int32_t qualifyPosition = 3; // standings place 1-8 needed after this race to go on
  int32_t textCount = 0;
  char text[kChampionshipTextLines][kChampionshipTextSize] = {};

  ChampionshipRace();
};

class ChampionshipDefinition {
 public:
  ChampionshipDefinition();

  const ChampionshipRace* race(int32_t index) const;  // null outside 0-31
  int32_t raceCount() const { return raceCount_; }
  int32_t riderCount() const { return riderCount_; }
  const char* name() const { return name_; }
  int32_t positionPoints(int32_t position) const;  // 0 outside 1-8
  const char* seasonLine(int32_t index) const;     // "" outside the stored lines
  int32_t seasonLineCount() const { return seasonTextCount_; }
  bool isUserMade() const { return userMade_ != 0; }
  bool hasUnknownCircuit() const { return unknownCircuit_ != 0; }

  // A computer rider for a season being started: an unpicked one of the named riders drawn with the
  // game's generator, marked as picked (`resetMarks` clears the marks first). When every named rider is
  // picked (or none is named) the rider is "No Name", then "No Name 2", "No Name 3" ..., driving each
  // race at that race's difficulty. Writes the name (16 characters and the terminator) and the 32
  // difficulties.
  void pickAiRider(bool resetMarks, char (&name)[kRiderNameSize], int32_t (&difficulties)[kChampionshipRaces]);
  // A 32-bit value over the races' circuits, laps, difficulties and sleds and the riders' names and
  // difficulties.
  uint32_t checksum() const;

  // What the parser fills (the fields read by the accessors above).
  ChampionshipRace races[kChampionshipRaces];
  int32_t riderCount_ = 3;
  int32_t raceCount_ = 0;
  char name_[kChampionshipNameSize] = "No Name";
  int32_t aiDifficulty[kChampionshipRiders][kChampionshipRaces];
  char aiNames[kChampionshipRiders][kRiderNameSize] = {};
  uint8_t aiUsed[kChampionshipRiders] = {};
  int32_t aiNameCount = 0;
  int32_t positionPoints_[8] = {10, 6, 4, 3, 2, 1, 0, 0};
  char seasonText[kChampionshipTextLines][kChampionshipTextSize] = {};
  int32_t seasonTextCount_ = 0;
  uint8_t userMade_ = 0;
  uint8_t unknownCircuit_ = 0;
  int32_t unnamedPicks = 0;  // riders handed out beyond the named ones since the marks were reset
};

// Fills a definition from a NUL-terminated text (see championship_set.cpp for the keys); `name` is the
// definition's label (cut to 63 characters).
void ParseChampionshipDefinition(ChampionshipDefinition* definition, const char* text, const char* name,
                                 uint8_t userMade);

class ChampionshipSet;

class ChampionshipStandings {
 public:
  struct Row {
    char name[kRiderNameSize] = {};
    int32_t points = 0;
    int32_t raceValues[kChampionshipRaces] = {};
    float totalTime = 0.0f;
    int32_t key = 0;  // 0 the user, 1-7 the computer riders in the order picked
  };

  // Appends a row with 0 points and time 0 (`raceValues` null: all 0); ignored when 8 rows exist.
  void addRow(const char* name, const int32_t* raceValues, int32_t key);
  // Adds to the row of that exact name and re-sorts (more points first, then the smaller time);
  // ignored when no row has the name.
  void addResult(const char* name, int32_t points, float time);
  int32_t findRowIndex(const char* name) const;  // 1-based; -1 when absent
  const Row* findRider(int32_t key) const;       // the first row when no row has the key
  const Row* row(int32_t n) const;               // 1-based; null outside
  int32_t count() const { return count_; }
  void clear() { count_ = 0; }

 private:
  Row rows_[kStandingsRows];
  int32_t count_ = 0;
};

class ChampionshipDefinition;

class ChampionshipProgress {
 public:
  int32_t getChampionshipIndex() const { return championshipIndex_; }
  int32_t getRaceIndex() const { return raceIndex_; }
  ChampionshipStandings* getStandings() { return &standings_; }
  const ChampionshipStandings* getStandings() const { return &standings_; }
  // Null when the set is not given or the index names no definition.
  ChampionshipDefinition* getDefinition() const;
  // The definition's race at raceIndex (null past the races).
  const ChampionshipRace* getCurrentRace() const;
  void setChampionshipIndex(int32_t index) { championshipIndex_ = index; }
  void setRaceIndex(int32_t index) { raceIndex_ = index; }
  void setSet(ChampionshipSet* set) { set_ = set; }
  ChampionshipSet* getSet() const { return set_; }
  void copyFrom(const ChampionshipProgress& other);

 private:
  int32_t championshipIndex_ = 0;
  int32_t raceIndex_ = 0;
  ChampionshipStandings standings_;
  ChampionshipSet* set_ = nullptr;
};

class UserChampionshipProgress {
 public:
  explicit UserChampionshipProgress(ChampionshipSet* set = nullptr);
  ~UserChampionshipProgress();
  UserChampionshipProgress(const UserChampionshipProgress&) = delete;
  UserChampionshipProgress& operator=(const UserChampionshipProgress&) = delete;

  ChampionshipProgress* getCurrentChampionship() { return &current_; }
  const ChampionshipProgress* getCurrentChampionship() const { return &current_; }

  // Back to a new player's unlocks with no saved seasons, then the user's file read (see
  // user_progress_file.cpp). The current season is kept.
  void LoadUserProgress(const char* name);
  // Writes the user's file (a temporary file renamed over the old one); false when it could not be
  // written (logged; the old file stays).
  bool SaveUserProgress() const;

  void startChampionship(int32_t index);
  void continueSaved(int32_t index);
  void saveToSlot();
  bool hasSavedSlot(int32_t index) const;
  const ChampionshipProgress* savedSlot(int32_t index) const;

  // Points for that finishing position (1-8) of the current season's definition.
  void recordRaceResult(const char* name, int32_t position, float time);
  bool isQualified() const;
  bool isSavePointRace() const;
  // The unlocks of the race just driven, the season advanced, a saved copy at a save point when asked;
  // true when the season is over.
  bool completeRace(bool saveAtSavePoint);

  bool isVenueUnlocked(int32_t index, bool honourOverride) const;
  bool isSledUnlocked(int32_t model, bool honourOverride) const;
  bool isTuningUnlocked(bool honourOverride) const;

  // The unlocks and saved seasons back to a new player's (the current season and name stay).
  void setDefaults();
  void clearSaved();

  uint8_t venueUnlocked[kProgressVenues] = {};
  uint8_t tuningUnlocked = 0;
  uint8_t sledUnlocked[kProgressSleds] = {};
  char userName[kProgressNameSize] = "No Name";
  ChampionshipSet* set = nullptr;

 private:
  friend struct UserProgressFile;
  ChampionshipProgress current_;
  ChampionshipProgress* saved_[kMaxChampionships] = {};
};

class ChampionshipSet {
 public:
  ChampionshipSet();

  UserChampionshipProgress* getUserProgress() { return &progress_; }
  ChampionshipDefinition* definition(int32_t index);  // null outside the loaded ones
  const ChampionshipDefinition* definition(int32_t index) const;
  int32_t count() const { return count_; }
  // The first loaded definition of that name (exact comparison of up to 63 characters); -1 when none.
  int32_t findByName(const char* name) const;

  // The next free definition filled from a text; false when 64 are loaded.
  bool addDefinition(const char* text, const char* name, uint8_t userMade);
  // No definitions loaded (the user progress stays).
  void clear();

 private:
  std::vector<ChampionshipDefinition> definitions_;
  UserChampionshipProgress progress_;
  int32_t count_ = 0;
};

extern ChampionshipSet gChampionshipSet;

// Reads every plain file of one data folder (an archive folder or a disk folder) as a definition, while
// fewer than 64 are loaded; the number of files handled (0 or less for a missing or empty folder).
int32_t LoadChampionshipFolder(const char* folderName, uint8_t userMade);
// The set emptied, then the built-in folders "championship_1", "championship_2", "championship_3",
// "championship_extra", then the user's ".\Championships".
void LoadChampionshipSets();

// Forwards to progress->LoadUserProgress(name).
void LoadUserProgress(UserChampionshipProgress* progress, const char* name);

// The user file of a player name: "Users\" + the name with every byte other than letters, digits,
// blank, '-', '_' and 0x80-0xFF written as "%XX", + ".dat".
std::string userProgressFileName(const char* name);
// The user file's bytes for a progress, and a progress's unlocks and saved seasons read back from
// bytes (after a reset to the defaults): false (defaults kept, logged) for a short or overlong file.
std::vector<uint8_t> encodeUserProgress(const UserChampionshipProgress& progress);
bool decodeUserProgress(UserChampionshipProgress& progress, const uint8_t* bytes, size_t length);

// The program-wide overrides of the player page's hidden codes: 0 at start, only ever set.
extern uint8_t gUnlockAllVenues;
extern uint8_t gUnlockAllSleds;
extern uint8_t gUnlockTuning;
void unlockAllVenues();
void unlockAllSleds();
void unlockTuning();
// Tests: the overrides back to 0 and the user progress to a new player's.
void resetUserProgress();

// The built-in test user's season: loads "TestUser", starts season 0, records every row as finishing
// (last row first, 23.0 s), completes the race when qualified and saves. Nothing calls it.
void runChampionshipTestUser();

// Where the championship code reports refused files (stderr when no sink is set).
void championshipLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void setChampionshipLogSink(std::function<void(const char*)> sink);
