// TEMPORARY STAND-IN for the intro video, which the start-up calls: the intro video player replaces
// this file. Until then the intro video is always skipped.
#pragma once

// The host window's part of this file became game/shell/host_controls.h, host_requests.h and
// host_window.h; code that still includes this file for the host window's names finds them here.
#include "game/shell/host_controls.h"
#include "game/shell/host_requests.h"

// Plays ".\intro\intro.mpg"; true when it was shown.
bool PlayIntroVideo();
