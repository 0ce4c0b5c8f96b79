// TEMPORARY STAND-IN for the intro video, which the start-up calls: the intro video player replaces
// this file. Until then the intro video is always skipped.
#pragma once

// Plays ".\intro\intro.mpg"; true when it was shown.
bool PlayIntroVideo();
