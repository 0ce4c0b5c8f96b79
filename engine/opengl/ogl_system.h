// The OpenGL system layer: the context on the game's main window, the probed extensions and their
// entry points (multitexture, swap interval), the frame's presentation. The window and context come
// from the platform layer (platform/main_window.h, SDL2 over Mesa); everything drawn is OpenGL 1.1.
#pragma once

#include <cstdint>

#include "engine/base/game_hooks.h"

struct qvu_PaletteEntry;

// What qv_OS_OpenGL_Init reports to the back end.
struct qv_OSOpenGLResult {
  uint8_t flag;               // cleared
  int32_t textureUnits;       // 1 or 2
  uint8_t paletted;           // always 0: palettes are expanded on the CPU
  qvu_ScreenRect clientRect;  // the window's drawing area (0, 0, width, height)
  qvu_ScreenRect screenRect;  // (0, 0, screen width, screen height)
};

// 106 for a null result. Creates the context on the main window that the game opened (without one,
// the layer opens a window of width x height itself and closes it again at the exit), makes it
// current and fills the result: the client rectangle is the size the game draws at, the screen the
// desktop's. A window or context that cannot be had shows the cursor and the box "OpenGL error"
// (printed to stderr when headless), then leaves through the game's fatal exit: it does not return.
// Then probes the multitexture entry points (two units with both, else one), leaves paletted
// textures off and sets the clip-volume hint only when its extension is listed.
void qv_OS_OpenGL_Init(qv_OSOpenGLResult* result, int32_t colorBits, int32_t width, int32_t height);
// True when the extension list of the current context holds `name` as a whole token (ignoring case);
// false without a context. 2106 with the GLU text when reading the list fails.
bool qv_OS_OpenGL_HasExtension(const char* name);
// Nothing without a context. glFinish (2106), then the context is released (and the window, when the
// layer opened it).
void qv_OS_OpenGL_Exit();
// Swap interval 1 or 0, when the platform offers it (its refusal is ignored).
void qv_OS_OpenGL_SetVBLSync(bool on);
// Presents the frame (the platform's present: scaled to the window when the display mode is smaller);
// 2200 without a context.
void qv_OS_OpenGL_SwapBuffers();
// Selects texture unit 0 or 1 for texture state and for client arrays; 2205 without the entry point.
void qv_OS_OpenGL_ActiveTexture(int32_t unit);
void qv_OS_OpenGL_ActiveClientTexture(int32_t unit);
// Paletted textures are never available here: 2211.
void qv_OS_OpenGL_SetTexturePalette(const qvu_PaletteEntry* palette, int32_t count);
// Only its trace step.
void qv_OS_OpenGL_ResizeWindow();

// The layer's state, for the back end and tests.
bool qv_OS_OpenGL_HasContext();
int16_t qv_OS_OpenGL_TextureUnits();

// The multitexture probe on its own (GL-free): two units when the extension list names
// GL_ARB_multitexture and both glActiveTextureARB and glClientActiveTextureARB are found (unit names
// GL_TEXTURE0_ARB, GL_TEXTURE1_ARB), else when it names GL_SGI_multitexture and both
// glSelectTextureSGIS and glSelectTextureCoordSetEXT are found (0x83C6, 0x83C7); else one unit and no
// entry points.
struct qv_MultitextureProbe {
  int16_t units;
  uint32_t unitNames[2];
  void* activeTexture;
  void* clientActiveTexture;
};
qv_MultitextureProbe qv_OS_OpenGL_ProbeMultitexture(const char* extensions, void* (*lookup)(const char* name));

// The text of the failure box of context creation.
extern const char* const qv_kOpenGLFailureTitle;
extern const char* const qv_kOpenGLFailureText;
