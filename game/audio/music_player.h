// The music player: up to 256 MP3 tracks in up to 16 groups, gathered at start-up from music packs
// (folders of the external files, copied to ".\tmp\tmp<n>.mp3") and from a folder of the disk
// (".\Music"); one track plays at a time, with optional fades, and when it ends the player can go on
// with the next or a random track. `selectMusic` chooses what to play for each game situation from
// the music settings.
//
// Nothing plays on a dedicated host without the race view or while `soundQuality` is 0. A track that
// cannot be opened leaves no stream: nothing plays and there is nothing to go on from.
// Fades block the caller for their whole time (the music keeps streaming meanwhile).
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/audio_stream.h"

// One music pack folder as the player sees it: its files in position order.
struct MusicPackView {
  int fileCount = 0;
  // The name and bytes of the file at a position; false when it cannot be loaded.
  std::function<bool(int position, std::string& name, std::vector<uint8_t>& bytes)> file;
};

class MusicPlayer {
 public:
  static constexpr int kMaxTracks = 256;
  static constexpr int kMaxGroups = 16;
  static constexpr int kPathSize = 256;   // a path of at most 255 characters
  static constexpr int kTitleSize = 64;   // a title of at most 63 characters

  // Continuation when a track ends.
  enum Mode { kModeNone = 0, kModeNext = 1, kModeRandom = 2 };

  MusicPlayer();
  ~MusicPlayer();
  MusicPlayer(const MusicPlayer&) = delete;
  MusicPlayer& operator=(const MusicPlayer&) = delete;

  // ---- The track list (start-up; each call opens a group while fewer than 16 exist) -----------------

  // A folder of the external files: "defaultmusic" in "data.mrg", "musicpack" only when the file
  // "musicpack.mrg" exists. Each file is copied to ".\tmp\tmp<count>.mp3" and listed with its name
  // (number prefix and extension removed) as title. A file that cannot be loaded or copied is left out.
  void addMusicPack(const char* folderName);
  void addMusicPackFrom(const char* folderName, const MusicPackView& pack);
  // A folder of the disk (".\<name>"): its plain files ending in ".mp3" (any case), in name order. A
  // file whose path would not fit a track entry is left out.
  void addFolder(const char* directoryName);

  // ---- Playing ----------------------------------------------------------------------------------------

  // Plays a track: optionally fades the current one out first; stops it; plays the new one (looping or
  // once) at the volume of a setting 0..9, fading in or at once. The continuation mode becomes none.
  // A track outside the list plays nothing.
  void play(int track, bool fadeOutFirst, bool fadeIn, bool loop, int volumeSetting, float fadeTime);
  // The last track of that title (letter case counts); false when there is none.
  bool playNamed(const char* title, bool fadeOutFirst, bool fadeIn, bool loop, int volumeSetting, float fadeTime);
  void playTrack(int track, bool fadeOutFirst, bool fadeIn, bool loop, int volumeSetting, float fadeTime);
  // A random track from the group's first track to the end of the whole list (not the current one),
  // once, then random tracks of the group one after another. A group outside the list, or one whose
  // first track lies past the end of the list, plays nothing.
  void playRandom(bool fadeOutFirst, bool fadeIn, int volumeSetting, float fadeTime, int group);
  // Track 0, then the next track after each one ends (after the last, the first).
  void playAllFromFirst(int volumeSetting);
  void fadeOutAndStop(float fadeTime);
  // The volume of a setting 0..9: (setting + 1) x 0.35 / 10.
  void setVolume(int volumeSetting);
  // Every main-loop pass: when the track has ended, go on by the continuation mode.
  void poll();

  // Deletes the copies this player made in ".\tmp" and then the folder when it is empty (whether or not
  // this player wrote into it), and frees the stream. Safe to call twice. The destructor does the same
  // but leaves a folder this player wrote nothing into (it may run after the game root is gone).
  void shutdown();

  // ---- What the options page and tests read -------------------------------------------------------------

  int trackCount() const { return trackCount_; }
  const char* trackTitle(int track) const;
  const char* trackPath(int track) const;
  int groupCount() const { return groupCount_; }
  int groupStart(int group) const;
  int currentGroup() const { return currentGroup_; }
  int currentTrack() const { return currentTrack_; }
  Mode mode() const { return mode_; }
  float volumeFactor() const { return volume_; }
  // The volume as the library's 0..100 stream volume.
  int streamVolume() const;
  bool hasStream() const { return stream_ != 0; }
  bool streamActive() const;
  bool currentLoops() const { return loop_; }
  platform::AudioStreamId stream() const { return stream_; }

  // The random number source for picks (the game's generator unless replaced, for tests).
  void setRandomSource(int (*random)()) { random_ = random; }

 private:
  struct Track {
    char path[kPathSize];
    char title[kTitleSize];
  };

  bool silent() const;
  bool startGroup();
  void append(const std::string& path, const char* fileName);
  void fade(bool in, float fadeTime);
  void freeStream();
  // shutdown() but for a folder this player wrote nothing into.
  void release();
  void open(int track, bool loop, float factor);
  void start(int track, bool fadeOutFirst, bool fadeIn, bool loop, float factor, float fadeTime);
  void pickRandom(int group, bool fadeOutFirst, bool fadeIn, float factor, float fadeTime);

  Track tracks_[kMaxTracks];
  int groupStarts_[kMaxGroups] = {};
  int groupCount_ = 0;
  int currentGroup_ = 0;
  platform::AudioStreamId stream_ = 0;
  int currentTrack_ = 0;
  int trackCount_ = 0;
  float volume_ = 0.7f;
  Mode mode_ = kModeNone;
  bool loop_ = false;
  int (*random_)() = nullptr;
  std::vector<std::string> copies_;  // the files this player wrote into ".\tmp"
};

extern MusicPlayer gMusicPlayer;

// Game situations for selectMusic.
enum MusicSituation {
  kMusicTitle = 0,            // title and menus
  kMusicRace = 1,             // race music (sound options)
  kMusicRaceStart = 2,
  kMusicBackToMenus = 3,
  kMusicStop = 4,
  kMusicTitleSettingChanged = 5,
  kMusicGameSettingChanged = 6,
  kMusicIntroSong = 7,
};
// The title of the track situation 7 plays once.
constexpr const char* kIntroSongTitle = "intro";

// Chooses, starts, switches or stops the music for a situation by the music settings.
void selectMusic(int situation, float fadeTime);
