// The OpenGL back end (renderer kind 4): video start and stop, its buffers and initial state, the
// per-frame start of a view port with projection and fog, the view-port clear and the present.
//
// The back end makes OpenGL calls only while its video is started (qv_OGL_InitVRAM). Without it the
// engine can still start with this kind: the buffers and texture entries are kept as usual and the
// drawing operations draw nothing, so engine code runs without a GL context.
#pragma once

#include <cstdint>

#include "engine/base/video_mode.h"

struct qv_ViewPort;

// The system's OpenGL library can be loaded.
bool qv_OGL_HasOpenGL();

// 106 null mode, 2100 already started, 2104 no OpenGL. Opens the context (qv_OS_OpenGL_Init, which
// ends the program when it cannot), keeps the window's size and the mode's depth, reads the vendor
// and renderer strings into the card class, the texture units and the largest texture size; the mode
// gets the window's width and height, depth 16, the texture units and the largest texture size.
void qv_OGL_InitVRAM(qvu_VideoMode* mode);
// When started: releases the context and clears the started flag.
void qv_OGL_ExitVRAM();
// The vendor and renderer strings read at the video start ("" before).
const char* qv_OGL_VendorString();
const char* qv_OGL_RendererString();

// 2102 when set up already. The texture entries, the mesh, burst and index arrays, the scratch
// buffers, the draw procedures; then (with video) vertical sync from the preferences and the initial
// OpenGL state. qv_OGL_ExitIM (2103 when not set up) frees them in reverse.
void qv_OGL_InitIM();
void qv_OGL_ExitIM();

// The start of a view port's frame: checks (106, 407, inactive: false; 502, 501), pipeline globals,
// the view rectangle, the state cache, projection, viewport and scissor, clear, client arrays, fog.
bool qv_OGL_InitRasterizer(qv_ViewPort* viewPort);
// Linear fog from the view port's fog start and end in the colour port's background colour, or none.
void qv_OGL_SetupFog(qv_ViewPort* viewPort);
// Clears the view port's rectangle to its background colour (106, 407; inactive: nothing).
void qv_OGL_ClearViewPort(qv_ViewPort* viewPort);
// glFlush, then the buffer swap.
void qv_OGL_SwapScreenBuffer();
// The window size the 2D drawing uses.
void qv_OGL_SetScreenSize(int32_t width, int32_t height);
// The view rectangle: when the view port's x, y, width or height differ from the cached ones, they
// are taken, width and height limited to the window.
void qv_OGL_UpdateViewRect(qv_ViewPort* viewPort);
