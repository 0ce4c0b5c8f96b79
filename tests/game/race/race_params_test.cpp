// The race parameters: the stored 164-byte record, the set-up from the settings and from a record
// (score limits, time-outs, the style outside network races), the session's team indices and the
// advert request line.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/race/race_hooks.h"
#include "game/race/race_setup.h"
#include "game/settings/game_settings.h"
#include "game/settings/menu_string_table.h"
#include "game/settings/race_lap_count.h"
#include "game/world/data_archives.h"
#include "game/world/level_catalogue.h"
#include "game/world/pre_level_info.h"
#include "tools/samplegen/text_table.h"

namespace {

// Checks how race parameters travel: from the settings into a record, from a record into the
// globals a race runs by, and between a record and its stored bytes. sampleParams gives the cases
// a filled record in which a misplaced field or a wrong byte order shows. The RaceSetup cases work
// on globals, so their fixture saves those that a set-up changes, enters Bear Junction in the
// level table and puts the old values back afterwards. Some rules depend on gNetworkGame and
// gReplayToPlay, which must be set before setupRaceFromVenueInfo is called. The last cases replace
// race hooks to play the session table and the advert server.
RaceParams sampleParams() {
  RaceParams p;
  std::strcpy(p.venue, "Bear Junction");
  p.venueId = -2;
  p.teamMode = 3;
  p.raceStyle = 1;
  p.sessionByte2 = 0xAB;
  p.timeLimit = 0x01020304;
  p.finishTimeoutChoice = 7;
  p.laps = 5;
  p.weather = 2;
  p.scoreLimitChoice = 4;
  p.maxRacers = 8;
  p.playerCount = 6;
  p.isSet = 1;
  std::strcpy(p.raceRecordHolder, "Holder One");
  p.raceRecordValue = -1234567;
  std::strcpy(p.lapRecordHolder, "Holder Two");
  p.lapRecordValue = 987654;
  p.raceRecordModel = 2;
  p.lapRecordModel = 255;
  return p;
}

TEST(RaceParams, StoredFormIsLittleEndianAtFixedOffsets) {
  std::array<uint8_t, kRaceParamsSize> bytes{};
  writeRaceParams(sampleParams(), bytes.data());
  // The expected record starts as zeros, so every byte not filled in below, such as those from 41
  // to 112, must be written as 0.
  std::array<uint8_t, kRaceParamsSize> golden{};
  std::memcpy(&golden[0], "Bear Junction", 13);
  // -2 in 16 bits is 0xFFFE, and the low byte goes first.
  golden[18] = 0xFE; golden[19] = 0xFF;                       // venueId -2
  golden[20] = 3;                                             // teamMode
  golden[24] = 1;                                             // raceStyle
  golden[26] = 0xAB;
  golden[28] = 4; golden[29] = 3; golden[30] = 2; golden[31] = 1;  // timeLimit
  golden[32] = 7; golden[34] = 5; golden[35] = 2; golden[36] = 4;
  golden[38] = 8; golden[39] = 6; golden[40] = 1;
  // Only the ten characters are copied; the terminator and the rest of the name are the zeros
  // already there.
  std::memcpy(&golden[113], "Holder One", 10);
  // -1234567 is 0xFFED2979 in two's complement, stored from its low byte up as 79 29 ED FF.
  golden[132] = 0x79; golden[133] = 0x29; golden[134] = 0xED; golden[135] = 0xFF;  // -1234567
  std::memcpy(&golden[136], "Holder Two", 10);
  golden[156] = 0x06; golden[157] = 0x12; golden[158] = 0x0F; golden[159] = 0;    // 987654
  golden[160] = 2; golden[161] = 255;
  for (size_t i = 0; i < kRaceParamsSize; ++i) EXPECT_EQ(bytes[i], golden[i]) << "offset " << i;
}

TEST(RaceParams, RoundTripCarriesUnusedBytesAndCutsUnterminatedNames) {
  std::array<uint8_t, kRaceParamsSize> bytes{};
  // With no zero byte in the input, a name can end only where the reader cuts it, and neighbouring
  // bytes differ, so a shifted one shows.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(0x41 + i % 26);  // no NUL anywhere
  RaceParams p;
  ASSERT_TRUE(readRaceParams(bytes.data(), bytes.size(), &p));
  // The venue takes bytes 0 to 17, which leaves 17 characters and a terminator; the two holders
  // take 113 to 129 and 136 to 152, 16 characters each.
  EXPECT_EQ(std::strlen(p.venue), 17u);
  EXPECT_EQ(std::strlen(p.raceRecordHolder), 16u);
  EXPECT_EQ(std::strlen(p.lapRecordHolder), 16u);
  std::array<uint8_t, kRaceParamsSize> back{};
  writeRaceParams(p, back.data());
  for (size_t i = 0; i < bytes.size(); ++i) {
    const bool cut = i == 17 || i == 129 || i == 152;  // the terminators put into the three names
    EXPECT_EQ(back[i], cut ? 0 : bytes[i]) << "offset " << i;
  }
  // Input one byte short is refused, and the caller's record must keep the venue it had.
  RaceParams untouched = sampleParams();
  EXPECT_FALSE(readRaceParams(bytes.data(), kRaceParamsSize - 1, &untouched));
  EXPECT_STREQ(untouched.venue, "Bear Junction");
}

class RaceSetup : public ::testing::Test {
 protected:
  void SetUp() override {
    // Race{} reads the globals at this moment through its member initialisers, so it has to run
    // before the case sets a race up.
    saved_ = Race{};
    resetLevelCatalogue();
    // A venue missing from the level table is refused, so the sample venue is entered by hand.
    std::strcpy(gLevelNames[0], "Bear Junction");
    gNetworkGame = 0;
    gReplayToPlay = 0;
    gRaceHooks = RaceHooks{};
  }
  void TearDown() override {
    resetLevelCatalogue();
    gNetworkGame = 0;
    gReplayToPlay = 0;
    gRaceHooks = RaceHooks{};
    saved_.restore();
  }

 private:
  // What setting a race up changes, as it was before the case (a stunt contest left behind would
  // rank the standings of the cases after it by score).
  struct Race {
    RaceParams params = gCurrentRaceParams;
    float timeLimit = gRaceTimeLimit;
    int16_t style = gRaceStyle;
    int16_t laps = gRaceLapCount;
    uint8_t weather = gRaceWeather;
    int32_t scoreLimit = gScoreLimit;
    uint8_t scoreLimitOn = gScoreLimitOn;
    uint8_t scoreLimitReached = gScoreLimitReached;
    float finishTimeout = gFinishTimeout;
    std::array<char, kLevelFolderPathSize> folder = levelFolder();

    // A char array cannot initialise a std::array member, so the whole path buffer is copied,
    // bytes after the terminator included.
    static std::array<char, kLevelFolderPathSize> levelFolder() {
      std::array<char, kLevelFolderPathSize> folder{};
      std::memcpy(folder.data(), gLevelFolderPath, folder.size());
      return folder;
    }
    // This list must match the members above: a global that is saved but not written back would
    // carry over into later cases.
    void restore() const {
      gCurrentRaceParams = params;
      gRaceTimeLimit = timeLimit;
      gRaceStyle = style;
      gRaceLapCount = laps;
      gRaceWeather = weather;
      gScoreLimit = scoreLimit;
      gScoreLimitOn = scoreLimitOn;
      gScoreLimitReached = scoreLimitReached;
      gFinishTimeout = finishTimeout;
      std::memcpy(gLevelFolderPath, folder.data(), folder.size());
    }
  };
  Race saved_;
};

TEST_F(RaceSetup, LimitsAndStyleFollowTheRaceKind) {
  struct Case {
    int16_t scoreChoice;
    int32_t limit;
    uint8_t on;
  };
  // Choice 0 turns the score limit off and 3 gives 200000; both 7 and -1 give 1000 with the limit
  // on, so an odd choice does not switch it off.
  for (const Case& c : {Case{0, 0, 0}, Case{3, 200000, 1}, Case{7, 1000, 1}, Case{-1, 1000, 1}}) {
    RaceParams p = sampleParams();
    p.scoreLimitChoice = c.scoreChoice;
    ASSERT_TRUE(setupRaceFromVenueInfo(p));
    EXPECT_EQ(gScoreLimit, c.limit) << c.scoreChoice;
    EXPECT_EQ(gScoreLimitOn, c.on) << c.scoreChoice;
  }
  struct Timeout {
    int16_t choice;
    float network;
  };
  // A negative choice gives 0 s, and 20 gives the same time-out as 15. Each choice is set up
  // twice, in a network race and outside one, where the choice is ignored and 600 s applies.
  for (const Timeout& t : {Timeout{-3, 0.0f}, Timeout{3, 60.0f}, Timeout{15, 1200000.0f}, Timeout{20, 1200000.0f}}) {
    RaceParams p = sampleParams();
    p.finishTimeoutChoice = t.choice;
    gNetworkGame = 1;
    ASSERT_TRUE(setupRaceFromVenueInfo(p));
    EXPECT_EQ(gFinishTimeout, t.network) << t.choice;
    EXPECT_EQ(gRaceStyle, 1);
    gNetworkGame = 0;
    ASSERT_TRUE(setupRaceFromVenueInfo(p));
    EXPECT_EQ(gFinishTimeout, 600.0f) << t.choice;
    EXPECT_EQ(gRaceStyle, 0);  // a stunt contest outside network races and replays is a lap race
  }
  // gNetworkGame is 0 again here, so the replay flag alone has to keep the stunt style.
  gReplayToPlay = 1;
  ASSERT_TRUE(setupRaceFromVenueInfo(sampleParams()));
  EXPECT_EQ(gRaceStyle, 1);
  EXPECT_EQ(gRaceLapCount, 5);
  EXPECT_EQ(gRaceTimeLimit, static_cast<float>(0x01020304));
  EXPECT_STREQ(gLevelFolderPath, "LEVELS\\Bear Junction");
  // Comparing the stored forms checks that the record was kept whole, without depending on padding
  // inside the struct.
  uint8_t stored[kRaceParamsSize], expected[kRaceParamsSize];
  writeRaceParams(gCurrentRaceParams, stored);
  writeRaceParams(sampleParams(), expected);
  EXPECT_EQ(std::memcmp(stored, expected, kRaceParamsSize), 0);
}

TEST_F(RaceSetup, VenueOutsideTheLevelTableIsRefused) {
  // This path is a marker: a refused set-up must leave the level folder as it was.
  std::strcpy(gLevelFolderPath, "LEVELS\\Before");
  // The second name ends in a known venue but has a path step before it; only the whole name may
  // match.
  for (const char* venue : {"No Such Venue", "..\\Bear Junction", ""}) {
    RaceParams p = sampleParams();
    // The sample's venue is cleared first and the copy stops one short of the field, so a
    // terminator remains whatever the length.
    std::memset(p.venue, 0, sizeof p.venue);
    std::strncpy(p.venue, venue, sizeof p.venue - 1);
    EXPECT_FALSE(setupRaceFromVenueInfo(p)) << venue;
  }
  EXPECT_STREQ(gLevelFolderPath, "LEVELS\\Before");
}

TEST_F(RaceSetup, VenueWithoutWeatherClearsTheWeather) {
  // Any flag other than 0, negative included, clears the race's weather; with 0 the record's
  // weather 2 is used.
  for (int32_t flag : {0, 1, -3}) {
    gPreLevelFlag = flag;
    ASSERT_TRUE(setupRaceFromVenueInfo(sampleParams()));
    EXPECT_EQ(gRaceWeather, flag == 0 ? 2 : 0) << flag;
    EXPECT_EQ(gCurrentRaceParams.weather, 2) << "the record keeps its weather";
  }
  // The fixture does not save this flag, so the case puts it back itself.
  gPreLevelFlag = 0;
}

TEST_F(RaceSetup, SettingsFillTheSessionAndTrainingRecords) {
  gGameSettings = GameSettings{};
  std::strcpy(gGameSettings.training_venue, "Bear Junction");
  gGameSettings.training_timelimit = 4;
  gGameSettings.training_laplimit = 3;
  gGameSettings.training_maxplayers = 12;
  // Leftover values are planted in the training record to prove that the set-up overwrites them
  // with 0.
  gTrainingRaceParams.raceStyle = 1;
  gTrainingRaceParams.finishTimeoutChoice = 9;
  setupTrainingRaceParams();
  EXPECT_STREQ(gTrainingRaceParams.venue, "Bear Junction");
  // The setting is in minutes and the record in seconds: 4 * 60 = 240.
  EXPECT_EQ(gTrainingRaceParams.timeLimit, 240);
  EXPECT_EQ(gTrainingRaceParams.laps, 3);
  EXPECT_EQ(gTrainingRaceParams.maxRacers, 8);  // held to 1-8
  EXPECT_EQ(gTrainingRaceParams.raceStyle, 0);
  EXPECT_EQ(gTrainingRaceParams.finishTimeoutChoice, 0);
  EXPECT_EQ(gTrainingRaceParams.isSet, 1);

  // The setting holds more text than the record's venue can take, so the name must be cut to 17
  // characters.
  std::strcpy(gGameSettings.host_venue, "A venue name longer than seventeen");
  gGameSettings.host_timelimit = 10;
  gGameSettings.host_style = 1;
  gGameSettings.host_timeout = 20;
  gGameSettings.host_maxplayers = 0;
  setupNetworkRaceParams();
  EXPECT_EQ(std::strlen(gSessionRaceParams.venue), 17u);
  EXPECT_EQ(gSessionRaceParams.timeLimit, 600);
  EXPECT_EQ(gSessionRaceParams.raceStyle, 1);
  // The record keeps the choice as it came; it is turned into seconds only when a race is set up
  // from the record.
  EXPECT_EQ(gSessionRaceParams.finishTimeoutChoice, 20);
  EXPECT_EQ(gSessionRaceParams.maxRacers, 1);
  gGameSettings = GameSettings{};
}

// The host page's time-out row shows the sample text of "HostTimeOut<choice + 1>" for each of its six
// choices: the race a host sets up with that choice ends as long after the first finisher as the text
// says ("<n> seconds", "<n> minute(s)").
TEST_F(RaceSetup, TheHostPagesTimeOutTextsNameTheRaceOverTimeOut) {
  MenuStringTable texts;
  ASSERT_GT(loadMenuStringText(texts, samplegen::sampleTextTable()), 0);
  gGameSettings = GameSettings{};
  std::strcpy(gGameSettings.host_venue, "Bear Junction");
  // Outside a network race every choice would give 600 s, and the texts could not be compared.
  gNetworkGame = 1;
  for (int16_t choice = 0; choice < 6; ++choice) {
    // Choices count from 0 and text keys from 1, so choice 0 reads HostTimeOut1.
    const std::string key = "HostTimeOut" + std::to_string(choice + 1);
    const std::string text = texts.getMenuString(key.c_str());
    int amount = -1;
    char unit[16] = {};
    // Both a number and a unit must be found; %15s leaves room for the terminator in the 16-byte
    // buffer.
    ASSERT_EQ(std::sscanf(text.c_str(), "%d %15s", &amount, unit), 2) << key << ": " << text;
    const std::string u(unit);
    // A prefix match accepts singular and plural alike, so a text of "2 minutes" would give 120.
    // An unknown unit gives -1, which matches no time-out.
    const float seconds = u.rfind("second", 0) == 0 ? static_cast<float>(amount)
                          : u.rfind("minute", 0) == 0 ? 60.0f * static_cast<float>(amount) : -1.0f;
    gGameSettings.host_timeout = choice;
    setupNetworkRaceParams();
    ASSERT_TRUE(setupRaceFromVenueInfo(gSessionRaceParams));
    EXPECT_EQ(gFinishTimeout, seconds) << key << ": " << text;
  }
  gGameSettings = GameSettings{};
}

// A session table of four entries in use or not, each with a team index.
struct SessionTable {
  bool inUse[kSessionSlotCount] = {};
  uint8_t team[kSessionSlotCount] = {};
};
// It lives at namespace scope so that the hook lambdas, which capture nothing, can reach it.
SessionTable gTable;

TEST_F(RaceSetup, ClaimSessionTeamIndexSwapsWithAFreeEntry) {
  gRaceHooks.slotInUse = [](int32_t slot) { return gTable.inUse[slot]; };
  // The hook hands out the address of the entry, so a claim writes straight into gTable.
  gRaceHooks.teamIndexOf = [](int32_t slot) { return &gTable.team[slot]; };
  gTable = SessionTable{};
  // Each entry starts with its own number as team index, so every index below the slot count has
  // exactly one holder.
  for (int i = 0; i < kSessionSlotCount; ++i) gTable.team[i] = static_cast<uint8_t>(i);
  gTable.inUse[0] = gTable.inUse[1] = true;
  // Another player in use holds 1: its entry is returned and nothing changes.
  EXPECT_EQ(ClaimSessionTeamIndex(0, 1), 1);
  EXPECT_EQ(gTable.team[0], 0);
  EXPECT_EQ(gTable.team[1], 1);
  // A free entry holds 5: it takes the slot's old index.
  EXPECT_EQ(ClaimSessionTeamIndex(0, 5), 0);
  EXPECT_EQ(gTable.team[0], 5);
  EXPECT_EQ(gTable.team[5], 0);
  // No entry holds 42: the slot takes it.
  EXPECT_EQ(ClaimSessionTeamIndex(1, 42), 1);
  EXPECT_EQ(gTable.team[1], 42);
  // The result is otherwise a slot number, so -1 cannot be mistaken for one.
  EXPECT_EQ(ClaimSessionTeamIndex(9, 0), -1);
}

TEST_F(RaceSetup, AdvertRequestLinesKeepTheirFields) {
  RaceParams lap = sampleParams();
  lap.raceStyle = 0;
  lap.laps = 3;
  // Spaces in the venue and the user name become underscores, since a space separates the fields.
  // A lap race sends LAPS, a stunt contest TIME.
  EXPECT_EQ(advertRequestLine(lap, "AGE=30 SEX=1 COUNTRY=SE", "Ann Lee", "origin7"),
            "GET GAME=Tundrax CIRCUIT=Bear_Junction LAPS=3 AGE=30 SEX=1 COUNTRY=SE USER=Ann_Lee ORIGIN=origin7");
  RaceParams stunt = sampleParams();
  stunt.raceStyle = 1;
  stunt.timeLimit = 300;
  // Equals signs in the name are replaced too, so it stays one USER value and adds no second
  // ORIGIN. An empty profile and an empty origin are sent as zeros.
  EXPECT_EQ(advertRequestLine(stunt, "", "x=1 ORIGIN=evil", ""),
            "GET GAME=Tundrax CIRCUIT=Bear_Junction TIME=300 AGE=0 SEX=0 COUNTRY=0 USER=x_1_ORIGIN_evil ORIGIN=0");

  // Static storage lets the capture-free hooks record what they were given.
  static std::string sent;
  static std::vector<std::string> calls;
  calls.clear();
  // The reply is copied with its terminator, but the length returned leaves it out: 12 for
  // "picture list".
  gRaceHooks.advertRequest = [](const char* line, char* reply, int32_t capacity) {
    sent = line;
    const char text[] = "picture list";
    std::memcpy(reply, text, sizeof text);
    return capacity > 0 ? static_cast<int32_t>(sizeof text - 1) : -1;
  };
  gRaceHooks.adParseServerList = [](const char* reply, int32_t) { calls.push_back(std::string("parse ") + reply); };
  gRaceHooks.adStartDownload = [] { calls.push_back("download"); };
  // Null for the profile and the origin gives the same zeros as empty text.
  requestAdverts(lap, nullptr, "Ann", nullptr);
  EXPECT_EQ(sent, "GET GAME=Tundrax CIRCUIT=Bear_Junction LAPS=3 AGE=0 SEX=0 COUNTRY=0 USER=Ann ORIGIN=0");
  // The reply must be parsed before the download starts, so the order of the calls is checked too.
  EXPECT_EQ(calls, (std::vector<std::string>{"parse picture list", "download"}));
  // A negative length means the request failed; then neither the parser nor the download may be
  // called.
  gRaceHooks.advertRequest = [](const char*, char*, int32_t) { return -1; };
  calls.clear();
  requestAdverts(lap, nullptr, "Ann", nullptr);
  EXPECT_TRUE(calls.empty());
}

}  // namespace
