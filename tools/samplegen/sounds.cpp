// Sample sounds and music: short generated WAV sounds in "commonsounds" and one short MP3 track in
// "defaultmusic" of "data.mrg". The track is encoded from a generated tone by Debian's `lame`, run
// directly (no shell) on files in a private temporary folder.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio_pcm.h"
#include "platform/paths.h"
#include "tools/process/run_program.h"
#include "tools/samplegen/sample_root.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The sample track: a tone of this many frames at this rate decodes back to exactly this length.
constexpr int kTrackRate = 44100;
constexpr int kTrackFrames = 2 * kTrackRate;

enum class Shape { Sine, Buzz, Noise };

// A tone that falls or rises from `fromHz` to `toHz`, with a short fade at both ends.
platform::PcmSound tone(double seconds, double fromHz, double toHz, Shape shape, int rate = 22050) {
  platform::PcmSound s;
  s.sampleRate = rate;
  s.channels = 1;
  size_t frames = static_cast<size_t>(seconds * rate);
  s.samples.resize(frames);
  double phase = 0;
  uint32_t noise = 12345;
  for (size_t i = 0; i < frames; ++i) {
    double t = static_cast<double>(i) / static_cast<double>(frames);
    double hz = fromHz + (toHz - fromHz) * t;
    phase += 2 * kPi * hz / rate;
    double v = std::sin(phase);
    if (shape == Shape::Buzz) v = 0.6 * v + 0.4 * std::sin(3 * phase) + 0.2 * std::sin(5 * phase);
    if (shape == Shape::Noise) {
      noise = noise * 1103515245u + 12345u;
      v = 0.5 * v + 0.5 * (static_cast<double>((noise >> 8) & 0xFFFF) / 32768.0 - 1.0);
    }
    double edge = std::min(1.0, std::min(static_cast<double>(i), static_cast<double>(frames - i)) / (0.01 * rate));
    s.samples[i] = static_cast<int16_t>(std::lround(9000 * v * edge));
  }
  return s;
}

void addSound(samplegen::SampleRoot& root, int id, const std::string& name, const platform::PcmSound& sound) {
  root.archive("data.mrg").addFile("commonsounds", std::to_string(id) + "." + name + ".wav", platform::writeWav(sound));
}

[[noreturn]] void die(const std::string& text) {
  std::fprintf(stderr, "samplegen: %s\n", text.c_str());
  std::exit(1);
}

std::vector<uint8_t> encodeTrack() {
  // A calm two-note tone, in stereo, as the track.
  platform::PcmSound left = tone(static_cast<double>(kTrackFrames) / kTrackRate, 220, 220, Shape::Sine, kTrackRate);
  platform::PcmSound right = tone(static_cast<double>(kTrackFrames) / kTrackRate, 330, 330, Shape::Sine, kTrackRate);
  platform::PcmSound track;
  track.sampleRate = kTrackRate;
  track.channels = 2;
  for (int i = 0; i < kTrackFrames; ++i) {
    track.samples.push_back(left.samples[static_cast<size_t>(i)]);
    track.samples.push_back(right.samples[static_cast<size_t>(i)]);
  }
  std::string folder = (std::filesystem::temp_directory_path() / "samplegen-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) die("cannot make a temporary folder");
  std::string wav = folder + "/track.wav";
  std::string mp3 = folder + "/track.mp3";
  std::vector<uint8_t> wavBytes = platform::writeWav(track);
  std::vector<uint8_t> mp3Bytes;
  bool ok = platform::writeWholeFile(wav, wavBytes.data(), wavBytes.size()) &&
            tools::runProgram({"lame", "--quiet", "-b", "128", "--resample", "44.1", wav, mp3}) && platform::readWholeFile(mp3, mp3Bytes);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  if (!ok || mp3Bytes.empty()) die("the sample track could not be encoded (is lame installed?)");
  return mp3Bytes;
}

}  // namespace

SAMPLE_CONTENT(sounds, 30) {
  addSound(root, 5, "menu_move", tone(0.06, 880, 990, Shape::Sine));
  addSound(root, 6, "menu_select", tone(0.12, 660, 1320, Shape::Sine));
  for (int racer = 0; racer < 8; ++racer) {  // looping engine sounds of racer slots 0 to 7
    addSound(root, 20 + racer, "engine" + std::to_string(racer), tone(0.5, 70 + 4 * racer, 70 + 4 * racer, Shape::Buzz));
  }
  // The sled's impacts: hits on the ground, another sled and an object, four scrapes, and the two
  // crashes through soft objects.
  addSound(root, 28, "hit_ground", tone(0.2, 120, 50, Shape::Noise));
  addSound(root, 29, "hit_sled", tone(0.18, 260, 90, Shape::Noise));
  addSound(root, 30, "hit_object", tone(0.15, 200, 70, Shape::Buzz));
  addSound(root, 32, "impact", tone(0.15, 180, 60, Shape::Noise));
  for (int i = 1; i < 4; ++i) {
    addSound(root, 32 + i, "scrape" + std::to_string(i), tone(0.25, 900 + 150 * i, 700 + 100 * i, Shape::Noise));
  }
  // The followed sled: snow under the track (hard, soft, deep), the ski and track impacts, the engine
  // (cruise, the older cruise and the acceleration recordings of about four seconds, idle, a rev, the
  // high revs, the stop), the belt, impacts in deep snow and on the track, the brake and the bumps.
  addSound(root, 1, "snow_hard", tone(1.0, 500, 500, Shape::Noise));
  addSound(root, 2, "impact_left", tone(0.2, 150, 60, Shape::Noise));
  addSound(root, 3, "impact_right", tone(0.2, 160, 60, Shape::Noise));
  addSound(root, 4, "impact_track", tone(0.25, 110, 50, Shape::Noise));
  addSound(root, 37, "snow_soft", tone(1.0, 300, 300, Shape::Noise));
  addSound(root, 38, "snow_deep", tone(1.0, 200, 200, Shape::Noise));
  addSound(root, 63, "engine_cruise", tone(1.0, 95, 95, Shape::Buzz));
  addSound(root, 64, "engine_cruise_old", tone(4.0, 90, 100, Shape::Buzz));
  addSound(root, 65, "engine_accelerate", tone(4.0, 70, 140, Shape::Buzz));
  addSound(root, 66, "engine_idle", tone(1.0, 60, 60, Shape::Buzz));
  addSound(root, 67, "engine_rev", tone(0.6, 80, 160, Shape::Buzz));
  addSound(root, 68, "engine_high_revs", tone(1.0, 140, 140, Shape::Buzz));
  addSound(root, 69, "belt", tone(1.0, 220, 220, Shape::Noise));
  addSound(root, 70, "track_impact", tone(0.3, 130, 60, Shape::Noise));
  addSound(root, 71, "deep_impact", tone(0.3, 90, 40, Shape::Noise));
  addSound(root, 72, "brake", tone(0.8, 700, 600, Shape::Noise));
  for (int i = 0; i < 5; ++i) addSound(root, 73 + i, "bump" + std::to_string(i + 1), tone(0.12, 180 + 20 * i, 80, Shape::Noise));
  for (int i = 0; i < 4; ++i) addSound(root, 78 + i, "hard_bump" + std::to_string(i + 1), tone(0.2, 120 + 15 * i, 50, Shape::Noise));
  addSound(root, 84, "engine_stop", tone(0.8, 90, 30, Shape::Buzz));
  addSound(root, 60, "soft_crash", tone(0.3, 300, 120, Shape::Noise));
  addSound(root, 61, "soft_crash_loud", tone(0.3, 340, 100, Shape::Noise));
  addSound(root, 43, "countdown", tone(0.4, 440, 440, Shape::Sine));
  addSound(root, 54, "ready", tone(0.2, 523, 523, Shape::Sine));
  addSound(root, 55, "set", tone(0.2, 587, 587, Shape::Sine));
  addSound(root, 56, "go", tone(0.35, 784, 784, Shape::Sine));
  addSound(root, 86, "back_on_sled", tone(0.3, 330, 660, Shape::Sine));  // the rider climbs back on
  addSound(root, 89, "menu_click", tone(0.04, 1200, 1000, Shape::Sine));
  addSound(root, 98, "message", tone(0.1, 1500, 1500, Shape::Sine));
  root.archive("data.mrg").addFile("defaultmusic", "0.Sample Theme.mp3", encodeTrack());
}
