// Picture overlays: texture pictures shown on the screen for one frame. At start-up the game makes an
// overlay port of a fixed number of overlays over its main view port; during a frame it queues
// textures at screen positions; at the end of the frame the flush draws them in queue order (the
// last queued on top) and hides them again.
//
// The picture overlay port keeps overlay 0 unused; overlays 1 to count - 1 take one queued picture
// each. A picture queued when all of them are taken in this frame is refused quietly (false, no
// report). Each operation makes the picture overlay port current while it works and puts the
// previously current port back afterwards.
#pragma once

#include <cstdint>

#include "engine/draw2d/overlay_port.h"

struct qv_ViewPort;

// The port and its counters.
extern qv_OverlayPort gPictOverlayPort;
extern int32_t pictOverlayCount;  // overlays of the port (index 0 never used)
extern int32_t pictOverlayNext;   // the overlay the next picture takes; 1 after start and flush

// Makes the port over the view port's rectangle (its image buffer and row bytes, no background
// clearing) with `count` overlays, each hidden and showing the default texture, which must be an
// active texture. 106 for a null view port; the overlay port's codes. False when a code was reported.
bool qvu_InitPictOverlays(int32_t count, qv_ViewPort* viewPort, int16_t defaultTexture);
// Queues a texture (the first 32-bit field of `picture`) with its top-left pixel at (x, y), at its own
// size, on top of the pictures queued before it in this frame. 106 for null; 1907 before the start;
// the texture's codes (800, 801). False when refused.
bool qvu_QueuePictOverlay(const int32_t* picture, int32_t x, int32_t y);
// Draws the queued pictures over the view port (the final pass of the port) and hides them again.
bool qvu_FlushPictOverlays(qv_ViewPort* viewPort);
// Releases the overlays in use and the port.
bool qvu_ExitPictOverlays();
