// The display record of the video layer, qvu_VRAM: where the frame buffer is, how its pixels are
// packed, what the display is. The driver in use fills it; the other drivers fill it with defaults.
#pragma once

#include <cstdint>

struct qvu_VideoMode;

constexpr int qvu_kVRAMDriverNameSize = 65;  // up to 64 characters and the zero

struct qvu_VRAMRecord {
  void* baseAddress;           // first byte of the frame buffer (text ports, software pictures)
  int32_t rowBytes;            // bytes from one pixel row to the next
  uint8_t valid;               // the record was filled
  uint8_t queryAnswered;       // the video-memory query was answered
  int32_t totalVideoMemory;    // bytes, -1 when unknown
  int32_t freeVideoMemory;     // bytes, -1 when unknown
  char driverName[qvu_kVRAMDriverNameSize];  // "[not set]" while no driver runs
  int32_t width;
  int32_t height;
  int16_t depth;
  uint16_t redMask;
  uint16_t greenMask;
  uint16_t blueMask;
  int16_t redBits;
  int16_t greenBits;
  int16_t blueBits;
  uint8_t exclusive;           // full screen
  uint8_t offscreen;           // the driver draws into a back buffer
  int16_t offscreenWidth;
  int16_t offscreenHeight;
  uint8_t paletteOK;           // 1 once a driver set the record up
};

extern qvu_VRAMRecord qvu_VRAM;

// The record as at program start: nothing valid, sizes unknown, driver "[not set]".
void qvu_ResetVRAMRecord();

// For a mode whose driver is not the software layer (1): fills qvu_VRAM from the mode (no frame
// buffer: base and row bytes 0; width, height, depth; masks 0x7C00, 0x03E0, 0x001F with their bit
// counts; paletteOK; the offscreen flag, offscreen size 0 x 0) and marks it valid. Nothing for
// driver 1; 106 for a null mode.
void qvu_InitVRAMDefaults(const qvu_VideoMode* mode);

// Copies qvu_VRAM to `destination`: 106 for null, 10002 while no driver set the record up.
void qvu_GetVRAM(qvu_VRAMRecord* destination);

// The race step's per-frame check of a display record: 106 for null; otherwise nothing to do, false.
bool qvu_CheckVRAMSize(const qvu_VRAMRecord* record);

