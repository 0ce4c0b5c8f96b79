/*
 * Drives the settings file through its whole cycle: text is read into gGameSettings, the tuning
 * presets, the sled tuning and the key bindings, then written out and read again. The state is
 * global, and a read starts from the defaults, so a setting missing from the text shows its
 * default and nothing from an earlier read. The first tests cover the default file and the key
 * table, the middle ones the line formats for numbers, texts, presets and bindings. The last ones
 * cover round trips, the locale and what happens when the file cannot be read or written.
 */
#include "game/settings/config_file.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "game/settings/config_keys.h"
#include "game/settings/key_bindings.h"
#include "tests/game/support/comma_locale.h"
#include "tests/game/support/config_fixture.h"

namespace {

using testing_support::ConfigTest;

// Every key the file holds, in writing order (presets and bindings follow their positions).
const std::vector<std::string> kWrittenKeys = {
    "horiz_game_res", "vert_game_res", "depth", "renderer", "graphicalQuality",
    "quality_popping", "quality_view_distance", "quality_particles", "quality_own_tracks", "quality_other_tracks",
    "quality_own_sled", "quality_other_sled", "quality_own_rider", "quality_other_rider", "quality_snow_fall",
    "fov", "game_volume", "soundQuality", "sound_in_game_terminal_click_on", "voice_on", "sound_music_on",
    "sound_TitleMusicVolume", "sound_GameMusicVolume", "sound_GameMusic", "sound_random_index",
    "player_name", "player_password", "player_color", "server_password", "network_enableproxy", "network_proxy",
    "network_port", "network_speed", "save_replay_online",
    "talkMessage1", "talkMessage2", "talkMessage3", "talkMessage4", "talkMessage5", "talkMessage6", "talkMessage7",
    "talkMessage8", "talkMessage9", "talkMessage10",
    "show_map", "show_meters", "show_status", "show_score", "show_direction_arrow", "nametags", "default_view",
    "default_outside_camera", "event_reporting",
    "training_venue", "training_matchtype", "training_style", "training_timelimit", "training_scorelimit",
    "training_maxplayers", "training_weather", "training_laplimit", "training_difficulty", "ghost_mode", "champ_season",
    "host_name", "host_venue", "host_matchtype", "host_style", "host_timelimit", "host_scorelimit",
    "host_maxplayers", "host_weather", "host_laplimit", "host_timeout", "host_type", "host_stuntmode", "useplayerList", "usepassword",
    "usemapcycle", "usemaxrank", "useminrank", "max_rank", "min_rank",
    "tuning_selection", "tuning_config", "tuning_config", "tuning_config", "sled_type", "lug_height", "studs",
    "front_couple", "stabilizer_stiffness", "clutch", "440SledTexture", "AerloSledTexture", "800SledTexture",
    "steering_control_type", "mouse_sensitivity", "mouse_stabilization", "mouse_speed", "keyboard_sensitivity",
    "keyboard_stabilization", "joystick_linearity", "joystick_dead_zone", "joystick_sensitivity", "force_feedback",
    "force_feedback_strength",
    "turn_left", "turn_right", "lean_backward", "lean_forward", "accelerate", "brake", "rotate", "talk",
    "change_view", "trick", "trick2", "restart", "fast_chat_1", "fast_chat_2", "fast_chat_3", "fast_chat_4",
    "fast_chat_5", "fast_chat_6", "fast_chat_7", "fast_chat_8", "fast_chat_9", "fast_chat_10", "camera_zoom_out",
    "camera_zoom_in", "camera_lift", "camera_lower", "camera_rotate_right", "camera_rotate_left", "camera_reset",
    "camera_responsiveness_decrease", "camera_responsiveness_increase", "camera_switch_beta_linkage",
    "camera_matrix_step", "camera_matrix_switch",
};

TEST_F(ConfigTest, MissingFileGivesTheDefaultsAndAFileOfExactlyTheWrittenKeys) {
  readConfigFile();
  ASSERT_TRUE(std::filesystem::exists(path()));
  std::vector<std::string> keys;
  // A key ends at the first blank; a line without one would count as a key in full. The lists are
  // compared whole, so order matters, and so do repeats such as the three tuning_config lines.
  for (const std::string& line : lines(readFile())) keys.push_back(line.substr(0, line.find(' ')));
  EXPECT_EQ(keys, kWrittenKeys);

  EXPECT_EQ(gGameSettings.horiz_game_res, 1024);
  // The computer riders, weapon priorities and handling values have defaults in memory although
  // their keys are not among those written to a new file.
  EXPECT_EQ(gGameSettings.ai_flyer[2], 10);
  EXPECT_EQ(gGameSettings.weaponOfPriority[3], 15);
  EXPECT_FLOAT_EQ(gGameSettings.cfm1.helpturnforce, 0.45f);
  EXPECT_FLOAT_EQ(gGameSettings.cfm2.inertia, 0.0f);
  EXPECT_STREQ(gGameSettings.player_name, "Rookie Rider");
  EXPECT_STREQ(gGameSettings.team_name, "Rookie Rider");
  // The default host name fits the host name boxes of the host page and the dedicated host (16
  // characters), which would cut a longer one.
  EXPECT_STREQ(gGameSettings.host_name, "Sample Snow Host");
  EXPECT_LE(std::strlen(gGameSettings.host_name), 16u);
  EXPECT_STREQ(gGameSettings.talkMessage[9], "See you on the snow");
  EXPECT_STREQ(gGameSettings.training_venue, "Bear Junction");
  EXPECT_EQ(gTuningPresetCount, 3);
  EXPECT_STREQ(gTuningPresets[2].name, "800 stock set-up");
  EXPECT_EQ(gTuningPresets[2].model, 2);
  EXPECT_EQ(gTuningPresets[2].studs, 1);

  EXPECT_EQ(writtenValue("horiz_game_res"), "1024.000000");
  EXPECT_EQ(writtenValue("keyboard_sensitivity"), "0.400000");
  EXPECT_EQ(writtenValue("player_password"), "");
  EXPECT_EQ(writtenValue("network_port"), "");
  // The literal is split after \xA3 because a hex escape takes in every hex digit that follows,
  // and the 0 would become part of it. The value is the marker "dummy", the name, the byte 0xA3
  // and six numbers.
  EXPECT_EQ(writtenValue("tuning_config"), "dummy440 stock set-up\xA3" "0 0 1 0 0 0");
  EXPECT_EQ(writtenValue("turn_left"), "Left arrow");
  EXPECT_EQ(writtenValue("camera_matrix_switch"), "Numpad Enter");
  EXPECT_EQ(writtenValue("team_name"), "<none>");
  EXPECT_TRUE(logLines.empty());
}

TEST_F(ConfigTest, TheKeyTableIsConsistent) {
  int bindingRows = 0;
  for (size_t i = 0; i < kConfigKeyCount; ++i) {
    const ConfigKey& row = kConfigKeys[i];
    // One row stands for all the action keys, whose names are in kActionSlots. It is skipped
    // before the checks below, which need a key of the row's own.
    if (row.type == ConfigValueType::Bindings) {
      ++bindingRows;
      continue;
    }
    ASSERT_NE(row.key, nullptr);
    // The lookup gives one row per name, so if two rows shared a key, one of them would get the
    // other's address back and fail here.
    EXPECT_EQ(findConfigKey(row.key), &row) << row.key << " is not unique";
    // An action with the name of a setting would make a line in the file ambiguous.
    for (const auto& slot : kActionSlots) EXPECT_STRNE(slot.name, row.key);
  }
  EXPECT_EQ(bindingRows, 1);
  // 48 handling keys, 7 computer riders and 9 weapon priorities are among the rows.
  EXPECT_NE(findConfigKey("cfm3_keysimpact"), nullptr);
  EXPECT_NE(findConfigKey("ai_flyer_7"), nullptr);
  EXPECT_NE(findConfigKey("weaponOfPriority9"), nullptr);
  EXPECT_EQ(findConfigKey("cfm4_keysimpact"), nullptr);
}

TEST_F(ConfigTest, NumericLines) {
  struct Case {
    const char* line;
    // A pointer to member lets one loop check different settings.
    int32_t GameSettings::*member;
    int32_t expected;
  };
  // An expected 100 is the default volume, meaning that the line was ignored: no number, wrong
  // letter case or a value far too large. Fractions are cut toward zero, so -3.9 gives -3, and
  // text after the number is dropped. 4294967386 is 2^32 + 90, and the low 32 bits leave 90.
  const Case cases[] = {
      {"game_volume      80", &GameSettings::game_volume, 80},
      {"game_volume 80.9", &GameSettings::game_volume, 80},
      {"game_volume 80,9", &GameSettings::game_volume, 80},
      {"game_volume -3", &GameSettings::game_volume, -3},
      {"game_volume -3.9", &GameSettings::game_volume, -3},
      {"game_volume\t55", &GameSettings::game_volume, 55},
      {"game_volume 80abc", &GameSettings::game_volume, 80},
      {"game_volume abc", &GameSettings::game_volume, 100},
      {"game_volume", &GameSettings::game_volume, 100},
      {"Game_Volume 5", &GameSettings::game_volume, 100},
      {"game_volume 1e30", &GameSettings::game_volume, 100},
      {"game_volume 6e2", &GameSettings::game_volume, 600},
      {"fov 4294967386", &GameSettings::fov, 90},
      {"  fov 45", &GameSettings::fov, 45},
      {"fov 45\r", &GameSettings::fov, 45},
  };
  for (const auto& c : cases) {
    readText(std::string(c.line) + "\n");
    EXPECT_EQ(gGameSettings.*c.member, c.expected) << c.line;
  }
  readText("switch_res 300\nhoriz_game_res 70000\nvert_game_res -1\nmouse_speed 1,5\nmouse_sensitivity 2.25\n"
           "joystick_dead_zone 1e39\ngame_volume 10\ngame_volume 20\n");
  // The value is cut to the width of its member: 300 keeps 8 bits, and 300 - 256 = 44. The width
  // below keeps 16 bits, and 70000 - 65536 = 4464.
  EXPECT_EQ(gGameSettings.switch_res, 44);
  EXPECT_EQ(gGameSettings.horiz_game_res, 70000 - 65536);
  EXPECT_EQ(gGameSettings.vert_game_res, -1);
  // A comma is taken as a decimal point too, so 1,5 is one and a half and not 1.
  EXPECT_FLOAT_EQ(gGameSettings.mouse_speed, 1.5f);
  EXPECT_FLOAT_EQ(gGameSettings.mouse_sensitivity, 2.25f);
  EXPECT_FLOAT_EQ(gGameSettings.joystick_dead_zone, 0.0f);  // beyond a float: ignored
  EXPECT_EQ(gGameSettings.game_volume, 20);                 // the last line wins
}

TEST_F(ConfigTest, TextValuesKeepTheirValueWhateverTheirFirstCharacter) {
  readText(
      "player_name 2Fast\n"
      "network_proxy 10.0.0.1:8080\n"
      "host_name 1st Race\n"
      "talkMessage1 1st place!\n"
      "training_venue -40 Below\n"
      "host_venue  Two blanks\n");
  EXPECT_STREQ(gGameSettings.player_name, "2Fast");
  EXPECT_STREQ(gGameSettings.network_proxy, "10.0.0.1:8080");
  EXPECT_STREQ(gGameSettings.host_name, "1st Race");
  EXPECT_STREQ(gGameSettings.talkMessage[0], "1st place!");
  EXPECT_STREQ(gGameSettings.training_venue, "-40 Below");
  // Only the first blank separates the key from a text value; the second one belongs to the text
  // and has to survive the write as well.
  EXPECT_STREQ(gGameSettings.host_venue, " Two blanks");
  writeAndReadBack();
  EXPECT_STREQ(gGameSettings.player_name, "2Fast");
  EXPECT_STREQ(gGameSettings.network_proxy, "10.0.0.1:8080");
  EXPECT_STREQ(gGameSettings.host_name, "1st Race");
  EXPECT_STREQ(gGameSettings.talkMessage[0], "1st place!");
  EXPECT_STREQ(gGameSettings.training_venue, "-40 Below");
  EXPECT_STREQ(gGameSettings.host_venue, " Two blanks");
}

TEST_F(ConfigTest, TextLines) {
  readText("player_name Bob Smith\nteam_name Team\tTabs\n");
  EXPECT_STREQ(gGameSettings.player_name, "Bob Smith");
  // Only a blank ends the key of a text setting, so a tab inside the value is kept as it is.
  EXPECT_STREQ(gGameSettings.team_name, "Team\tTabs");
  // No blank after the key: no value.
  readText("player_name\nteam_name\tBob\n");
  EXPECT_STREQ(gGameSettings.player_name, "Rookie Rider");
  // The tab after team_name does not count as the separator here, although a tab after a numeric
  // key such as game_volume does.
  EXPECT_STREQ(gGameSettings.team_name, "Rookie Rider");
  // An empty value empties the text.
  readText("player_name \n");
  EXPECT_STREQ(gGameSettings.player_name, "");
  // Values are cut to their members.
  readText("player_name " + std::string(300, 'p') + "\ntalkMessage2 " + std::string(40, 't') + "\ntraining_venue " +
           std::string(70, 'v') + "\n");
  // The last place of the member is kept for the terminating zero: 255 characters fit in the 256
  // bytes of player_name, and 63 in the 64 of training_venue.
  EXPECT_EQ(std::string(gGameSettings.player_name), std::string(255, 'p'));
  EXPECT_EQ(std::string(gGameSettings.talkMessage[1]), std::string(31, 't'));
  EXPECT_EQ(std::string(gGameSettings.training_venue), std::string(63, 'v'));
}

TEST_F(ConfigTest, LinesAreReadWholeNotSplit) {
  // Cut at 255 characters, the rest of this line would read as "game_volume 7".
  const std::string head = "talkMessage1 ";
  // The filler makes everything before game_volume exactly 255 characters long, so a reader
  // working in pieces of that size would start its next piece at the key.
  const std::string line = head + std::string(255 - head.size(), 'a') + "game_volume 7";
  readText(line + "\n");
  EXPECT_EQ(gGameSettings.game_volume, 100);
  EXPECT_EQ(std::string(gGameSettings.talkMessage[0]), std::string(31, 'a'));

  // A line of exactly the cap is read; one byte more is skipped, and the next line still counts.
  std::string atCap = "player_name ";
  atCap += std::string(kConfigLineCap - atCap.size(), 'n');
  // With its key and its tail this line is 26 bytes over the cap. Had the rest been read as a line
  // of its own, the volume would be 5.
  std::string overCap = "player_name " + std::string(kConfigLineCap, 'o') + " game_volume 5";
  // The carriage return is not counted against the cap: the first line has exactly kConfigLineCap
  // bytes without it and is still accepted.
  readText(atCap + "\r\n" + overCap + "\nfov 12");
  EXPECT_EQ(std::string(gGameSettings.player_name), std::string(255, 'n'));
  EXPECT_EQ(gGameSettings.game_volume, 100);
  EXPECT_EQ(gGameSettings.fov, 12);  // the last line needs no line feed
}

TEST_F(ConfigTest, NetworkPortStaysOnTheNumericPath) {
  readText("network_port 12345\n");
  // The port is kept as text but read as a number, so fractions are cut and words are refused,
  // while the member holds only digits and a sign.
  EXPECT_STREQ(gGameSettings.network_port, "12345");
  writeAndReadBack();
  EXPECT_STREQ(gGameSettings.network_port, "12345");
  // Unlike the other numbers, the port is written without six decimals.
  EXPECT_EQ(writtenValue("network_port"), "12345");
  readText("network_port 80.9\n");
  EXPECT_STREQ(gGameSettings.network_port, "80");
  readText("network_port -1\n");
  EXPECT_STREQ(gGameSettings.network_port, "-1");
  readText("network_port 12345\nnetwork_port port\n");
  // A value that is not a number leaves the port from the line before in place; it does not empty
  // it.
  EXPECT_STREQ(gGameSettings.network_port, "12345");
}

TEST_F(ConfigTest, TuningPresetLines) {
  readText("tuning_config dummy440 fast\xA3" "1 0 1 2 0 1\n");
  // The three factory presets are there before the file's lines are handled, so the first new name
  // lands at index 3.
  ASSERT_EQ(gTuningPresetCount, 4);
  const TuningPreset& preset = gTuningPresets[3];
  EXPECT_STREQ(preset.name, "440 fast");
  // The members are listed in the order of the six numbers in the file: model, lug height, studs,
  // front couple, stabilizer stiffness, clutch.
  const int32_t values[] = {preset.model, preset.lugHeight, preset.studs, preset.frontCouple,
                            preset.stabilizerStiffness, preset.clutch};
  const int32_t expected[] = {1, 0, 1, 2, 0, 1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(values[i], expected[i]) << i;

  readText(
      "tuning_config dummyShort\xA3" "1 2 3\n"            // fewer than six numbers: refused
      "tuning_config dummyNo separator 1 1 1 1 1 1\n"     // no 0xA3: ignored
      "tuning_config dum\n"                               // shorter than the marker: ignored
      "tuning_config dummyWide\xA3" "9 9 9 9 9 9\n"       // out of range: stored as 0
      "tuning_config dummy440 stock set-up\xA3" "2 2 0 2 2 2\n");  // replaces the factory preset
  // Three factory presets plus "Wide" make four. The refused lines add nothing, and the last line
  // takes over an existing name, so it changes that preset at index 0 and adds no new one.
  ASSERT_EQ(gTuningPresetCount, 4);
  EXPECT_STREQ(gTuningPresets[3].name, "Wide");
  EXPECT_EQ(gTuningPresets[3].model, 0);
  EXPECT_EQ(gTuningPresets[0].model, 2);
  EXPECT_EQ(gTuningPresets[0].studs, 0);
}

TEST_F(ConfigTest, PresetNamesStartingWithADigitSurviveAWriteAndARead) {
  // The defaults bring in the three factory presets, which puts the stored one at index 3.
  SetConfigDefaults();
  storeTuningPreset("9 Lives", 2, 1, 0, 1, 2, 1);
  writeAndReadBack();
  ASSERT_EQ(gTuningPresetCount, 4);
  EXPECT_STREQ(gTuningPresets[3].name, "9 Lives");
  EXPECT_EQ(gTuningPresets[3].stabilizerStiffness, 2);
  const std::string file = readFile();
  // The marker in front keeps the value from starting with the name's digit. The numbers follow in
  // the order of the arguments above.
  EXPECT_NE(file.find("tuning_config dummy9 Lives\xA3" "2 1 0 1 2 1\n"), std::string::npos);
}

TEST_F(ConfigTest, SledTuningLapCountAndModelNumber) {
  readText("sled_type 2\nlug_height 1.9\nstuds 1\nfront_couple 2\nstabilizer_stiffness 1\nclutch 2\n"
           "training_laplimit 5\n");
  EXPECT_EQ(gSledTuning.getModel(), 2);
  // The model number counts from 1 while the tuning counts from 0, so model 2 is number 3.
  EXPECT_EQ(gSledModelNumber, 3);
  EXPECT_EQ(gSledTuning.getLugHeight(), 1);
  EXPECT_EQ(gSledTuning.getClutch(), 2);
  EXPECT_EQ(gGameSettings.training_laplimit, 5);
  // The training lap limit is also copied to the race's lap count, so the one line sets both.
  EXPECT_EQ(gRaceLapCount, 5);
  gSledTuning.setModel(1);
  ASSERT_TRUE(writeConfigFile());
  // The writer asks gSledTuning for the model, so the change made after the read goes into the
  // file instead of the 2 that was read.
  EXPECT_EQ(writtenValue("sled_type"), "1.000000");
  EXPECT_EQ(writtenValue("stabilizer_stiffness"), "1.000000");
  // A model outside 0..2 is kept in range, and the model number follows it.
  readText("sled_type 7\n");
  EXPECT_EQ(gSledTuning.getModel(), 0);
  EXPECT_EQ(gSledModelNumber, 1);
  // The defaults do not touch the tuning, the lap count or the model number.
  gSledTuning.setClutch(1);
  gRaceLapCount = 9;
  SetConfigDefaults();
  // The values 1 and 9 were set just before, so they show that resetting the settings leaves these
  // globals alone.
  EXPECT_EQ(gSledTuning.getClutch(), 1);
  EXPECT_EQ(gRaceLapCount, 9);
}

TEST_F(ConfigTest, BindingLines) {
  readText(
      "turn_left Joystick button 3\n"
      "accelerate Pedals\n"
      "fire Left mouse button\n"
      "brake Linkspfeil\n"
      "lean_forward \n");
  const KeyBindings& b = gGameSettings.keyBindings;
  EXPECT_EQ(b.slots[kActionTurnLeft].device, kDeviceJoystick);
  EXPECT_EQ(b.slots[kActionTurnLeft].code, 3);
  // Pedals count as a joystick input with a code of their own, and isAcceleratePedalBound tells
  // whether accelerate uses it.
  EXPECT_EQ(b.slots[kActionAccelerate].code, kJoystickPedalsInput);
  EXPECT_TRUE(isAcceleratePedalBound());
  EXPECT_EQ(b.slots[kActionFire].device, kDeviceMouse);
  EXPECT_EQ(b.slots[kActionBrake].code, 44);        // unknown name: unchanged
  EXPECT_EQ(b.slots[kActionLeanForward].code, 200);  // empty name: unchanged
  // fire's slot is not one the program writes, but a line given for it stays at the next write.
  writeAndReadBack();
  EXPECT_EQ(gGameSettings.keyBindings.slots[kActionFire].device, kDeviceMouse);
  EXPECT_EQ(gGameSettings.keyBindings.slots[kActionTurnLeft].code, 3);
}

TEST_F(ConfigTest, BindingsToDigitKeysAndNamelessKeysSurviveAWriteAndARead) {
  readText("turn_left 1\n");
  // The 1 is the name of a key, not a code: the key called "1" has code 2. Taking the value as a
  // number would bind a different key.
  EXPECT_EQ(gGameSettings.keyBindings.slots[kActionTurnLeft].code, 2);
  // Code 70 has no name to write, so the writer needs some other text that the reader turns back
  // into the same code. Code 0 below has to come back as well.
  ASSERT_TRUE(bindSlot(gGameSettings.keyBindings, kActionTurnRight, kDeviceKeyboard, 70));  // no name
  ASSERT_TRUE(bindSlot(gGameSettings.keyBindings, kActionRestart, kDeviceKeyboard, 0));
  writeAndReadBack();
  const KeyBindings& b = gGameSettings.keyBindings;
  EXPECT_EQ(b.slots[kActionTurnLeft].device, kDeviceKeyboard);
  EXPECT_EQ(b.slots[kActionTurnLeft].code, 2);
  EXPECT_EQ(b.slots[kActionTurnRight].code, 70);
  EXPECT_EQ(b.slots[kActionRestart].code, 0);
  EXPECT_EQ(writtenValue("turn_left"), "1");
  const std::string written = writtenValue("turn_right");
  EXPECT_FALSE(written.empty());
  EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(written[0])));
}

TEST_F(ConfigTest, DedicatedHostRule) {
  gDedicatedHost = 1;
  readText("player_name Alice\n");
  EXPECT_STREQ(gGameSettings.player_name, "DedicatedServer");
  SetConfigDefaults();
  // The rule also applies when only the defaults are set, not just when a file is read.
  EXPECT_STREQ(gGameSettings.player_name, "DedicatedServer");
  gRenderAnyway = 1;  // a host that keeps the race view plays under its own name
  readText("player_name Alice\n");
  EXPECT_STREQ(gGameSettings.player_name, "Alice");
  gDedicatedHost = 0;
  gRenderAnyway = 0;
  readText("player_name Alice\n");
  EXPECT_STREQ(gGameSettings.player_name, "Alice");
}

// Keys the program only reads (and action names it does not write) that a user typed into the file
// by hand keep their values over runs that write the file; unknown keys stay ignored and unwritten.
TEST_F(ConfigTest, HandSetKeysSurviveRunsThatWriteTheFile) {
  writeFile("team_name Blue\nweaponOfPriority3 1\ncfm2_inertia 0.25\nai_flyer_7 2\nunknown_key 5\n"
            "pilot_controls 0\nnetwork_viewer_name Watcher Two\nroll Left arrow\n");
  // The values are listed as the writer puts them out, so numbers have six decimals: the line
  // "weaponOfPriority3 1" comes back as 1.000000. Keys count from 1 and the arrays from 0, so this
  // one is weaponOfPriority[2].
  const std::vector<std::pair<std::string, std::string>> handSet = {
      {"team_name", "Blue"},          {"weaponOfPriority3", "1.000000"},   {"cfm2_inertia", "0.250000"},
      {"ai_flyer_7", "2.000000"},     {"pilot_controls", "0.000000"},      {"network_viewer_name", "Watcher Two"},
      {"roll", "Left arrow"}};
  auto expectRead = [](const char* when) {
    EXPECT_STREQ(gGameSettings.team_name, "Blue") << when;
    EXPECT_EQ(gGameSettings.weaponOfPriority[2], 1) << when;
    EXPECT_FLOAT_EQ(gGameSettings.cfm2.inertia, 0.25f) << when;
    EXPECT_EQ(gGameSettings.ai_flyer[6], 2) << when;
    EXPECT_EQ(gGameSettings.pilot_controls, 0) << when;
    EXPECT_STREQ(gGameSettings.network_viewer_name, "Watcher Two") << when;
    char name[kBindingNameBufferSize];
    EXPECT_STREQ(bindingInputName(gGameSettings.keyBindings.slots[kActionRoll], name), "Left arrow") << when;
  };
  // Two runs, each reading the file at its start and writing it (with a changed setting) at its end.
  for (int run = 1; run <= 2; ++run) {
    const std::string when = "run " + std::to_string(run);
    // Settings and presets are emptied as in a newly started program, so what expectRead finds can
    // only have come from the file.
    gGameSettings = GameSettings{};
    clearTuningPresets();
    readConfigFile();
    expectRead(when.c_str());
    gGameSettings.game_volume = 10 * run;
    ASSERT_TRUE(writeConfigFile());
    // The second run reads what the first one wrote, so a key that was dropped or changed by a
    // write would show up at the latest there.
    for (const auto& [key, value] : handSet) EXPECT_EQ(writtenValue(key), value) << key << ", " << when;
    EXPECT_EQ(writtenValue("unknown_key"), "<none>") << when;
    EXPECT_EQ(writtenValue("game_volume"), std::to_string(10 * run) + ".000000") << when;
    EXPECT_EQ(writtenValue("cfm1_inertia"), "<none>") << "a read-only key nobody set stays out, " << when;
  }
  // Back to the defaults (a file deleted, say): the hand-set keys are forgotten with their values.
  std::filesystem::remove(path());
  // With no file, the read sets the defaults and writes a new file. The reader must also forget
  // which keys were set by hand, or they would be written again with default values.
  readConfigFile();
  EXPECT_EQ(writtenValue("team_name"), "<none>");
  EXPECT_EQ(writtenValue("roll"), "<none>");
}

TEST_F(ConfigTest, EverySettingSurvivesAWriteAndARead) {
  readConfigFile();
  gGameSettings.horiz_game_res = 1280;
  gGameSettings.graphicalQuality = 200;
  // 0.125 is exact both in binary and in six decimals, so it comes back from the text unchanged.
  gGameSettings.mouse_stabilization = 0.125f;
  gGameSettings.show_meters = -2;
  std::snprintf(gGameSettings.talkMessage[4], kTalkMessageSize, "%s", "Semi;colons; kept");
  std::snprintf(gGameSettings.training_venue, 64, "%s", "Sample Ridge");
  gGameSettings.keyBindings.slots[kActionTalk] = {kDeviceMouse, 3, 1};
  const std::string before = buildConfigText("");
  writeAndReadBack();
  // Comparing the complete text covers every setting that is written, including those not changed
  // above; one that was lost or altered on the way would make the two texts differ.
  EXPECT_EQ(buildConfigText(""), before);
  EXPECT_STREQ(gGameSettings.training_venue, "Sample Ridge");
}

TEST_F(ConfigTest, LineBreaksInTextsCannotMakeLinesOfTheirOwn) {
  readConfigFile();
  std::snprintf(gGameSettings.player_name, 256, "%s", "Eve\nplayer_color 7\rx");
  writeAndReadBack();
  // Each line feed and carriage return is written as a blank. Passed through as it is, the line
  // feed would start a player_color line and the color would be 7.
  EXPECT_EQ(gGameSettings.player_color, 0);
  EXPECT_STREQ(gGameSettings.player_name, "Eve player_color 7 x");
}

TEST_F(ConfigTest, NumbersUseAPointWhateverTheLocale) {
  // The comma locale is in force while this object lives. In such a locale the C library's own
  // number functions expect and print a comma, which would cut 2.5 to 2 and write 2,500000.
  testing_support::CommaLocale comma;
  if (!comma.active()) GTEST_SKIP() << "no comma locale on this machine";
  readText("network_proxy 10.0.0.1:8080\nmouse_speed 2.5\nmouse_sensitivity 1,25\n");
  EXPECT_STREQ(gGameSettings.network_proxy, "10.0.0.1:8080");
  EXPECT_FLOAT_EQ(gGameSettings.mouse_speed, 2.5f);
  EXPECT_FLOAT_EQ(gGameSettings.mouse_sensitivity, 1.25f);
  ASSERT_TRUE(writeConfigFile());
  EXPECT_EQ(writtenValue("horiz_game_res"), "1024.000000");
  EXPECT_EQ(writtenValue("mouse_speed"), "2.500000");
  EXPECT_EQ(writtenValue("network_proxy"), "10.0.0.1:8080");
  writeAndReadBack();
  EXPECT_FLOAT_EQ(gGameSettings.mouse_speed, 2.5f);
  EXPECT_STREQ(gGameSettings.network_proxy, "10.0.0.1:8080");
}

TEST_F(ConfigTest, TheFileIsReplacedWholeAndOwnerOnly) {
  // With an empty mask no permission bits are taken away by the process, so the 0600 checked below
  // has to come from the writer itself.
  const mode_t oldMask = ::umask(0);
  readConfigFile();
  ::umask(oldMask);
  struct stat st;
  ASSERT_EQ(::stat(path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Nothing else is left in the folder.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"config.cfg"});
}

TEST_F(ConfigTest, AFailedWriteKeepsTheOldFile) {
  readConfigFile();
  const std::string old = readFile();
  // The old file has to be longer than the 512 bytes allowed below, or the write would fit and
  // nothing would fail.
  ASSERT_GT(old.size(), 1000u);
  gGameSettings.game_volume = 5;
  // A disk that fills up after 512 bytes.
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Going over the file size limit raises SIGXFSZ, which ends the process by default. Ignored, it
  // lets the write return an error that the writer can handle.
  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // Only the soft limit is lowered; the hard limit stays, so the process may raise the soft one
  // again afterwards.
  small.rlim_cur = 512;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is kept and checked only once the limit is lifted, because the limit holds for
  // every file this process writes, test output included.
  const bool written = writeConfigFile();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);
  EXPECT_FALSE(written);
  EXPECT_EQ(readFile(), old);
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1u);  // the temporary file is gone
  ASSERT_FALSE(logLines.empty());
  EXPECT_NE(logLines.back().find("previous file is kept"), std::string::npos);
  // A folder that cannot hold the file: nothing is written, the settings in memory stay.
  gConfigFileName = "no such folder/config.cfg";
  EXPECT_FALSE(writeConfigFile());
  // A failed write does not undo the change in memory, so the new volume can still be saved later.
  EXPECT_EQ(gGameSettings.game_volume, 5);
}

TEST_F(ConfigTest, AnUnreadableFileGivesTheDefaults) {
  std::filesystem::create_directory(path());  // "config.cfg" is a folder
  // A volume other than the default shows that the failed read really sets the defaults and does
  // not just leave the settings as they were.
  gGameSettings.game_volume = 1;
  readConfigFile();
  EXPECT_EQ(gGameSettings.game_volume, 100);
}

}  // namespace
