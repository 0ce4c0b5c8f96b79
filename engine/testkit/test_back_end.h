// A back end for tests: it draws nothing and needs no GL, records every call, and answers as the test
// sets. Engine tests put it in the place of a real back end with qv_UseTestBackEnd(kind) (or
// qv_SetBackEndProcs(kind, &qv_TestBackEndProcs())) and read what reached it.
//
// What it leaves behind in texture slots is what a real back end leaves (test_back_end_textures.cpp:
// size, depth, mode, size class, alpha flag, merged solid/alpha halves, unused after a release), so
// tests of the texture table see the same slots. Shapes are created by the shape code of the kind it
// stands in for (software or OpenGL), so they come out as that back end leaves them.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/data/back_end.h"

enum class qv_BackEndOp : int {
  InitIM,
  ExitIM,
  ResizeWorkBuffer,
  ClearViewPort,
  InitRasterizer,
  RasterizePrimitives,
  SwapBuffers,
  DefineTexture,
  ReleaseTexture,
  SetTextureWrap,
  RefreshTexturePalette,
  CheckViewPortChanged,
  BlitSpriteTexture,
  DrawRect,
  GetTexel,
  SetScreenSize,
  PrintTexMemInfo,
  BitmapToTexture,
  NewShape,
  Count
};

struct qv_TestBackEndState {
  // Every call in order.
  std::vector<qv_BackEndOp> calls;
  // The arguments of the last call that carried them.
  int16_t textureId = -1;
  int32_t value = 0;  // size, wrap flags, palette argument, ...
  qv_ViewPort* viewPort = nullptr;
  qv_TextureInfo* textureInfo = nullptr;
  qv_Shape* shape = nullptr;
  int32_t rect[4] = {0, 0, 0, 0};  // x, y, width, height of a rectangle or (x, y) of a texel
  uint8_t rgb[3] = {0, 0, 0};
  void* imageBase = nullptr;
  int32_t rowBytes = 0;
  int32_t bufferFlags = 0;
  int32_t swapValues[7] = {0, 0, 0, 0, 0, 0, 0};
  // Answers.
  bool result = true;                        // of every operation with a flag
  uint8_t texel[4] = {0, 0, 0, 0};           // what a texel read gives
  int16_t raiseOn = -1;                      // a code raised by the next call of `raiseOp`
  qv_BackEndOp raiseOp = qv_BackEndOp::Count;

  int count(qv_BackEndOp op) const;
};

// The record of the test back end, cleared by qv_ResetTestBackEnd.
qv_TestBackEndState& qv_TestBackEnd();
void qv_ResetTestBackEnd();
// Its table.
const qv_BackEndProcs& qv_TestBackEndProcs();
// The texture slot effects, called by the test back end's texture operations (and reset by its start).
bool qv_TestBackEndDefineTexture(int16_t id, qv_TextureInfo* info);
void qv_TestBackEndReleaseTexture(int16_t id);
void qv_TestBackEndResetTextures();

// Puts the test back end in the place of `kind`'s table (and clears its record); qv_SetBackEndProcs
// (kind, nullptr) puts the real one back.
void qv_UseTestBackEnd(int16_t kind);
