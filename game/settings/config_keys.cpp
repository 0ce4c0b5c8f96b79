/*
 * Holds the table that ties each configuration key to its storage, type, default and whether it is
 * normally saved, plus the lookups built on it. The reader finds a row by name through
 * findConfigKey, while the defaults and the writer walk the rows in order, so one entry serves all
 * three. Most rows point into GameSettings by byte offset; the six sled options instead carry a
 * number that getTuningOption and setTuningOption turn into calls on gSledTuning. Presets and key
 * bindings have a single row each, which only marks their place in the order, and their data lives
 * elsewhere.
 */
#include "game/settings/config_keys.h"

#include <cstring>
#include <string_view>
#include <unordered_map>

#include "game/settings/game_settings.h"
#include "game/settings/sled_tuning.h"

// GameSettings is a plain record, so its members can be named by offset.
#define CFG_NUM(key, member, type, value, written) \
  {key, ConfigValueType::type, written, offsetof(GameSettings, member), 0, value, nullptr, false, 0, ConfigExtra::None}
// sizeof takes the capacity from the member, so the member must be a char array; for a pointer it
// would give the pointer's own size and texts would be cut to that. The default goes into the text
// field and the numeric default stays 0.
#define CFG_TEXT(key, member, value, written)                                                                     \
  {key, ConfigValueType::Text, written, offsetof(GameSettings, member), sizeof(GameSettings::member), 0, value, \
   false, 0, ConfigExtra::None}
// Here the text field holds a lookup key, not the default itself. The localized flag makes
// SetConfigDefaults pass it to getMenuString, so the stored default depends on the text table at
// the time of that call. These rows are always marked written.
#define CFG_LOCALIZED(key, member, textKey)                                                                         \
  {key, ConfigValueType::Text, true, offsetof(GameSettings, member), sizeof(GameSettings::member), 0, textKey, true, \
   0, ConfigExtra::None}
// n must be a plain literal counting from 1, since it is turned into text and also used as an
// index. CFG_TALK(3) gives the key "talkMessage3", the element talkMessage[2] and the text key
// "SetupOptionsFChat3"; adjacent string literals are joined by the compiler. 0 would index before
// the array.
#define CFG_TALK(n)                                                                                              \
  {"talkMessage" #n, ConfigValueType::Text, true, offsetof(GameSettings, talkMessage[n - 1]), kTalkMessageSize, \
   0, "SetupOptionsFChat" #n, true, 0, ConfigExtra::None}
// The Password type, not the key's name, is what routes a value through sealing and opening. A
// secret declared with CFG_TEXT would be written to the file as it stands.
#define CFG_PASSWORD(key, member)                                                                                \
  {key, ConfigValueType::Password, true, offsetof(GameSettings, member), sizeof(GameSettings::member), 0, "", \
   false, 0, ConfigExtra::None}
// There is no member behind these rows: offset and size are 0 and the value lives in gSledTuning.
// Code that handles rows must go by type first, because storing through the offset would overwrite
// the start of GameSettings.
#define CFG_OPTION(key, option) \
  {key, ConfigValueType::TuningOption, true, 0, 0, 0, nullptr, false, option, ConfigExtra::None}
// The set number is pasted into both the key and the member: CFG_HANDLING(2, inertia, Float, 0)
// gives the key "cfm2_inertia" and the member cfm2.inertia. The rows are not marked written, so a
// handling line appears in a saved file only when the file that was read had given it a value.
#define CFG_HANDLING(set, name, type, value) \
  CFG_NUM("cfm" #set "_" #name, cfm##set.name, type, value, false)
// The sixteen rows of one handling set, with the defaults of its floats from inertia on.
#define CFG_HANDLING_ROWS(set, d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11, d12)                                   \
  CFG_HANDLING(set, stabilizationtype, Int, 0), CFG_HANDLING(set, stabilizationstrength, Float, 0.0),               \
      CFG_HANDLING(set, rollprotectionstrength, Int, 0), CFG_HANDLING(set, rollprotectionangle, Int, 0),             \
      CFG_HANDLING(set, inertia, Float, d1), CFG_HANDLING(set, rotationableinertia, Float, d2),                      \
      CFG_HANDLING(set, turnforce, Float, d3), CFG_HANDLING(set, helpturnforce, Float, d4),                          \
      CFG_HANDLING(set, trackturnforce, Float, d5), CFG_HANDLING(set, pitchforce, Float, d6),                        \
      CFG_HANDLING(set, rollforce, Float, d7), CFG_HANDLING(set, extrarollforce, Float, d8),                         \
      CFG_HANDLING(set, harrierforce, Float, d9), CFG_HANDLING(set, sideharrierforce, Float, d10),                   \
      CFG_HANDLING(set, brakeflaps, Float, d11), CFG_HANDLING(set, keysimpact, Float, d12)

// Row order is the order of lines in the file and also the index used for the hand-set marks. A
// row's type must match its member's width (Byte 1, Short 2, Int and Float 4 bytes), because
// values are copied by offset and the compiler cannot check the pairing. Keys must be unique. Rows
// whose written flag is false are still read and given defaults. training_laplimit is spelled out
// in full because it alone carries RaceLapCount, which copies a value that was read into
// gRaceLapCount; host_laplimit has no such effect.
const ConfigKey kConfigKeys[] = {
    // Display and detail.
    CFG_NUM("horiz_game_res", horiz_game_res, Short, 1024, true),
    CFG_NUM("vert_game_res", vert_game_res, Short, 768, true),
    CFG_NUM("depth", depth, Short, 16, true),
    CFG_NUM("renderer", renderer, Short, 6, true),
    CFG_NUM("graphicalQuality", graphicalQuality, Byte, 3, true),
    CFG_NUM("quality_popping", quality_popping, Short, 2, true),
    CFG_NUM("quality_view_distance", quality_view_distance, Short, 2, true),
    CFG_NUM("quality_particles", quality_particles, Short, 2, true),
    CFG_NUM("quality_own_tracks", quality_own_tracks, Short, 1, true),
    CFG_NUM("quality_other_tracks", quality_other_tracks, Short, 1, true),
    CFG_NUM("quality_own_sled", quality_own_sled, Short, 2, true),
    CFG_NUM("quality_other_sled", quality_other_sled, Short, 2, true),
    CFG_NUM("quality_own_rider", quality_own_rider, Short, 2, true),
    CFG_NUM("quality_other_rider", quality_other_rider, Short, 2, true),
    CFG_NUM("quality_snow_fall", quality_snow_fall, Short, 1, true),
    // Sound and music.
    CFG_NUM("fov", fov, Int, 90, true),
    CFG_NUM("game_volume", game_volume, Int, 100, true),
    CFG_NUM("soundQuality", soundQuality, Byte, 1, true),
    CFG_NUM("sound_in_game_terminal_click_on", sound_in_game_terminal_click_on, Byte, 1, true),
    CFG_NUM("voice_on", voice_on, Int, 1, true),
    CFG_NUM("sound_music_on", sound_music_on, Byte, 1, true),
    CFG_NUM("sound_TitleMusicVolume", sound_TitleMusicVolume, Int, 9, true),
    CFG_NUM("sound_GameMusicVolume", sound_GameMusicVolume, Int, 9, true),
    CFG_NUM("sound_GameMusic", sound_GameMusic, Int, 1, true),
    CFG_NUM("sound_random_index", sound_random_index, Short, 1, true),
    // Player, team and network.
    CFG_LOCALIZED("player_name", player_name, "DefaultRiderName"),
    {"team_name", ConfigValueType::Text, false, offsetof(GameSettings, team_name), sizeof(GameSettings::team_name), 0,
     "DefaultRiderName", true, 0, ConfigExtra::None},
    CFG_PASSWORD("player_password", player_password),
    CFG_NUM("player_color", player_color, Short, 0, true),
    CFG_NUM("team_color", team_color, Short, 0, false),
    CFG_PASSWORD("server_password", server_password),
    CFG_NUM("network_enableproxy", network_enableproxy, Byte, 0, true),
    CFG_TEXT("network_proxy", network_proxy, "", true),
    {"network_port", ConfigValueType::Port, true, offsetof(GameSettings, network_port),
     sizeof(GameSettings::network_port), 0, "", false, 0, ConfigExtra::None},
    CFG_NUM("network_speed", network_speed, Short, 0, true),
    CFG_TEXT("network_viewer_name", network_viewer_name, "WatcherRelay_5x1q4", false),
    CFG_NUM("save_replay_online", save_replay_online, Byte, 0, true),
    CFG_TALK(1), CFG_TALK(2), CFG_TALK(3), CFG_TALK(4), CFG_TALK(5),
    CFG_TALK(6), CFG_TALK(7), CFG_TALK(8), CFG_TALK(9), CFG_TALK(10),
    // HUD and cameras.
    CFG_NUM("show_map", show_map, Byte, 1, true),
    CFG_NUM("show_meters", show_meters, Int, 1, true),
    CFG_NUM("show_status", show_status, Byte, 1, true),
    CFG_NUM("show_score", show_score, Byte, 1, true),
    CFG_NUM("show_direction_arrow", show_direction_arrow, Int, 1, true),
    CFG_NUM("nametags", nametags, Byte, 0, true),
    CFG_NUM("default_view", default_view, Short, 1, true),
    CFG_NUM("default_outside_camera", default_outside_camera, Int, 1, true),
    CFG_NUM("event_reporting", event_reporting, Byte, 1, true),
    // Single race.
    CFG_TEXT("training_venue", training_venue, "Bear Junction", true),
    CFG_NUM("training_matchtype", training_matchtype, Short, 0, true),
    CFG_NUM("training_style", training_style, Short, 0, true),
    CFG_NUM("training_timelimit", training_timelimit, Short, 10, true),
    CFG_NUM("training_scorelimit", training_scorelimit, Short, 0, true),
    CFG_NUM("training_maxplayers", training_maxplayers, Short, 1, true),
    CFG_NUM("training_weather", training_weather, Int, 0, true),
    {"training_laplimit", ConfigValueType::Short, true, offsetof(GameSettings, training_laplimit), 0, 1, nullptr,
     false, 0, ConfigExtra::RaceLapCount},
    CFG_NUM("training_difficulty", training_difficulty, Short, 1, true),
    CFG_NUM("ghost_mode", ghost_mode, Short, 0, true),
    CFG_NUM("champ_season", champ_season, Int, 0, true),
    // Hosting.
    CFG_LOCALIZED("host_name", host_name, "HostDefaultHostName"),
    CFG_TEXT("host_venue", host_venue, "Bear Junction", true),
    CFG_NUM("host_matchtype", host_matchtype, Short, 0, true),
    CFG_NUM("host_style", host_style, Short, 0, true),
    CFG_NUM("host_timelimit", host_timelimit, Short, 0, true),
    CFG_NUM("host_scorelimit", host_scorelimit, Short, 1, true),
    CFG_NUM("host_maxplayers", host_maxplayers, Short, 8, true),
    CFG_NUM("host_weather", host_weather, Int, 0, true),
    CFG_NUM("host_laplimit", host_laplimit, Short, 1, true),
    CFG_NUM("host_timeout", host_timeout, Short, 1, true),
    CFG_NUM("host_type", host_type, Short, 0, true),
    CFG_NUM("host_stuntmode", host_stuntmode, Short, 0, true),
    CFG_NUM("useplayerList", useplayerList, Byte, 0, true),
    CFG_NUM("usepassword", usepassword, Byte, 0, true),
    CFG_NUM("usemapcycle", usemapcycle, Byte, 0, true),
    CFG_NUM("usemaxrank", usemaxrank, Byte, 0, true),
    CFG_NUM("useminrank", useminrank, Byte, 0, true),
    CFG_NUM("max_rank", max_rank, Short, 20, true),
    CFG_NUM("min_rank", min_rank, Short, 0, true),
    // Sled choice.
    CFG_NUM("tuning_selection", tuning_selection, Int, 1, true),
    {"tuning_config", ConfigValueType::TuningPresets, true, 0, 0, 0, nullptr, false, 0, ConfigExtra::None},
    CFG_OPTION("sled_type", 0),
    CFG_OPTION("lug_height", 1),
    CFG_OPTION("studs", 2),
    CFG_OPTION("front_couple", 3),
    CFG_OPTION("stabilizer_stiffness", 4),
    CFG_OPTION("clutch", 5),
    CFG_NUM("440SledTexture", SledTexture440, Int, 0, true),
    CFG_NUM("AerloSledTexture", AerloSledTexture, Int, 3, true),
    CFG_NUM("800SledTexture", SledTexture800, Int, 2, true),
    // Input devices.
    CFG_NUM("steering_control_type", steering_control_type, Int, 0, true),
    CFG_NUM("mouse_sensitivity", mouse_sensitivity, Float, 2.0, true),
    CFG_NUM("mouse_stabilization", mouse_stabilization, Float, 0.5, true),
    CFG_NUM("mouse_speed", mouse_speed, Float, 4.0, true),
    CFG_NUM("keyboard_sensitivity", keyboard_sensitivity, Float, 0.4, true),
    CFG_NUM("keyboard_stabilization", keyboard_stabilization, Float, 0.4, true),
    CFG_NUM("joystick_linearity", joystick_linearity, Float, 0.5, true),
    CFG_NUM("joystick_dead_zone", joystick_dead_zone, Float, 0.0, true),
    CFG_NUM("joystick_sensitivity", joystick_sensitivity, Float, 0.2, true),
    CFG_NUM("pilot_controls", pilot_controls, Byte, 1, false),
    CFG_NUM("force_feedback", force_feedback, Byte, 1, true),
    CFG_NUM("force_feedback_strength", force_feedback_strength, Float, 0.5, true),
    // The action slots (written last).
    {nullptr, ConfigValueType::Bindings, true, 0, 0, 0, nullptr, false, 0, ConfigExtra::None},
    // Only read.
    CFG_NUM("flightmodel", flightmodel, Short, 1, false),
    CFG_NUM("ai_flyer_1", ai_flyer[0], Short, 8, false),
    CFG_NUM("ai_flyer_2", ai_flyer[1], Short, 9, false),
    CFG_NUM("ai_flyer_3", ai_flyer[2], Short, 10, false),
    CFG_NUM("ai_flyer_4", ai_flyer[3], Short, 4, false),
    CFG_NUM("ai_flyer_5", ai_flyer[4], Short, 5, false),
    CFG_NUM("ai_flyer_6", ai_flyer[5], Short, 6, false),
    CFG_NUM("ai_flyer_7", ai_flyer[6], Short, 7, false),
    CFG_NUM("cd_volume", cd_volume, Int, 1, false),
    CFG_NUM("switch_res", switch_res, Byte, 1, false),
    CFG_NUM("skip_lines", skip_lines, Byte, 0, false),
    CFG_NUM("antialias", antialias, Byte, 0, false),
    CFG_NUM("brightness", brightness, Short, 90, false),
    CFG_NUM("song_number", song_number, Int, 0, false),
    CFG_NUM("crosshair", crosshair, Byte, 2, false),
    CFG_NUM("edu_visible", edu_visible, Byte, 1, false),
    CFG_NUM("sound_cd_music_on", sound_cd_music_on, Byte, 0, false),
    CFG_NUM("weaponSwitchMode", weaponSwitchMode, Byte, 0, false),
    CFG_NUM("switchWeaponWhenOutOfAmmo", switchWeaponWhenOutOfAmmo, Byte, 1, false),
    CFG_NUM("weaponOfPriority1", weaponOfPriority[0], Byte, 7, false),
    CFG_NUM("weaponOfPriority2", weaponOfPriority[1], Byte, 10, false),
    CFG_NUM("weaponOfPriority3", weaponOfPriority[2], Byte, 9, false),
    CFG_NUM("weaponOfPriority4", weaponOfPriority[3], Byte, 15, false),
    CFG_NUM("weaponOfPriority5", weaponOfPriority[4], Byte, 5, false),
    CFG_NUM("weaponOfPriority6", weaponOfPriority[5], Byte, 8, false),
    CFG_NUM("weaponOfPriority7", weaponOfPriority[6], Byte, 11, false),
    CFG_NUM("weaponOfPriority8", weaponOfPriority[7], Byte, 12, false),
    CFG_NUM("weaponOfPriority9", weaponOfPriority[8], Byte, 4, false),
    CFG_HANDLING_ROWS(1, 0.6, 0.6, 0.7, 0.45, 0.6, 0.7, 0.8, 0.3, 0.4, 0.4, 0.5, 0.6),
    CFG_HANDLING_ROWS(2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
    CFG_HANDLING_ROWS(3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
};

// The table's macros end here (a unity batch compiles the next file right after this one).
#undef CFG_NUM
#undef CFG_TEXT
#undef CFG_LOCALIZED
#undef CFG_TALK
#undef CFG_PASSWORD
#undef CFG_OPTION
#undef CFG_HANDLING
#undef CFG_HANDLING_ROWS

// The initializer above fixes the element count, so a new row needs no change here; the loops and
// the hand-set marks take their size from this constant.
const size_t kConfigKeyCount = sizeof kConfigKeys / sizeof kConfigKeys[0];

// Keys compare exactly, upper and lower case included. The result points into kConfigKeys itself,
// which markHandSetRow relies on when it subtracts the table's start to get an index.
const ConfigKey* findConfigKey(const char* key) {
  // Built once, on the first call, and only searched afterwards. The views refer to the string
  // literals in the rows and the values point at the rows, both of which last as long as the
  // program, so nothing is copied or freed.
  static const std::unordered_map<std::string_view, const ConfigKey*> index = [] {
    std::unordered_map<std::string_view, const ConfigKey*> map;
    for (const ConfigKey& row : kConfigKeys) {
      // The bindings row has a null key, from which a string_view must not be built; its lines are
      // matched by action name instead. emplace keeps the first entry for a key, so a second row
      // with the same key could not be found here, though the loops over the table would still
      // default and write it.
      if (row.key) map.emplace(row.key, &row);
    }
    return map;
  }();
  // The same rule applies to the argument: a null key has to be caught before the string_view is
  // made. Callers then treat it like an unknown key.
  if (!key) return nullptr;
  auto found = index.find(std::string_view(key));
  return found == index.end() ? nullptr : found->second;
}

// The case numbers are those given to the CFG_OPTION rows, so "studs", declared with 2, reads
// getStuds. A change to the numbering has to be made in the rows, here and in setTuningOption
// together; otherwise a value would be saved under one key and loaded into another option.
int32_t getTuningOption(int option) {
  switch (option) {
    case 0: return gSledTuning.getModel();
    case 1: return gSledTuning.getLugHeight();
    case 2: return gSledTuning.getStuds();
    case 3: return gSledTuning.getFrontCouple();
    case 4: return gSledTuning.getStabilizerStiffness();
    // Stands for option 5, the highest number in the table; a number outside 0 to 5 would end up
    // at the clutch as well.
    default: return gSledTuning.getClutch();
  }
}

// The writing counterpart of getTuningOption, called by applyNumber with a value already reduced
// to 32 bits. It does not touch gSledModelNumber; applyNumber updates that after setting option 0,
// so other callers that change the model must do so themselves.
void setTuningOption(int option, int32_t value) {
  switch (option) {
    case 0: gSledTuning.setModel(value); break;
    case 1: gSledTuning.setLugHeight(value); break;
    case 2: gSledTuning.setStuds(value); break;
    case 3: gSledTuning.setFrontCouple(value); break;
    case 4: gSledTuning.setStabilizerStiffness(value); break;
    default: gSledTuning.setClutch(value); break;
  }
}
