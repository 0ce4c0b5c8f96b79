// A second music path beside the music player, which nothing in the game calls: one looping stream of a
// venue's own track (".\Levels\<level>.mp3") or of the intro track (".\MUSIC\Intro.mp3") with gain fades,
// and a routine that plays sound slot 0 looping at the origin.
//
// Only a level the level table lists may name the track: any other name is refused, so no text from
// outside chooses a file. Fades run on the clock service and advance in updateLevelMusic3d.
#pragma once

// Fade targets and times of the three steps.
constexpr float kLevelMusicStartGain = 0.35f;   // faded in over 3 s from silence
constexpr float kLevelMusicStartFade = 3.0f;
constexpr float kLevelMusicDampedGain = 0.21f;  // dampened within 0.1 s
constexpr float kLevelMusicDampFade = 0.1f;
constexpr float kLevelMusicRaisedGain = 0.7f;   // raised over 1 s
constexpr float kLevelMusicRaiseFade = 1.0f;

// Opens and starts the level's track (null or empty: the intro track), looping, fading in to 0.35. False
// (nothing playing) for a level the level table does not list, on a dedicated host without the race view,
// with music or sound off, or when the file cannot be opened; a track already playing is closed first.
bool startLevelMusic3d(const char* levelName);
// Fades to 0.21 within 0.1 s, and to 0.7 over 1 s.
void dampenLevelMusic3d();
void raiseLevelMusic3d();
// Advances the fade on the clock.
void updateLevelMusic3d();
void stopLevelMusic3d();
bool levelMusic3dPlaying();
float levelMusic3dGain();
// The game path of the open track ("" when none).
const char* levelMusic3dPath();

// Plays sound slot 0 looping at the world origin at full gain.
void playSlotZeroLoopAtOrigin();
