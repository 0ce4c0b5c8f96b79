// The engine preferences: one global record, qv_AppPrefs, holding the sizes of the engine's global
// buffers and tables, the renderer back end and a few switches. It starts with the defaults below;
// the game reads it (qv_GetAppPrefs), changes what it needs and writes it back (qv_SetAppPrefs)
// while the engine is stopped. Engine code reads the global directly.
#pragma once

#include <cstdint>

// Renderer back ends (also the video driver numbers): one bit each.
enum : int16_t {
  qv_kRendererSoftware = 1,
  qv_kRendererGlide = 2,
  qv_kRendererOpenGL = 4,
  qv_kRendererDirect3D = 8,
};

// Driver procedures the game installs after the start (see engine/base/driver_procs.h).
using qv_VRAMAccessProc = uint8_t (*)(uint8_t wantedState);  // 1 locked, 0 unlocked; answers the previous
using qv_SwapScreenBufferProc = int32_t (*)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                            int32_t);        // eight values passed through unchanged
using qv_RandomProc = int32_t (*)(int32_t n);               // a value around 0 within ±(|n| - 1)
using qv_ProgressProc = int32_t (*)(int32_t mode, const char* caption, int32_t value);  // 0 begin, 1 step, 2 end

// The preferences record; defaults as initialised here.
struct qv_AppPrefsRecord {
  int32_t mainWorkBufferSize = 1048576;  // the software renderer's main work buffer, bytes
  int32_t procPrimBufferSize = 102400;   // gProcPrimBuffer, bytes
  int32_t maxProjDots = 10000;           // entries of gProjDotsBuff
  int32_t maxInstances = 2000;           // the instance table
  int32_t maxVisShapes = 1000;           // visible shapes of one render
  int32_t maxShapeDots = 5000;           // dots of one shape
  int32_t maxPolyDots = 512;             // vertices of one polygon
  int32_t maxProjPrims = 3000;           // projected primitives of one frame
  int32_t maxShapePrims = 400;           // primitives of one shape
  int32_t maxMaterials = 512;            // slots of gMaterialTab
  int32_t maxTextures = 64;              // slots of gTextureTab
  int32_t collisionBufferSize = 20480;   // gCollisionBuffer, bytes; 0 = none
  float collisionTolerance = 0.5f;
  int32_t memTagPercentage = 95;         // 1..99: where the tag word sits in the work buffers
  int16_t anglePrecisionBits = 14;       // 4..16: bits of the angle tables
  uint8_t mipMapTextures = 0;
  uint8_t checkZeroAlpha = 0;
  uint8_t softAlphaTextures = 0;
  int16_t rendererKind = qv_kRendererSoftware;
  uint8_t vblSync = 1;
  uint8_t memTagging = 1;
  int16_t angleShift = 6;                // 16 - anglePrecisionBits, recomputed by the math start
  qv_VRAMAccessProc vramAccessProc = nullptr;
  qv_SwapScreenBufferProc swapScreenBufferProc = nullptr;
  qv_RandomProc randomProc = nullptr;
  qv_ProgressProc progressProc = nullptr;
  uint8_t clearClientPointers = 0;       // initialisers also clear their record's clientData word
  int32_t maxNonFlatPrims = 0;           // maxProjPrims + 16, computed by qv_SetAppPrefs
  uint8_t dotPrimListOption = 0;
  uint8_t allowTextureMaterialConflict = 0;  // the software renderer lets a material's secondary texture
                                             // decide the mode of a texture that conflicts with it
};

// The one global record.
extern qv_AppPrefsRecord qv_AppPrefs;

// Read access for code that must not change the preferences.
inline const qv_AppPrefsRecord& qv_GetAppPrefsRef() { return qv_AppPrefs; }

// Copies the whole record out. 106 for null.
bool qv_GetAppPrefs(qv_AppPrefsRecord* out);
// Checks (106 null, 101 engine started, 110 memTagPercentage outside 1..99) and copies the whole
// record in, then sets maxNonFlatPrims to maxProjPrims + 16. False (record unchanged) on a failed check.
bool qv_SetAppPrefs(const qv_AppPrefsRecord* prefs);
// Puts the defaults back (for tests and a fresh start of the program's state).
void qv_ResetAppPrefs();

// The tag word that marks the "full" point of a work buffer ("mTag").
constexpr uint32_t qv_kMemTag = 0x6D546167u;
// Where the tag word of a buffer of `size` bytes sits: (size - 4) × percentage / 100.
constexpr int32_t qv_MemTagOffset(int32_t size, int32_t percentage) {
  return static_cast<int32_t>((static_cast<int64_t>(size) - 4) * percentage / 100);
}

// ---- Private statistics of the software renderer's main work buffer ----------------------------

constexpr int qv_kPrivateStatStages = 5;
struct qv_PrivateStatistics {
  int32_t level[qv_kPrivateStatStages];       // bytes used at each stage this frame
  int32_t percentage[qv_kPrivateStatStages];  // of mainWorkBufferSize
  int32_t maximum[qv_kPrivateStatStages];     // highest percentage since the start
};
extern qv_PrivateStatistics gPrivateStatistics;

void qv_ResetPrivateStatistics();
// Percentages of the five levels (integer division by mainWorkBufferSize) and their maxima.
void qv_ProcessPrivateStatistics();
