// The player's settings: one global record, gGameSettings, that every subsystem reads directly.
// Members are named after their configuration keys (config_keys.cpp has the table of keys with
// their defaults); a part that changes one calls writeConfigFile afterwards.
//
// Widths: byte = uint8_t, short = int16_t, int = int32_t, float; texts are byte buffers that hold
// one character less than their size and a terminator.
//
// Kept elsewhere but stored in the same file: the sled tuning (gSledTuning, game/sim), the tuning
// presets (game/frontend), the sled model number (game/sim) and the lap count (game/race).
#pragma once

#include <cstdint>

#include "game/settings/key_bindings.h"

// One handling set of the keys cfm1_..cfm3_ (read only; handed to the handling profiles).
struct ConfigHandlingSet {
  int32_t stabilizationtype = 0;
  float stabilizationstrength = 0;
  int32_t rollprotectionstrength = 0;
  int32_t rollprotectionangle = 0;
  float inertia = 0;
  float rotationableinertia = 0;
  float turnforce = 0;
  float helpturnforce = 0;
  float trackturnforce = 0;
  float pitchforce = 0;
  float rollforce = 0;
  float extrarollforce = 0;
  float harrierforce = 0;
  float sideharrierforce = 0;
  float brakeflaps = 0;
  float keysimpact = 0;
};

constexpr int kPasswordSize = 256;
constexpr int kTalkMessageCount = 10;
constexpr int kTalkMessageSize = 32;
constexpr int kWeaponPriorityCount = 9;
constexpr int kAiFlyerCount = 7;

struct GameSettings {
  // Display and detail.
  int16_t horiz_game_res;
  int16_t vert_game_res;
  int16_t depth;
  int16_t renderer;
  uint8_t graphicalQuality;
  int16_t quality_popping;
  int16_t quality_view_distance;
  int16_t quality_particles;
  int16_t quality_own_tracks;
  int16_t quality_other_tracks;
  int16_t quality_own_sled;
  int16_t quality_other_sled;
  int16_t quality_own_rider;
  int16_t quality_other_rider;
  int16_t quality_snow_fall;
  int32_t fov;
  // Sound and music.
  int32_t game_volume;
  uint8_t soundQuality;
  uint8_t sound_in_game_terminal_click_on;
  int32_t voice_on;
  uint8_t sound_music_on;
  int32_t sound_TitleMusicVolume;
  int32_t sound_GameMusicVolume;
  int32_t sound_GameMusic;
  int16_t sound_random_index;
  // Player, team, network.
  char player_name[256];
  char player_password[kPasswordSize];
  char team_name[256];
  char server_password[kPasswordSize];
  int16_t player_color;
  int16_t team_color;
  uint8_t network_enableproxy;
  char network_proxy[32];
  char network_port[32];
  int16_t network_speed;
  // The player name that a host admits as a viewer (slots 9 and 10) beyond the player limit; empty: none.
  char network_viewer_name[32];
  uint8_t save_replay_online;
  char talkMessage[kTalkMessageCount][kTalkMessageSize];
  // HUD and cameras.
  uint8_t show_map;
  int32_t show_meters;
  uint8_t show_status;
  uint8_t show_score;
  int32_t show_direction_arrow;
  uint8_t nametags;
  int16_t default_view;
  int32_t default_outside_camera;
  uint8_t event_reporting;
  // Single race.
  char training_venue[64];
  int16_t training_matchtype;
  int16_t training_style;
  int16_t training_timelimit;
  int16_t training_scorelimit;
  int16_t training_maxplayers;
  int32_t training_weather;
  int16_t training_laplimit;
  int16_t training_difficulty;
  int16_t ghost_mode;
  int32_t champ_season;
  // Hosting.
  char host_name[64];
  char host_venue[64];
  int16_t host_matchtype;
  int16_t host_style;
  int16_t host_timelimit;
  int16_t host_scorelimit;
  int16_t host_maxplayers;
  int32_t host_weather;
  int16_t host_laplimit;
  int16_t host_timeout;
  int16_t host_type;
  int16_t host_stuntmode;
  uint8_t useplayerList;
  uint8_t usepassword;
  uint8_t usemapcycle;
  uint8_t usemaxrank;
  uint8_t useminrank;
  int16_t max_rank;
  int16_t min_rank;
  // Sled choice (the tuning itself is gSledTuning).
  int32_t tuning_selection;
  int32_t SledTexture440;    // key "440SledTexture"
  int32_t AerloSledTexture;  // key "AerloSledTexture"
  int32_t SledTexture800;    // key "800SledTexture"
  // Input devices.
  int32_t steering_control_type;
  float mouse_sensitivity;
  float mouse_stabilization;
  float mouse_speed;
  float keyboard_sensitivity;
  float keyboard_stabilization;
  float joystick_linearity;
  float joystick_dead_zone;
  float joystick_sensitivity;
  uint8_t pilot_controls;
  uint8_t force_feedback;
  float force_feedback_strength;
  // Race rules and computer riders.
  int16_t flightmodel;
  int16_t ai_flyer[kAiFlyerCount];  // keys ai_flyer_1..ai_flyer_7
  // Stored only.
  int32_t cd_volume;
  uint8_t switch_res;
  uint8_t skip_lines;
  uint8_t antialias;
  int16_t brightness;
  int32_t song_number;
  uint8_t crosshair;
  uint8_t edu_visible;
  uint8_t sound_cd_music_on;
  uint8_t weaponSwitchMode;
  uint8_t switchWeaponWhenOutOfAmmo;
  uint8_t weaponOfPriority[kWeaponPriorityCount];  // keys weaponOfPriority1..9
  // Handling sets (keys cfm1_<name>, cfm2_<name>, cfm3_<name>).
  ConfigHandlingSet cfm1;
  ConfigHandlingSet cfm2;
  ConfigHandlingSet cfm3;
  // The 50 action slots and their names.
  KeyBindings keyBindings;
};

extern GameSettings gGameSettings;

// Puts every handling set into its range (stabilizationtype 0..2, rollprotectionstrength 0..3,
// rollprotectionangle 0..1, every float 0.0..1.0) and, when any weapon priority is 6, 13 or 14, resets
// the nine priorities to 7, 10, 9, 15, 5, 8, 11, 12, 4. Nothing in the game calls it.
void clampHandlingSettings(GameSettings& settings);

// The configuration file in use: "config.cfg" until start-up names another (a dedicated host's
// "dedicated.cfg" or the file its command line gives).
extern const char* gConfigFileName;
