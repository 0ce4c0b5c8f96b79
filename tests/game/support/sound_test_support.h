// Shared by the sound, music and commentator tests: generated sounds, the loopback device, levels.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "game/settings/game_settings.h"
#include "game/audio/sound.h"
#include "game/audio/sound_hooks.h"
#include "game/audio/sound_race.h"
#include "platform/audio.h"
#include "platform/audio_pcm.h"
#include "platform/clock.h"
#include "tests/support/mp3_encoder.h"

namespace sound_test {

constexpr int kRate = 44100;

inline std::vector<uint8_t> toneWav(double seconds, double hz = 441) {
  platform::PcmSound s;
  s.sampleRate = kRate;
  s.channels = 1;
  s.samples.resize(static_cast<size_t>(seconds * kRate));
  for (size_t i = 0; i < s.samples.size(); ++i) {
    s.samples[i] = static_cast<int16_t>(12000 * std::sin(2 * M_PI * hz * static_cast<double>(i) / kRate));
  }
  return platform::writeWav(s);
}

using testing_support::encodeMp3;

// A "commonsounds" folder as the loader sees it: numbered files in position order.
struct Folder {
  std::vector<std::pair<int32_t, std::vector<uint8_t>>> files;
  SoundFolderView view() {
    SoundFolderView v;
    v.fileCount = static_cast<int>(files.size());
    v.fileId = [this](int position) { return files[static_cast<size_t>(position)].first; };
    v.load = [this](int32_t id, std::vector<uint8_t>& out) {
      for (auto& [number, bytes] : files) {
        if (number == id) {
          out = bytes;
          return true;
        }
      }
      return false;
    };
    return v;
  }
};

struct Levels {
  double left = 0;
  double right = 0;
};

// Renders and measures each channel's RMS level, after letting the mixer settle on new settings.
inline Levels render(int frames = 4400) {
  std::vector<float> out(static_cast<size_t>(frames + 4096) * 2);
  platform::renderAudio(out.data(), 4096);
  platform::renderAudio(out.data(), frames);
  Levels l;
  for (int i = 0; i < frames; ++i) {
    l.left += out[2 * i] * out[2 * i];
    l.right += out[2 * i + 1] * out[2 * i + 1];
  }
  l.left = std::sqrt(l.left / frames);
  l.right = std::sqrt(l.right / frames);
  return l;
}

// Settings and hooks as a fresh game has them, the loopback device open and the effects set up.
class SoundFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    gSoundHooks = SoundHooks{};
    gGameSettings.soundQuality = 2;
    gGameSettings.game_volume = 100;
    gGameSettings.voice_on = 1;
    gGameSettings.horiz_game_res = 1024;
    gGameSettings.vert_game_res = 768;
    std::string why;
    ASSERT_EQ(platform::openAudioLoopback(kRate, 0, &why), platform::AudioStatus::Ok) << why;
    ASSERT_TRUE(initA3dSound(&why)) << why;
    platform::setManualClock(true);
    platform::resetClock();  // from 0, whatever time earlier cases left: fades are timed in float
  }
  void TearDown() override {
    releaseAllSounds();
    clearSoundQueue();
    clearSoundFades();
    resetCountdownSounds();
    resetListenerState();
    shutdownA3dSound();
    platform::setManualClock(false);
    gSoundHooks = SoundHooks{};
  }
  // Loads slots of generated tones (each its own pitch), `seconds` long.
  void loadSlots(std::initializer_list<int> ids, double seconds = 1.0) {
    Folder folder;
    for (int id : ids) folder.files.push_back({id, toneWav(seconds, 300 + 10 * id)});
    std::string why;
    ASSERT_TRUE(loadSoundFolder(folder.view(), &why)) << why;
  }
};

}  // namespace sound_test
