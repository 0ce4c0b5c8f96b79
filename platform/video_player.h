// Plays an MPEG program stream (platform/video_decoder.h) on the clock service (platform/clock.h):
// each picture is shown when its time has come, stretched over the main window's client area
// (platform/main_window.h), and the sound goes into a fed audio stream (platform/audio_stream.h).
//
// Everything runs on the caller's thread inside `service`, which the caller calls often (every pass
// of its wait, at least every 30 ms or so): pictures that fell behind are skipped, the newest due one
// is shown. Nothing runs between calls, and nothing is left running after `close`.
//
// Failures are logged (one line on the error stream naming the file) and never end the program: a
// file that cannot be opened fails `open`; a stream that ends early because it is cut short or
// damaged stops the video.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/audio_stream.h"
#include "platform/video_decoder.h"

namespace platform {

// Stopped: opened and not started, or played to its end (it cannot start again then).
enum class VideoMode { Closed, Stopped, Playing, Paused };

class VideoPlayer {
 public:
  VideoPlayer() = default;
  ~VideoPlayer();
  VideoPlayer(const VideoPlayer&) = delete;
  VideoPlayer& operator=(const VideoPlayer&) = delete;

  // Opens the file at a game path (closing what is open); Stopped at its start. False with a reason
  // (also logged) when it cannot be played.
  bool open(std::string_view gamePath, std::string* why = nullptr);
  void close();

  // Plays from the current position (nothing at the end); pauses where it is.
  void play();
  void pause();
  VideoMode mode() const { return mode_; }

  // Shows the due picture, feeds the sound, and notices the end (mode Stopped).
  void service();
  // How long the caller may wait before the next picture is due (0 when one is due; 0.03 when no
  // picture is coming).
  double secondsToNextPicture();

  // Pictures shown since the open, and sound frames handed to the audio layer.
  int picturesShown() const { return picturesShown_; }
  uint64_t soundFramesQueued() const;

  // Where pictures go; by default the main window (nothing is drawn when it has no OpenGL context).
  using PictureSink = std::function<void(const VideoPicture&)>;
  void setPictureSink(PictureSink sink) { sink_ = std::move(sink); }

 private:
  double position() const;
  void show(const VideoPicture& picture);
  void feedSound();
  void reachEnd();

  VideoDecoder decoder_;
  std::string name_;
  VideoMode mode_ = VideoMode::Closed;
  bool atEnd_ = false;
  double startClock_ = 0;     // the clock's time at position 0 while playing
  double pausedPosition_ = 0;
  double lastShownSeconds_ = -1;
  int picturesShown_ = 0;
  AudioStreamId sound_ = 0;
  std::vector<int16_t> soundScratch_;
  PictureSink sink_;
};

// Test seam: called with every picture any player shows, after it was shown (nullptr: none).
void setVideoPictureObserverForTesting(std::function<void(const VideoPicture&)> observer);

}  // namespace platform
