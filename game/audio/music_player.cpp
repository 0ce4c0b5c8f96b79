// The music player: the track list, playing with fades, continuation.
#include "game/audio/music_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <strings.h>

#include "engine/base/strings.h"
#include "game/settings/game_settings.h"
#include "game/audio/sound_hooks.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/random.h"

MusicPlayer gMusicPlayer;

namespace {

constexpr const char* kEmpty = "<empty>";
constexpr double kFadeStep = 0.005;  // seconds between volume steps of a fade
constexpr const char* kCopyFolder = ".\\tmp";

// The stream volume for a volume setting: 0 gives 0.035, 9 gives 0.35, and -1 would be silence.
float factorOf(int volumeSetting) { return static_cast<float>(volumeSetting + 1) * 0.35f / 10.0f; }

// Copies text into out, cut to size - 1 characters.
void copyCut(char* out, size_t size, const char* text) {
  if (size == 0) return;
  size_t length = std::strlen(text);
  if (length >= size) length = size - 1;
  std::memcpy(out, text, length);
  out[length] = '\0';
}

bool endsWithMp3(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return tail == ".mp3";
}

}  // namespace

// Every slot gets a readable text, because trackTitle and trackPath accept any index inside the
// table, used or not.
MusicPlayer::MusicPlayer() {
  for (Track& t : tracks_) {
    copyCut(t.path, sizeof t.path, kEmpty);
    copyCut(t.title, sizeof t.title, kEmpty);
  }
}

// For the global player this runs at process exit; after shutdown it finds no stream or copies
// left.
MusicPlayer::~MusicPlayer() { release(); }

bool MusicPlayer::silent() const { return soundNoRaceView() || gGameSettings.soundQuality == 0; }

// ---- The track list -----------------------------------------------------------------------------------

bool MusicPlayer::startGroup() {
  // A group is only a start index and has no end of its own: pickRandom draws from there to the
  // end of the whole list. With starts 0 and 12 and 20 tracks, group 1 covers 12 to 19 and group 0
  // covers 0 to 19.
  if (groupCount_ >= kMaxGroups) return false;
  groupStarts_[groupCount_++] = trackCount_;
  return true;
}

// Does not check for a full table; both callers test trackCount_ against kMaxTracks first.
void MusicPlayer::append(const std::string& path, const char* fileName) {
  Track& t = tracks_[trackCount_++];
  copyCut(t.path, sizeof t.path, path.c_str());
  char name[128];
  copyCut(name, sizeof name, fileName);
  qv_StripPrefix(name);
  qv_StripExtension(name);
  copyCut(t.title, sizeof t.title, name);
}

void MusicPlayer::addMusicPackFrom(const char* folderName, const MusicPackView& pack) {
  // The group is opened before the pack is looked for, so a missing pack still takes a group
  // number and the later groups keep theirs.
  if (folderName == nullptr || !startGroup()) return;
  if (strcasecmp(folderName, "musicpack") == 0 && !platform::fileExists("musicpack.mrg")) return;
  platform::createFolder(kCopyFolder);
  for (int position = 0; position < pack.fileCount && trackCount_ < kMaxTracks; ++position) {
    std::string name;
    std::vector<uint8_t> bytes;
    if (!pack.file || !pack.file(position, name, bytes)) continue;
    // Numbered by the track count and not by position, so names stay distinct across packs, and a
    // file that failed leaves its number to the next one.
    std::string path = std::string(kCopyFolder) + "\\tmp" + std::to_string(trackCount_) + ".mp3";
    if (!platform::writeWholeFile(path, bytes.data(), bytes.size())) {
      // Clears away whatever a failed write left behind; the copy is not in copies_ yet, so
      // release would not delete it.
      platform::removeFile(path);
      continue;
    }
    // release deletes through std::filesystem and needs the resolved path, while the track list
    // keeps the game path for opening the stream.
    copies_.push_back(platform::resolvePath(path));
    append(path, name.c_str());
  }
}

void MusicPlayer::addFolder(const char* directoryName) {
  if (directoryName == nullptr || !startGroup()) return;
  std::string folder = std::string(".\\") + directoryName;
  std::vector<platform::FolderEntry> entries;
  if (!platform::listFolder(folder, entries)) return;
  for (const platform::FolderEntry& entry : entries) {
    if (trackCount_ >= kMaxTracks) break;
    if (!endsWithMp3(entry.name)) continue;
    std::string path = folder + "\\" + entry.name;
    if (path.size() >= static_cast<size_t>(kPathSize)) continue;  // left out, never cut
    append(path, entry.name.c_str());
  }
}

const char* MusicPlayer::trackTitle(int track) const {
  return track >= 0 && track < kMaxTracks ? tracks_[track].title : kEmpty;
}

const char* MusicPlayer::trackPath(int track) const {
  return track >= 0 && track < kMaxTracks ? tracks_[track].path : kEmpty;
}

int MusicPlayer::groupStart(int group) const {
  return group >= 0 && group < groupCount_ ? groupStarts_[group] : -1;
}

// ---- Playing ------------------------------------------------------------------------------------------

int MusicPlayer::streamVolume() const { return static_cast<int>(std::lround(volume_ * 100.0f)); }

// stream_ stays set after a track has run out, so a nonzero id alone does not mean that music
// sounds; poll relies on the difference.
bool MusicPlayer::streamActive() const { return stream_ != 0 && platform::audioStreamActive(stream_); }

void MusicPlayer::freeStream() {
  if (stream_ == 0) return;
  platform::stopAudioStream(stream_);
  platform::closeAudioStream(stream_);
  stream_ = 0;
}

// Moves the stream's volume between silence and the player's volume over the fade time, blocking.
// Fading out ends by stopping and freeing the stream.
void MusicPlayer::fade(bool in, float fadeTime) {
  // The calling thread is held for the whole fade time.
  if (stream_ == 0) return;
  const double start = platform::clockSeconds();
  for (;;) {
    double elapsed = platform::clockSeconds() - start;
    // With a fade time of 0 this leaves at once, before the division. A fade out of 1 s from
    // volume 0.35 stands at 0.2625 after 0.25 s.
    if (!(elapsed < fadeTime)) break;
    double part = elapsed / fadeTime;
    platform::setAudioStreamVolume(stream_, static_cast<float>(volume_ * (in ? part : 1.0 - part)));
    platform::sleepSeconds(kFadeStep);
  }
  if (in) {
    // The last step of the loop falls short of the full volume, so it is set exactly here.
    platform::setAudioStreamVolume(stream_, volume_);
  } else {
    freeStream();
  }
}

// The old stream is freed and the mode cleared even when the track is out of range, which leaves
// silence and currentTrack_ unchanged. Callers that want continuation must set mode_ afterwards.
void MusicPlayer::open(int track, bool loop, float factor) {
  freeStream();
  mode_ = kModeNone;
  volume_ = factor;
  if (track < 0 || track >= kMaxTracks) return;  // outside the list: nothing to open
  currentTrack_ = track;
  loop_ = loop;
  stream_ = platform::openAudioStream(tracks_[track].path, {loop, true});
}

void MusicPlayer::start(int track, bool fadeOutFirst, bool fadeIn, bool loop, float factor, float fadeTime) {
  // When silent, nothing is touched: a stream that is already open stays as it is.
  if (silent()) return;
  // The fade out must come before open, which overwrites volume_ with the new track's factor and
  // frees the old stream.
  if (fadeOutFirst) fade(false, fadeTime);
  open(track, loop, factor);
  if (stream_ == 0) return;
  platform::setAudioStreamVolume(stream_, fadeIn ? 0.0f : volume_);
  platform::playAudioStream(stream_);
  if (fadeIn) fade(true, fadeTime);
}

void MusicPlayer::play(int track, bool fadeOutFirst, bool fadeIn, bool loop, int volumeSetting, float fadeTime) {
  start(track, fadeOutFirst, fadeIn, loop, factorOf(volumeSetting), fadeTime);
}

bool MusicPlayer::playNamed(const char* title, bool fadeOutFirst, bool fadeIn, bool loop, int volumeSetting,
                            float fadeTime) {
  if (title == nullptr) return false;
  // Searches from the end, so of several tracks with the same title the one added last is played.
  // True means the title was found, not that a stream was opened.
  for (int track = trackCount_ - 1; track >= 0; --track) {
    if (std::strcmp(tracks_[track].title, title) == 0) {
      play(track, fadeOutFirst, fadeIn, loop, volumeSetting, fadeTime);
      return true;
    }
  }
  return false;
}

void MusicPlayer::playTrack(int track, bool fadeOutFirst, bool fadeIn, bool loop, int volumeSetting,
                            float fadeTime) {
  play(track, fadeOutFirst, fadeIn, loop, volumeSetting, fadeTime);
  // Needed although open clears the mode too: start returns before open when the player is silent,
  // and an earlier continuation mode would remain.
  mode_ = kModeNone;
}

void MusicPlayer::pickRandom(int group, bool fadeOutFirst, bool fadeIn, float factor, float fadeTime) {
  currentGroup_ = group;
  if (group < 0 || group >= groupCount_) return;
  const int first = groupStarts_[group];
  const int count = trackCount_;
  if (first >= count) return;  // no track from the group's start on
  int r = random_ ? random_() : platform::gameRandom();
  // Maps 0 to 32767 onto first to count - 1, rounded: with first 12 and count 20, a draw of 0
  // gives 12, 16384 gives 16 and 32767 gives 19.
  int pick = static_cast<int>(std::floor(first + static_cast<double>(r) * (count - first - 1) / 32767.0 + 0.5));
  // Avoids playing the current track again by taking the next one, wrapping to the group's start;
  // a group with a single track still repeats it.
  if (pick == currentTrack_) {
    ++pick;
    if (pick >= count) pick = first;
  }
  // Not looped, so that the stream runs out and poll can pick the next track. The mode is set
  // after start because open clears it.
  start(pick, fadeOutFirst, fadeIn, false, factor, fadeTime);
  mode_ = kModeRandom;
}

void MusicPlayer::playRandom(bool fadeOutFirst, bool fadeIn, int volumeSetting, float fadeTime, int group) {
  pickRandom(group, fadeOutFirst, fadeIn, factorOf(volumeSetting), fadeTime);
}

void MusicPlayer::playAllFromFirst(int volumeSetting) {
  play(0, false, false, false, volumeSetting, 0);
  mode_ = kModeNext;
}

void MusicPlayer::fadeOutAndStop(float fadeTime) { fade(false, fadeTime); }

void MusicPlayer::setVolume(int volumeSetting) {
  // Without a stream this only stores the value, and the next open replaces it. During
  // continuation poll passes volume_ on, so a change carries over to the following tracks.
  volume_ = factorOf(volumeSetting);
  if (stream_ != 0) platform::setAudioStreamVolume(stream_, volume_);
}

void MusicPlayer::poll() {
  // Continues only after a track has run out by itself; after fadeOutAndStop stream_ is 0 and
  // nothing restarts.
  if (stream_ == 0 || platform::audioStreamActive(stream_)) return;
  if (mode_ == kModeNext) {
    int next = currentTrack_ + 1;
    if (next >= trackCount_) next = 0;
    // Calls start and not play, because volume_ is already a factor and play would convert it
    // again as a setting.
    start(next, false, false, false, volume_, 0);
    mode_ = kModeNext;
  } else if (mode_ == kModeRandom) {
    pickRandom(currentGroup_, false, false, volume_, 0);
  }
}

void MusicPlayer::shutdown() {
  release();
  // The folder goes too, only when nothing else is left in it: the start-up makes it whether or not a
  // copy was written (a dedicated host writes none).
  std::error_code ignored;
  std::filesystem::remove(platform::resolvePath(kCopyFolder), ignored);
}

void MusicPlayer::release() {
  // The stream is closed first, since it may be playing one of the copies deleted below.
  freeStream();
  std::error_code ignored;
  std::filesystem::path folder;
  for (const std::string& copy : copies_) {
    // The error-code form does not throw when a copy is already gone, which matters because the
    // destructor comes through here.
    std::filesystem::remove(copy, ignored);
    folder = std::filesystem::path(copy).parent_path();
  }
  if (!folder.empty()) std::filesystem::remove(folder, ignored);  // only when nothing else is left in it
  copies_.clear();
  for (Track& t : tracks_) {
    copyCut(t.path, sizeof t.path, kEmpty);
    copyCut(t.title, sizeof t.title, kEmpty);
  }
  // The list is empty from here on, so groups and tracks have to be added again before playing;
  // random_ is left as it was.
  groupCount_ = 0;
  currentGroup_ = 0;
  currentTrack_ = 0;
  trackCount_ = 0;
  volume_ = 0.7f;
  mode_ = kModeNone;
  loop_ = false;
}
