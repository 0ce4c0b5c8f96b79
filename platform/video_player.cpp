/*
 * Plays by polling: each service call reads the position off the clock, drains the due pictures
 * from the decoder, shows the last of them, then decodes further ahead and passes the new sound to
 * the audio layer. open has to succeed before play does anything. The audio stream is not opened
 * with the file but when the first decoded sound turns up, and it stays open past the end of the
 * pictures, until close.
 */
#include "platform/video_player.h"

#include <algorithm>
#include <cstdio>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/main_window.h"

namespace platform {
namespace {

// How far the decoding runs ahead of the pictures shown, so the sound has some in hand.
constexpr double kSoundLead = 0.5;
constexpr double kIdleWait = 0.03;

// A function-local static is built on first use, so the setter works even during another file's
// static initialisation.
std::function<void(const VideoPicture&)>& observer() {
  static std::function<void(const VideoPicture&)> o;
  return o;
}

void presentOnMainWindow(const VideoPicture& picture) {
  if (!hasMainGLContext()) return;
  MemoryFrame frame;
  frame.pixels = picture.rgb.data();
  frame.width = picture.width;
  frame.height = picture.height;
  frame.rowBytes = picture.width * 3;
  frame.format = MemoryFrameFormat::Rgb24;
  presentMainMemoryFrame(frame);
}

}  // namespace

void setVideoPictureObserverForTesting(std::function<void(const VideoPicture&)> o) { observer() = std::move(o); }

VideoPlayer::~VideoPlayer() { close(); }

bool VideoPlayer::open(std::string_view gamePath, std::string* why) {
  close();
  std::string reason;
  if (!decoder_.openFile(gamePath, &reason)) {
    std::fprintf(stderr, "racing: the video \"%.*s\" cannot be played: %s\n", static_cast<int>(gamePath.size()),
                 gamePath.data(), reason.c_str());
    if (why) *why = reason;
    return false;
  }
  name_ = std::string(gamePath);
  mode_ = VideoMode::Stopped;
  atEnd_ = false;
  pausedPosition_ = 0;
  lastShownSeconds_ = -1;
  picturesShown_ = 0;
  return true;
}

void VideoPlayer::close() {
  if (sound_ != 0) closeAudioStream(sound_);
  // Zeroed so that a second close, from open or the destructor, does not close the same stream
  // twice.
  sound_ = 0;
  decoder_.close();
  mode_ = VideoMode::Closed;
  atEnd_ = false;
}

double VideoPlayer::position() const {
  return mode_ == VideoMode::Playing ? clockSeconds() - startClock_ : pausedPosition_;
}

void VideoPlayer::play() {
  if (mode_ == VideoMode::Closed || mode_ == VideoMode::Playing || atEnd_) return;
  // Moves the origin back by the time already played: paused at 2 s and resumed at clock 10, it is
  // 8, and the position goes on from 2.
  startClock_ = clockSeconds() - pausedPosition_;
  mode_ = VideoMode::Playing;
  if (sound_ != 0) {
    playAudioStream(sound_);
    pauseAudioStream(sound_, false);
  }
  service();
}

void VideoPlayer::pause() {
  if (mode_ != VideoMode::Playing) return;
  // Read before the mode changes, because position follows the clock only while Playing.
  pausedPosition_ = position();
  mode_ = VideoMode::Paused;
  if (sound_ != 0) pauseAudioStream(sound_, true);
}

void VideoPlayer::show(const VideoPicture& picture) {
  if (sink_) {
    sink_(picture);
  } else {
    presentOnMainWindow(picture);
  }
  lastShownSeconds_ = picture.seconds;
  ++picturesShown_;
  if (observer()) observer()(picture);
}

void VideoPlayer::feedSound() {
  decoder_.takeSound(soundScratch_);
  const int channels = decoder_.channels();
  if (!soundScratch_.empty() && channels > 0) {
    if (sound_ == 0 && audioAvailable()) {
      sound_ = openPcmAudioStream(decoder_.sampleRate(), channels, {false, false});
      // A stream opened while Stopped or Paused is not started here; play does that.
      if (sound_ != 0 && mode_ == VideoMode::Playing) playAudioStream(sound_);
    }
    if (sound_ != 0) {
      // The length is in frames, not samples: 2304 stereo samples are 1152 frames.
      feedAudioStreamPcm(sound_, soundScratch_.data(), soundScratch_.size() / static_cast<size_t>(channels));
    }
  }
  if (sound_ != 0) {
    if (decoder_.ended()) finishAudioStreamPcm(sound_);
    serviceAudioStream(sound_);
  }
}

void VideoPlayer::reachEnd() {
  mode_ = VideoMode::Stopped;
  atEnd_ = true;
  if (!decoder_.endNote().empty()) {
    std::fprintf(stderr, "racing: the video \"%s\" ended early: %s\n", name_.c_str(), decoder_.endNote().c_str());
  }
}

void VideoPlayer::service() {
  if (mode_ == VideoMode::Closed) return;
  if (mode_ == VideoMode::Playing) {
    const double now = position();
    VideoPicture due;
    bool have = false;
    double next = 0;
    while (decoder_.peekNextSeconds(&next) && next <= now) have = decoder_.nextPicture(due);
    if (have) show(due);
    decoder_.decodeAhead(now + kSoundLead);
    // The end: no picture left, and the last one has had its time on the screen.
    if (decoder_.ended() && now >= lastShownSeconds_ + 1.0 / decoder_.frameRate()) reachEnd();
  }
  // Also runs while Stopped or Paused, so sound still queued at the end of the pictures keeps
  // being serviced.
  feedSound();
}

double VideoPlayer::secondsToNextPicture() {
  double next = 0;
  if (mode_ != VideoMode::Playing || !decoder_.peekNextSeconds(&next)) return kIdleWait;
  return std::max(0.0, next - position());
}

uint64_t VideoPlayer::soundFramesQueued() const { return sound_ != 0 ? audioStreamFramesQueued(sound_) : 0; }

}  // namespace platform
