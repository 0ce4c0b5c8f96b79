// The intro video: ".\intro\intro.mpg", played once per normal start after the logo screen, inside the
// main window and stretched over its client area, until it ends or Enter, Escape or the space bar is
// pressed. The video player of the platform (platform/video_player.h) decodes and shows it.
#pragma once

#include <cstdint>

#include "platform/video_player.h"

// The open and playing flags (0 or 1; both 0 when no video is open).
extern uint8_t gIntroVideoOpen;
extern uint8_t gIntroVideoPlaying;

// Plays the intro; true when it was shown. False (nothing drawn) on any dedicated host, with "/reload",
// and when the file is missing or cannot be played (logged).
bool PlayIntroVideo();

// Its steps. Opening closes an open video first; false when the file cannot be played.
bool openIntroVideo();
// Mode 0 pauses; other modes play when the video was not playing and pause when it was. Mode 2, the
// reverse play, is refused: it changes nothing.
void playOrPauseIntroVideo(int mode);
void closeIntroVideo();
// The open video's mode (Closed when none is open).
platform::VideoMode introVideoMode();
