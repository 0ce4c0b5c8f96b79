/*
 * Keeps one looping music stream and a linear gain fade in a single record. Starting, dampening
 * and raising only note the fade's two ends and its start time; the volume moves when
 * updateLevelMusic3d runs, so that has to be called repeatedly while a track is open. A stream id
 * of 0 means no track, and fades and updates then do nothing.
 */
#include "game/audio/level_music.h"

#include <string>

#include "game/audio/sound.h"
#include "game/audio/sound_hooks.h"
#include "game/settings/game_settings.h"
#include "platform/audio_stream.h"
#include "platform/clock.h"

namespace {

struct LevelMusic {
  platform::AudioStreamId stream = 0;
  std::string path;
  float gain = 0.0f;
  float fadeFrom = 0.0f;
  float fadeTo = 0.0f;
  double fadeStart = 0.0;
  float fadeSeconds = 0.0f;
};

LevelMusic& music() {
  static LevelMusic m;
  return m;
}

void fadeTo(float target, float seconds) {
  LevelMusic& m = music();
  if (m.stream == 0) return;
  // The fade starts from the gain the last update reached, so reversing one midway makes no jump:
  // raising at 0.28 runs from 0.28 to 0.7.
  m.fadeFrom = m.gain;
  m.fadeTo = target;
  m.fadeStart = platform::clockSeconds();
  m.fadeSeconds = seconds;
}

}  // namespace

bool startLevelMusic3d(const char* levelName) {
  // Closing comes before the checks, so a refused start also ends in silence.
  stopLevelMusic3d();
  if (soundNoRaceView() || gGameSettings.soundQuality == 0 || !gGameSettings.sound_music_on) return false;
  std::string path;
  if (levelName == nullptr || levelName[0] == '\0') {
    path = ".\\MUSIC\\Intro.mp3";
  } else {
    if (!soundLevelListed(levelName)) return false;
    path = std::string(".\\Levels\\") + levelName + ".mp3";
  }
  platform::AudioStreamOptions options;
  options.loop = true;
  const platform::AudioStreamId stream = platform::openAudioStream(path, options);
  if (stream == 0) return false;
  LevelMusic& m = music();
  m.stream = stream;
  m.path = path;
  // Stream and gain must be set before fadeTo, which reads both; the stream is silenced before it
  // plays so that nothing sounds ahead of the fade.
  m.gain = 0.0f;
  platform::setAudioStreamVolume(stream, 0.0f);
  platform::playAudioStream(stream);
  fadeTo(kLevelMusicStartGain, kLevelMusicStartFade);
  return true;
}

void dampenLevelMusic3d() { fadeTo(kLevelMusicDampedGain, kLevelMusicDampFade); }
void raiseLevelMusic3d() { fadeTo(kLevelMusicRaisedGain, kLevelMusicRaiseFade); }

void updateLevelMusic3d() {
  LevelMusic& m = music();
  if (m.stream == 0) return;
  const double elapsed = platform::clockSeconds() - m.fadeStart;
  // Testing for a zero length first keeps the division below defined. Halfway through the 3 s
  // start fade, at 1.5 s, the gain is 0.175.
  if (m.fadeSeconds <= 0.0f || elapsed >= m.fadeSeconds) {
    m.gain = m.fadeTo;
  } else {
    m.gain = m.fadeFrom + (m.fadeTo - m.fadeFrom) * static_cast<float>(elapsed / m.fadeSeconds);
  }
  platform::setAudioStreamVolume(m.stream, m.gain);
}

void stopLevelMusic3d() {
  LevelMusic& m = music();
  if (m.stream != 0) platform::closeAudioStream(m.stream);
  m = LevelMusic{};
}

bool levelMusic3dPlaying() { return music().stream != 0 && platform::audioStreamActive(music().stream); }
float levelMusic3dGain() { return music().gain; }
// The pointer is good only until the next start or stop, which replaces the string.
const char* levelMusic3dPath() { return music().path.c_str(); }

void playSlotZeroLoopAtOrigin() {
  setSoundPosition(0, 0.0f, 0.0f, 0.0f);
  playSound3d(0, true, 1.0f);
}
