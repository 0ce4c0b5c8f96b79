// The OpenGL back end's state and its state cache. Every OpenGL state change of the back end (and of
// the 2D layer drawing through it) goes through the operations here, which compare with the cached
// value first: an unchanged mode costs nothing. The render statistics count the real changes.
#pragma once

#include <cstdint>

#include "engine/base/memory.h"

struct qv_ViewPort;

// One vertex as the back end hands it to OpenGL (48 bytes).
struct qv_OGLVertex {
  float x, y, z, w;
  float u0, v0;  // texture unit 0
  float u1, v1;  // texture unit 1
  float r, g, b, a;  // 0.0 to 1.0
};
static_assert(sizeof(qv_OGLVertex) == 48);

// The back end's entry for one texture slot: OpenGL texture name = slot id + 1.
struct qv_OGLTextureEntry {
  uint8_t merged;          // one half of a solid/alpha pair is in
  float uScale;            // used width / padded width
  float vScale;            // used height / padded height
  int32_t paddedWidth;     // powers of two
  int32_t paddedHeight;
  int32_t internalFormat;  // of the upload
};

// The class of the card in use (engine/opengl/card_class.h).
extern int32_t gOGLCardClass;

struct qv_OGLState {
  bool videoStarted = false;
  bool setUp = false;
  bool setUpBegun = false;  // a set-up ran (also one that failed half way)
  int32_t textureUnits = 1;   // 1 or 2
  int16_t depthAsked = 16;    // bits per pixel of the mode the video started with
  int32_t windowWidth = 0;
  int32_t windowHeight = 0;
  int32_t maxTextureSize = 256;
  uint8_t paletted = 0;       // always 0

  // The cache: -1 (or -2 for bound textures) matches no real value.
  int32_t drawMode = -1;
  int32_t texturing = -1;
  int32_t smooth = -1;
  int32_t secondTexture = -1;
  int32_t blendMode = -1;
  int32_t boundTexture = -2;
  int32_t boundSecond = -2;
  bool fog = false;
  bool twoD = false;

  // The view port of the frame and its rectangle in the window.
  qv_ViewPort* viewPort = nullptr;
  float rectX = 0, rectY = 0, rectWidth = 0, rectHeight = 0;
  float invXScale = 1, invYScale = 1;
  float hither = 1, yon = 1;

  // Buffers of the back end (sized from the preferences by qv_OGL_InitIM).
  qv_OGLTextureEntry* textures = nullptr;
  int32_t textureCount = 0;
  qv_OGLVertex* meshVertices = nullptr;   // maxProjDots vertices
  qv_OGLVertex* burstVertices = nullptr;  // 3 per primitive id + 2
  uint32_t* burstIndices = nullptr;       // 3 per primitive id + 2
  int32_t burstCapacity = 0;              // entries of each burst array
  qv_ResizeableMem scratch;               // texture conversion
  qv_ResizeableMem readBack;              // texel reads
  int16_t scratchTexture = -1;            // the picture blitter's texture, -1 until made
  int16_t texelReadId = -1;               // the texture whose level 0 readBack holds
  uint32_t fontListBase = 0;              // 0 until the font lists are built
};

extern qv_OGLState gOGL;

// Reads glGetError: 2106 (qv_OpenGLError) with the GLU text of the code and false when one was set.
bool qv_OGL_CheckGLError();

// Bit 0 texturing, bit 1 smooth shading; an unchanged mode does nothing.
void qv_OGL_SetDrawMode(int32_t mode);
// On: 2D textures with GL_MODULATE and the texture-coordinate array; off: neither, name 0 bound.
void qv_OGL_SetTexturing(bool on);
// GL_SMOOTH or GL_FLAT; the colour array stays on either way.
void qv_OGL_SetSmoothShading(bool on);
// Only with two texture units: unit 1 textured with GL_DECAL and its coordinate array (on) or not;
// unit 0 then GL_REPLACE (on) or GL_MODULATE (off).
void qv_OGL_SetSecondTexture(bool on);
// 0 opaque (blending off, depth writes on); 1 alpha blending; 2 additive; both without depth writes.
// Another value only updates the cache.
void qv_OGL_SetBlendMode(int32_t mode);
// -1 binds no texture; else the slot must be inside the table (800) and in use (801).
void qv_OGL_BindTexture(int32_t id);
// Unit 1 gets the second texture, unit 0 the first; colour white.
void qv_OGL_BindTexturePair(int32_t id, int32_t secondId);
void qv_OGL_SetFogEnable(bool on);
// Draw mode, texturing and shading caches to -1, bound textures to -2; then draw mode 0, second
// texture off, blend mode 0.
void qv_OGL_ResetStateCache();
// Clears the state flags and the blend cache (nothing calls it).
void qv_OGL_ResetState();
