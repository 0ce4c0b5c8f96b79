/*
 * Fills parameter records from the settings and turns one record into the globals a race reads.
 * The network and training set-ups each write their own record; setupRaceFromVenueInfo takes
 * whichever record it is given, checks the venue and then sets the limits, style, weather and
 * time-out. gNetworkGame and gReplayToPlay must be set before that call, because the style depends
 * on both and the time-out on the first. Apart from this, session team indices are assigned and
 * the advert request is built and sent.
 */
#include "game/race/race_setup.h"

#include <cstdio>
#include <cstring>

#include "game/race/race_hooks.h"
#include "game/settings/game_settings.h"
#include "game/settings/race_lap_count.h"
#include "game/world/data_archives.h"
#include "game/world/level_catalogue.h"
#include "game/world/pre_level_info.h"

uint8_t gSinglePlayerRace = 0;
uint8_t gReplayState = 0;
uint8_t gReplayToPlay = 0;

char gRaceDemographic[64] = {};
char gRaceOrigin[64] = {};

float gRaceTimeLimit = 0.0f;
int16_t gRaceStyle = 0;
uint8_t gRaceWeather = 0;
int32_t gScoreLimit = 0;
uint8_t gScoreLimitOn = 0;
uint8_t gScoreLimitReached = 0;
float gFinishTimeout = 600.0f;

namespace {

constexpr int32_t kScoreLimits[5] = {0, 50000, 100000, 200000, 500000};
// The values do not rise with the choice: 5 gives 300 s and 6 gives 45 s, so choices cannot be
// compared as lengths.
constexpr float kFinishTimeouts[16] = {0, 15, 30, 60, 120, 300, 45, 60, 90, 120, 150, 180, 240, 300, 600, 1200000};

// Clamped before the narrowing cast, so 256 gives 8 and not 0.
uint8_t racerCount(int32_t value) { return static_cast<uint8_t>(value < 1 ? 1 : value > 8 ? 8 : value); }

void copyVenue(char (&venue)[18], const char* name) {
  // Clearing all 18 bytes and copying at most 17 keeps the name terminated and leaves no tail of a
  // longer earlier name.
  std::memset(venue, 0, sizeof venue);
  std::memcpy(venue, name, strnlen(name, sizeof venue - 1));
}

// A field of the advert line: its text with blanks and '=' replaced.
std::string field(const char* text) {
  std::string out = text != nullptr ? text : "";
  for (char& c : out) {
    // Line breaks are replaced as well, since the request has to stay one line.
    if (c == ' ' || c == '=' || c == '\r' || c == '\n') c = '_';
  }
  return out;
}

}  // namespace

int32_t scoreLimitForChoice(int32_t choice) { return choice >= 0 && choice <= 4 ? kScoreLimits[choice] : 1000; }

float finishTimeoutForChoice(int32_t choice) {
  const int32_t index = choice < 0 ? 0 : choice > 15 ? 15 : choice;
  return kFinishTimeouts[index];
}

void setupNetworkRaceParams() {
  RaceParams& p = gSessionRaceParams;
  const GameSettings& s = gGameSettings;
  copyVenue(p.venue, s.host_venue);
  p.timeLimit = static_cast<int32_t>(s.host_timelimit) * 60;
  p.laps = static_cast<uint8_t>(s.host_laplimit);
  p.raceStyle = s.host_style;
  p.finishTimeoutChoice = s.host_timeout;
  p.scoreLimitChoice = s.host_scorelimit;
  p.sessionByte2 = static_cast<uint8_t>(s.host_type);
  p.weather = static_cast<uint8_t>(s.host_weather);
  p.maxRacers = racerCount(s.host_maxplayers);
  p.isSet = 1;
}

void setupTrainingRaceParams() {
  RaceParams& p = gTrainingRaceParams;
  const GameSettings& s = gGameSettings;
  copyVenue(p.venue, s.training_venue);
  p.timeLimit = static_cast<int32_t>(s.training_timelimit) * 60;
  p.laps = static_cast<uint8_t>(s.training_laplimit);
  p.scoreLimitChoice = s.training_scorelimit;
  p.weather = static_cast<uint8_t>(s.training_weather);
  p.maxRacers = racerCount(s.training_maxplayers);
  p.raceStyle = 0;
  p.finishTimeoutChoice = 0;
  p.playerCount = 0;
  p.isSet = 1;
}

bool setupRaceFromVenueInfo(const RaceParams& params) {
  // One byte longer than the field, so a venue that fills it completely is still terminated when
  // it is looked up.
  char venue[sizeof params.venue + 1] = {};
  std::memcpy(venue, params.venue, sizeof params.venue);
  if (findLevelName(venue) < 0) return false;
  gCurrentRaceParams = params;
  std::memcpy(gCurrentRaceParams.venue, venue, sizeof gCurrentRaceParams.venue - 1);
  gCurrentRaceParams.venue[sizeof gCurrentRaceParams.venue - 1] = '\0';
  setLevelFolderPath(gCurrentRaceParams.venue);
  gRaceTimeLimit = static_cast<float>(params.timeLimit);
  // Outside network races and replays the race is a lap race, whatever style the record holds.
  gRaceStyle = (gNetworkGame != 0 || gReplayToPlay != 0) ? params.raceStyle : 0;
  gRaceLapCount = params.laps;
  gRaceWeather = gPreLevelFlag != 0 ? 0 : params.weather;  // a venue without weather
  gScoreLimit = scoreLimitForChoice(params.scoreLimitChoice);
  gScoreLimitOn = params.scoreLimitChoice != 0 ? 1 : 0;
  gScoreLimitReached = 0;
  // Only a network race uses the record's choice: choice 3 gives 60 s there, while other races get
  // 600 s.
  gFinishTimeout = gNetworkGame != 0 ? finishTimeoutForChoice(params.finishTimeoutChoice) : 600.0f;
  return true;
}

// When another slot in use holds the index, that slot is returned and nothing changes. The caller
// must compare the result with its own slot to learn whether the claim succeeded.
int32_t ClaimSessionTeamIndex(int32_t slot, int32_t team) {
  if (slot < 0 || slot >= kSessionSlotCount) return -1;
  uint8_t* own = raceNetTeamIndexOf(slot);
  if (own == nullptr) return -1;
  for (int32_t other = 0; other < kSessionSlotCount; ++other) {
    if (other == slot || !raceNetSessionSlotInUse(other)) continue;
    const uint8_t* index = raceNetTeamIndexOf(other);
    if (index != nullptr && *index == team) return other;
  }
  // An unused slot that holds the index receives the claimer's old one in exchange. If slot 2
  // holds 2 and claims 5 from unused slot 5, slot 5 gets 2. This must precede the write to the
  // claimer's entry, which would lose the old index.
  for (int32_t other = 0; other < kSessionSlotCount; ++other) {
    if (other == slot || raceNetSessionSlotInUse(other)) continue;
    uint8_t* index = raceNetTeamIndexOf(other);
    if (index != nullptr && *index == team) {
      *index = *own;
      break;
    }
  }
  // No entry held the index: the slot takes it all the same.
  *own = static_cast<uint8_t>(team);
  return slot;
}

std::string advertRequestLine(const RaceParams& params, const char* demographic, const char* playerName,
                              const char* origin) {
  char venue[sizeof params.venue + 1] = {};
  std::memcpy(venue, params.venue, sizeof params.venue);
  const bool laps = params.raceStyle == 0;
  // Zeros stand in for missing demographic text, so the line still has its AGE, SEX and COUNTRY
  // fields.
  const std::string demo = demographic != nullptr && demographic[0] != '\0' ? demographic : "AGE=0 SEX=0 COUNTRY=0";
  const std::string originText = origin != nullptr && origin[0] != '\0' ? field(origin) : "0";
  // The demographic text is the game's own ("AGE=%d SEX=%d COUNTRY=%s"): only its country can carry
  // a blank, which the login replaced; it keeps its '=' signs.
  return std::string("GET GAME=Tundrax CIRCUIT=") + field(venue) + (laps ? " LAPS=" : " TIME=") +
         std::to_string(laps ? static_cast<int32_t>(params.laps) : params.timeLimit) + " " + demo +
         " USER=" + field(playerName) + " ORIGIN=" + originText;
}

void requestAdverts(const RaceParams& params, const char* demographic, const char* playerName, const char* origin) {
  if (gRaceHooks.advertRequest == nullptr) return;
  const std::string line = advertRequestLine(params, demographic, playerName, origin);
  // One byte more than the 1024 offered to the hook leaves room for the terminator after a full
  // reply.
  char reply[1025] = {};
  const int32_t length = gRaceHooks.advertRequest(line.c_str(), reply, 1024);
  if (length <= 0) return;
  reply[length < 1024 ? length : 1024] = '\0';
  // The reply is handed on before the download is started. Each hook is optional, and an unset one
  // does not hold back the other.
  if (gRaceHooks.adParseServerList != nullptr) gRaceHooks.adParseServerList(reply, length);
  if (gRaceHooks.adStartDownload != nullptr) gRaceHooks.adStartDownload();
}
