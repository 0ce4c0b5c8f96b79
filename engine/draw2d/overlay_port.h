// Overlay ports: textured screen-space quads (overlays) drawn over a view port after the 3D scene.
//
// An overlay shows one texture of the texture table at a screen position, with its own size,
// rotation, pivot, mirroring, colour and depth. A port keeps its overlays in a table indexed by
// number (growing on demand) and an order list of the overlays in use, sorted by depth at draw time:
// greater depths are drawn first; overlays of depth 0 or more are drawn by the non-final pass,
// negative ones by the final pass. The port also keeps the screen area that changed since the last
// final draw (dirtyRect) so that the non-final pass can clear it when nothing repaints it.
//
// One port is current; every overlay operation acts on it. The operations report through the engine
// error procedure and return at once after a failed check (see each operation). Negative overlay
// indexes are refused like indexes above the table: 1902.
#pragma once

#include <climits>
#include <cstdint>

#include "engine/base/memory.h"

struct qv_ViewPort;

// Overlay flags.
enum : uint8_t {
  qv_kOverlayInUse = 0x01,
  qv_kOverlayVisible = 0x02,
  qv_kOverlayRecompute = 0x04,  // recompute the geometry when the info is written
  qv_kOverlayMirrorH = 0x08,
  qv_kOverlayMirrorV = 0x10,
  // bits 5 to 7 belong to the caller and are kept as they are
};

// A width, height or pivot coordinate of this value means "the texture's size" (or centre).
inline constexpr float qv_kOverlayTextureSize = -32768.0f;

// A rectangle as left, top, right, bottom; empty when left >= right or top >= bottom. The empty
// rectangle the port starts with is (INT_MAX, INT_MAX, INT_MIN, INT_MIN), so that widening it by a
// rectangle gives that rectangle.
enum { qv_kRectLeft = 0, qv_kRectTop = 1, qv_kRectRight = 2, qv_kRectBottom = 3 };
inline void qv_SetEmptyRect(int32_t rect[4]) {
  rect[0] = INT_MAX;
  rect[1] = INT_MAX;
  rect[2] = INT_MIN;
  rect[3] = INT_MIN;
}
inline bool qv_IsRectEmpty(const int32_t rect[4]) { return rect[0] >= rect[2] || rect[1] >= rect[3]; }

struct qv_Overlay {
  uint8_t flags;         // qv_kOverlay... bits; default visible only
  int16_t texture;       // texture id, -1 none
  float x;               // screen position of the pivot
  float y;
  float depth;           // greater depths are drawn first; negative depths in the final pass
  int16_t rotation;      // engine angle
  float width;           // on screen, pixels; qv_kOverlayTextureSize: the texture's width
  float height;
  float pivotX;          // texture pixels; qv_kOverlayTextureSize: the texture's centre
  float pivotY;
  uint8_t color[4];      // red, green, blue, alpha; alpha 0 hides the overlay; default 128, 128, 128, 255
  float corners[4][2];   // top-left, top-right, bottom-left, bottom-right on screen
  int32_t box[4];        // the corners' bounds (truncated toward zero): left, top, right, bottom
  float resolvedPivot[2];  // the pivot with the defaults replaced
};

// qv_OverlayPort::state once the port is initialised and once it is created (0: released).
constexpr uint8_t qv_kOverlayPortInitialised = 17;
constexpr uint8_t qv_kOverlayPortCreated = 34;

struct qv_OverlayPort {
  uint8_t state;                // 0 released, 17 initialised, 34 created
  void* imageBuffer;            // the frame buffer (needed by the software renderer)
  int32_t portRect[4];          // the port's screen area
  int32_t rowBytes;             // of the image buffer; -1 unset
  uint8_t recomputeAll;         // recompute every overlay's geometry at the next draw
  uint8_t backColor[3];         // red, green, blue of cleared areas
  uint8_t backgroundClearing;   // 0: never clear
  uint8_t sortEnabled;          // 1: sort by depth; 0: keep the order list's order
  uintptr_t clientData;         // the caller's word (pointer size here); never read by the engine
  int32_t capacity;             // initial number of overlays
  qv_ResizeableMem overlayBuffer;  // storage of the overlay table (one qv_Overlay an element)
  qv_ResizeableMem orderBuffer;    // storage of the order list (int32_t elements)
  qv_Overlay* overlays;         // indexes 0 to highestIndex
  int32_t activeCount;          // entries of the order list
  int32_t highestIndex;         // -1 before creation
  int32_t* order;               // indexes of the overlays in use, in draw order
  int32_t split;                // order-list entries (from the start) of depth 0 or more
  uint8_t resortOrder;          // re-sort at the next draw
  int32_t dirtyRect[4];         // changed screen area since the last final draw
  int32_t updateRect[4];        // a view-port area that repaints itself every frame
  uint8_t clearNeeded;          // the dirty area must be cleared before drawing
};

// The current port (null when none).
extern qv_OverlayPort* gCurOverlayPort;

// ---- Ports --------------------------------------------------------------------------------------

// Defaults: empty port rectangle, row bytes -1, no recompute, black background, clearing 255, sorting
// on, capacity 16, no tables (highest index -1), both rectangles empty, re-sort and clear needed;
// clientData cleared only with the preference clearClientPointers; state 17. 100, 106.
void qv_InitOverlayPort(qv_OverlayPort* port);
// 100; 106; 1906 state not 17; 1908 software renderer without image buffer; 1909 empty port
// rectangle; 1910 row bytes -1. Creates the tables with indexes 0 to (capacity + 2) × 1.3 (23 for 16),
// sets recomputeAll and clearNeeded, empties both rectangles; state 34. A failed allocation leaves
// the port in state 17 with nothing held.
void qv_NewOverlayPort(qv_OverlayPort* port);
// 100; 106; 1907 not created. Frees both tables; state 0 (and not current any more).
void qv_ReleaseOverlayPort(qv_OverlayPort* port);
// 100; 106; 1907. Makes the port current.
void qv_SetCurrentOverlayPort(qv_OverlayPort* port);
qv_OverlayPort* qv_GetCurrentOverlayPort();
// Grows both tables so that `n` is the highest index (nothing when it already is at least n); new
// entries get the overlay defaults. 106 for null; a failed growth leaves the indexes as they were.
void ResizeOverlayTabs(qv_OverlayPort* port, int32_t n);

// ---- Overlays of the current port ------------------------------------------------------------------

// The defaults of an overlay (nothing for null).
void qv_InitOverlay(qv_Overlay* overlay);
// 1900 no current port; the tables grow so that the highest index is at least (index + 8) × 1.3;
// 1902 for a negative index; 1904 with the index when in use. The entry gets the defaults, in use,
// and goes to the end of the order list.
void qv_NewOverlay(int32_t index);
// The lowest index not in use, else highest index + 1 (through qv_NewOverlay); -1 on failure.
int32_t qv_GetNewOverlay();
// 1900; 1902 index outside the table; 1905 not in use; 1236 not in the order list. The last entry of
// the order list takes its place; the entry gets the defaults (not in use).
void qv_ReleaseOverlay(int32_t index);
// 1900; 106; 1902. Copies every field but the resolved pivot (also of an entry not in use).
void qv_GetOverlayInfo(int32_t index, qv_Overlay* out);
// Writes an overlay: 1900; 106; 1902; 1905 not in use; 1903 texture -1; 800 texture outside the
// table; 801 texture not active (each with the index or texture). Fills in the width, height and
// resolved pivot of `in`; recomputes the corners and box when the position, size or rotation changed
// or `in` has the recompute bit (adding the old and new boxes to the dirty area); a changed depth
// asks for a re-sort. `in` (recompute bit cleared) becomes the entry. A failed check changes nothing.
void qv_SetOverlayInfo(int32_t index, qv_Overlay* in);
// Sets or clears the visible bit. 1900; 1902.
void qv_SetOverlayVisibility(int32_t index, bool visible);

// ---- Dirty areas and drawing ---------------------------------------------------------------------

// 106; 407 view port not created; 1900. Widens the dirty area by the view port's rectangle; a view
// port that repaints itself (back colour alpha not 0) becomes the update area when that is empty,
// otherwise the area needs clearing.
void qv_AddViewPortToOverlayPort(qv_ViewPort* viewPort);
// 1900; 1907. Widens the dirty area by the rectangle and asks for clearing.
void qv_AddRectToOverlayPort(int32_t left, int32_t top, int32_t right, int32_t bottom);
// Draws one pass of the current port: the overlays of depth 0 or more (final 0, after clearing the
// dirty area when needed) or the negative ones (final 1, which also empties the dirty and update
// areas). 100; 502 no colour port; 1900; 1907; 1238 bad active count; 1237 an unused entry in the
// order list; 1903 a visible overlay without an active texture. False on failure.
bool qv_DrawOverlays(uint8_t final);

// Sorts the order list by descending depth now and sets the split (the draw does it when asked).
void qv_SortOverlays(qv_OverlayPort* port);

// ---- Drawing one overlay ---------------------------------------------------------------------------

// What draws one overlay: its texture, the box it is limited to (left, top, right, bottom), the colour
// word (red in the lowest byte, alpha in the highest) and the four corners. The OpenGL back end's
// sprite blit under renderer kind 4; other kinds draw nothing. Tests replace it (null puts the
// default back) to see what the draw pass hands on.
using qv_OverlayBlitProc = bool (*)(int16_t texture, const int32_t clipBox[4], uint32_t colour,
                                    const float corners[4][2]);
void qv_SetOverlayBlitProc(qv_OverlayBlitProc proc);

// ---- Picking, pinning and intersection ---------------------------------------------------------------

// What qv_PickOverlay found.
struct qv_OverlayPick {
  uint8_t hit;       // 1 when an overlay was hit
  int32_t overlay;   // its index, -1 none
  int16_t texture;   // its texture, -1 none
  int16_t x;         // the screen point
  int16_t y;
  int32_t u;         // the texel, in 256ths of the texture's width and height
  int32_t v;
  uint8_t color[4];  // the texel's red, green, blue and alpha (scaled by the overlay's alpha)
};

// Maps a screen point to the texel of an overlay under it: false when the overlay is hidden, the
// point lies outside its box (edges included) or outside its texture; else true with *x, *y the
// texel (in texture pixels, or 256ths of the texture's size with in256ths). 1900; 106; 1902; 1905;
// 1903 without an active texture.
bool qv_ScreenXYtoOverlayUV(float* x, float* y, int32_t index, uint8_t in256ths);
// The topmost overlay whose texel under (x, y), its alpha scaled by the overlay's alpha, is more
// opaque than the threshold; an overlay of alpha 0 under the point ends the search with false. 100;
// 106; 502; 1900; 1907; 1238; the texel read's codes.
bool qv_PickOverlay(int16_t x, int16_t y, uint8_t alphaThreshold, qv_OverlayPick* out);
// Sizes and places an overlay so that its texture fills the rectangle exactly. 1900; 1902; 1905; 1903.
void qv_PinOverlay(int32_t index, int32_t left, int32_t top, int32_t right, int32_t bottom);
// 0 no overlap, 1 overlap, 2 a lies inside b, 3 b lies inside a. 1900; 1902; 1905 for either.
int32_t qv_TestOverlayIntersection(int32_t a, int32_t b);
// Bit i set when corner i of overlay `a` lies on overlay `b`.
int32_t qv_TestOverlayCornersInside(int32_t a, int32_t b);
