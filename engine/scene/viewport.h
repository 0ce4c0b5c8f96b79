// View ports: a camera looking into one world and drawing into a rectangle of the display.
//
// A view port holds its size and pixel buffer, the camera position and angles, the projection (field
// of view, centre, aspect, near and far distances), fog, background colour, culling switches, 16
// drawing masks for the software rasterizer, and the frustum and projection values the renderer
// derives each frame. It is a plain record owned by its caller.
//
// Life cycle: 0 -> qv_InitViewPort -> 17 -> (the caller sets size, buffer, world, camera, projection)
// -> qv_NewViewPort -> 34 -> rendered any number of times (qv_RenderViewPort, render_entry.h), the
// caller moving `camera` and changing fog and background between frames -> qv_ReleaseViewPort -> 0.
//
// Every operation checks the engine (100) and its pointers (106) first, then the record's state, and
// returns at once after a failed check or a called operation that left an error code.
#pragma once

#include <cstdint>

#include "engine/base/pos.h"

struct qv_World;

inline constexpr uint8_t kViewPortReleased = 0;
inline constexpr uint8_t kViewPortInitialised = 17;
inline constexpr uint8_t kViewPortCreated = 34;

// Render passes (`pass`).
inline constexpr int16_t kRenderPassSingle = 0;
inline constexpr int16_t kRenderPassBackdrop = 1;
inline constexpr int16_t kRenderPassScene = 2;

// A centre value meaning "half the width (height)".
inline constexpr int16_t kViewPortCenterAuto = -32768;

// The value that ends a mask's run list.
inline constexpr int32_t kMaskRunsEnd = 0x7000;

inline constexpr uint8_t kMaskInitialised = 17;

// One drawing mask of the software rasterizer: a list of pixel runs (row, first x, end x exclusive),
// ended by kMaskRunsEnd.
struct qv_Mask {
  uint8_t state;       // 17 once initialised
  uint8_t active;
  uint8_t secondFlag;  // default 1
  int32_t* runs;       // triples, ended by kMaskRunsEnd; the caller's storage
  int32_t runsSize;    // bytes available at runs; -1 unset
  int16_t offsetX;
  int16_t offsetY;
  uint8_t flag;        // default 0; read by the software rasterizer
  int16_t valueA;      // default -1; read by the software rasterizer
  int16_t valueB;      // default -1
};

inline constexpr int kViewPortMasks = 16;

struct qv_ViewPort {
  uint8_t state;            // 0, 17 initialised, 34 created
  uint8_t active;           // default 1; an inactive view port is not rendered
  void* imageBuffer;        // the pixels drawn into (required with renderer kind 1)
  int32_t width;            // pixels; default -1 (unset)
  int32_t height;
  int32_t rowBytes;         // bytes from one pixel row to the next; default -1
  int32_t x;                // position of the view inside the buffer; default 0
  int32_t y;
  uint8_t changed;          // set by qv_NewViewPort; read by the back ends
  qv_Pos camera;            // eye position and angles
  uint16_t fieldOfView;     // horizontal opening, 65536 to a turn; default 16384
  int16_t centerX;          // projection centre in pixels; kViewPortCenterAuto = half the width
  int16_t centerY;
  int16_t aspectX;          // horizontal and vertical scale in percent; default 100
  int16_t aspectY;
  float hither;             // near distance; default 10
  float yon;                // far distance; default 20000
  uint8_t backColor[4];     // red, green, blue, alpha; default 0, 0, 0, 255
  int16_t lineMode;         // renderer kind 1: 0 full, 1 every other line, 2 half height
  int16_t passMode;         // 2: backdrop pass, then scene pass; else one pass
  int32_t workBufferSize;   // the software renderer's view-port work buffer, bytes; default 102400
  uint8_t backFaceCulling;  // default 1
  uint8_t softFlag;         // software rasterizer switch (the Glide back end's mipmapping switch)
  uint8_t fogOn;
  int32_t fogStart;         // default -1
  int32_t fogEnd;           // default -1
  uint8_t edgeBlur;
  qv_World* world;
  uint8_t sizeCulling;      // cull dynamic instances by projected size
  qv_Mask masks[kViewPortMasks];
  uintptr_t clientData;     // the caller's (a pointer-size word here); never read by the engine
  int32_t spareValue;       // default 64; nothing reads it
  uint8_t cameraLight;      // lighting eye: 0 at the camera position, 1 along the camera direction
  int32_t softValue;        // read by the software rasterizer
  int16_t minPixelSize;     // size culling threshold in pixels
  uint8_t flatFillMode;     // the software renderer's flat background fill variant
  float frustumBox[6];      // x-min, x-max, z-min, z-max, y-min, y-max of the frustum's corners
  float frustumPlanes[5][4];  // left, right, top, bottom, far: outside when a x + b y + c z + d > 0
  float frustumCorners[8][3];  // near then far; each left-top, right-top, right-bottom, left-bottom
  uint8_t softFlag2;        // not set by qv_InitViewPort; read by the software rasterizer
  float focal;              // (width / 2) cos(fov / 2) / sin(fov / 2)
  uint8_t frustumCulling;   // default 1; 0 draws every active instance
  // Working view values, written by qv_SetViewPortGlobals each frame.
  uint8_t* workImage;       // imageBuffer + y rowBytes + x bytesPerPixel
  int32_t workWidth;
  int32_t workHeight;       // halved in the software half-height modes
  int32_t workRowBytes;     // doubled in software line mode 1
  int16_t workAspectX;
  int16_t workAspectY;      // halved in the software half-height modes
  int16_t workCenterX;
  int16_t workCenterY;
  uint32_t clearPixel;      // backColor in the current colour port's 16-bit format
  float projScale;          // the larger of the horizontal and vertical projection scales
  // Change detection of the software rasterizer (qv_Soft_CheckViewPortChanged): the width, height,
  // position, line mode and pass mode it last saw; -1 initially.
  int32_t lastWidth;
  int32_t lastHeight;
  int32_t lastLeft;
  int32_t lastTop;
  int16_t lastLineMode;
  int16_t lastPassMode;
  uint8_t halfHeight;       // lineMode 1 or 2 in force under renderer kind 1
  float depthScale;         // 65530 / yon
  int16_t maskValue3Dfx;    // the Glide back end's mask toggle; default 0
  uint8_t softFlagApplied3Dfx;  // the softFlag the Glide back end applied last
  int16_t pass;             // kRenderPass*: the pass in progress
};

// Engine (100), null (106). The defaults above; the 16 masks initialised and inactive; clientData
// cleared only with the preference clearClientPointers; state 17.
void qv_InitViewPort(qv_ViewPort* viewPort);
// State 17 (406); a world (400) that is created (301); a current colour port (502) that is created
// (501); with renderer kind 1 an image buffer (408); width >= 1 (409 with it), height >= 1 (410 with
// it), rowBytes set (411). Computes clearPixel, arms the Glide flag, state 34, changed 1, then lets
// the back end check the view port. A failed check leaves the state at 17.
void qv_NewViewPort(qv_ViewPort* viewPort);
// State 34 (407); state 0.
void qv_ReleaseViewPort(qv_ViewPort* viewPort);
// A current colour port (502) that is created (501): clearPixel from backColor.
void qv_SetViewPortClearPixel(qv_ViewPort* viewPort);

// Engine (100), null (106): active 1, second flag 1, no runs, runsSize -1, offsets 0, flag 0, the two
// values -1; state 17.
void qv_InitMask(qv_Mask* mask);
// The runs of bytes different from `key` in each of `height` rows of `width` bytes (rows `rowStep`
// apart), as (row, first x, end x) triples, then kMaskRunsEnd. Mask initialised (418) with a size
// (421); a write that reaches runsSize reports 420 (nothing is written past it).
void qv_MakeMaskFromPixels(qv_Mask* mask, const uint8_t* bytes, int32_t width, int32_t height, int32_t rowStep,
                           uint8_t key);
// Every run of a, then every run of b, each moved by its own mask's offsets, then kMaskRunsEnd into
// out. All three initialised (418), a and b with runs and out with runs (419) and a size (421);
// 420 when out is full.
void qv_CombineMasks(const qv_Mask* a, const qv_Mask* b, qv_Mask* out);
