// The software rasterizer's memory: the main work buffer that each frame fills from its start (bucket
// entries, crossings, spans, deltas, segment lists) with the guard word that marks its limit, the
// fixed tables sized from the preferences, and the per-view-port tables sized from the largest view
// port seen. Also the frame records that live in the work buffer and the globals the stages share.
//
// Preference names: maxPrimIDs is qv_AppPrefs.maxProjPrims, memTagPercent memTagPercentage, memTagOn
// memTagging, maxViewPortDots maxProjDots.
//
// Work buffer layout during a frame, from gWorkStart (gMainWorkBuffer rounded up to 16), each stage's
// end rounded up to 16: X-bucket entries (mesh entry), crossings (one line after another, each line
// ended by id -1), the filter's scratch tables, the span buffer (pairs {x, value} ended by -1), the
// delta buffer, the texture segment lists. The guard word sits at gMainWorkTag, (mainWorkBufferSize -
// 4) x memTagPercentage / 100 rounded up to 4 bytes; frame data may run past it into the reserve
// behind it. Every carve is checked against the buffer's real end before anything is written: past it
// the carve reports 402 and the frame is abandoned.
#pragma once

#include <cstddef>
#include <cstdint>

struct qv_ViewPort;
struct qv_ProjectedDot;

// ---- Frame records ----------------------------------------------------------------------------------
// Links and list heads of X-bucket and Y-bucket lists are byte offsets from gMainWorkBuffer;
// kSoftNoEntry ends a list.
inline constexpr uint32_t kSoftNoEntry = 0xFFFFFFFFu;

struct XBucketEntry {  // 12 bytes
  uint32_t next;       // next entry of the same list
  float ooz;           // 1/z at the crossing
  int32_t key;         // line << 16 | id while in an X bucket; column << 16 | id in a Y bucket
};
static_assert(sizeof(XBucketEntry) == 12);

struct Crossing {  // 8 bytes
  int16_t id;      // primitive id; -1 ends the line
  int16_t x;       // column
  float ooz;
};
static_assert(sizeof(Crossing) == 8);

inline constexpr uint32_t kGuardWord = 0x6D546167u;  // "mTag"
inline constexpr int32_t kSpanLineEnd = -1;
inline constexpr int32_t kConsumedX = 0x7FFFFFFF;    // a delta pair a later stage has taken
inline constexpr int32_t kNoDrawValue = 0x3FFFFFFF;  // values from here up are never filled flat
inline constexpr int32_t kFirstTexturedValue = 0x40000010;

// ---- Buffers ------------------------------------------------------------------------------------------
extern uint8_t* gMainWorkBuffer;
extern uint8_t* gMainWorkLimit;   // the limit mark
extern uint8_t* gMainWorkTag;     // the guard word (null with memTagging off)
extern uint8_t* gMainWorkEnd;     // one past the buffer's last byte

extern int32_t* gTexIDtoTexSegCntTab;     // maxPrimIDs counts
extern uint8_t* gTexIDtoTexSegGroupTab;   // maxPrimIDs x 12 bytes
extern uint32_t* gIDtoSegStart;           // maxPrimIDs: open crossing (its index in the line + 1), 0 none
extern int32_t* gIDtoSpanNbr;             // maxPrimIDs: open crossing's index in the line, -1 none
extern uint8_t* gTempLumTab;              // 2048 bytes
extern qv_ProjectedDot* gOffsetOrForceDepthDotsBuff;  // gOffsetDotsCapacity dots
extern int32_t gOffsetDotsCapacity;       // maxShapeDots + room for one polygon's clip dots
extern int32_t* gVertexClipBuff[2];       // gVertexClipCapacity indices each
extern int32_t gVertexClipCapacity;       // maxPolyDots + 8

extern uint32_t* gXBucketTab;             // gXBucketCap list heads
extern uint32_t* gYBucketTab;             // gYBucketCap list heads
extern int32_t* gEdgeBlurLineBuff;        // gXBucketCap pairs
extern int32_t* gZBuffIDTab;              // gXBucketCap ids
extern float* gZBuffZTab;                 // gXBucketCap 1/z values
extern float* gZBuffZTexel;               // gZBuffZTexelWidth x gYBucketCap (visibility mode 2 only)
extern int32_t gXBucketCap;               // -1 while none
extern int32_t gYBucketCap;
extern int32_t gZBuffZTexelWidth;

// ---- Per-frame state -------------------------------------------------------------------------------------
extern uint8_t* gWorkStart;
extern uint8_t* gWorkCursor;
extern uint8_t* gSpanDestBase;            // the view port's first image pixel
extern uint8_t gSoftMipMapping;           // the view port's softFlag
extern uint8_t gSoftFogOn;
extern float gSoftYon;

// ---- Operations of the back end --------------------------------------------------------------------------
// Back-end start: checks the guarded blocks, then allocates the main work buffer (releasing one
// already held) with its limit and guard word, and the fixed tables ("gTexIDtoTexSegCntTab",
// "gTexIDtoTexSegGroupTab", "gIDtoSegStart" all 0, "gIDtoSpanNbr" all -1, "gTempLumTab",
// "gOffsetOrForceDepthDotsBuff", "gVertexClipBuff[0]", "gVertexClipBuff[1]"); no view-port tables yet.
void qv_Soft_LayoutMainWorkBuffer();
// Releases the main work buffer, stores newSize as mainWorkBufferSize, allocates that many bytes and
// places limit and guard word. A failed allocation (153) leaves no buffer: frames report 402 until a
// resize succeeds.
void qv_Soft_ResizeMainWorkBuffer(int32_t newSize);
// Back-end exit: releases every buffer above (in that order), stopping at the first failure.
void qv_Soft_ReleaseWorkBuffers();
// 402 when memTagging is on and the guard word is damaged. True when intact.
bool CheckWorkBufferTag();

// ---- Carving (frame stages) -----------------------------------------------------------------------------
// `bytes` from gWorkCursor, which advances; null with 402 when they would pass the buffer's end (or no
// buffer exists).
uint8_t* qv_SoftTake(size_t bytes);
// True when `bytes` more fit between gWorkCursor and the buffer's end; else 402 and false.
bool qv_SoftRoom(size_t bytes);
// Rounds gWorkCursor up to 16 (never past the buffer's end).
void qv_SoftAlignCursor();
// The byte offset of a work-buffer address (list links), and back.
inline uint32_t qv_SoftOffset(const void* address) {
  return static_cast<uint32_t>(static_cast<const uint8_t*>(address) - gMainWorkBuffer);
}
inline XBucketEntry* qv_SoftEntry(uint32_t offset) {
  return reinterpret_cast<XBucketEntry*>(gMainWorkBuffer + offset);
}
// Guard word and guarded blocks after a stage: false (with the code set) when either failed.
bool qv_SoftStageChecks();
