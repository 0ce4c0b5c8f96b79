/*
 * Supplies a table of back end procedures that record calls instead of drawing. Entries put their
 * arguments into one shared record and pass through note, which logs the operation and may raise a
 * code the test has planned; those that return a flag go through answer, which adds the test's
 * chosen result. Defining or releasing a texture and creating a shape go on to real effects only
 * when no code was raised. Tests set their answers after qv_UseTestBackEnd, because installing the
 * table clears the record.
 */
#include "engine/testkit/test_back_end.h"

#include <algorithm>
#include <cstring>

#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/opengl/opengl_back_end.h"
#include "engine/scene/renderer_dispatch.h"
#include "engine/soft/soft_back_end.h"

namespace {

// One record for the whole program, built on first use, so it does not depend on the order in
// which static objects are initialised.
qv_TestBackEndState& state() {
  static qv_TestBackEndState instance;
  return instance;
}

// The kind whose back end the test back end stands in for (qv_UseTestBackEnd); its shape creation
// needs no GL, so shapes are created by that kind's own code and come out exactly as they would.
int16_t gServedKind = qv_kRendererOpenGL;

// Records the call; raises the code the test asked for on this operation. True when it raised.
bool note(qv_BackEndOp op) {
  // Logged before the raise check, so a call that fails on request still counts in the record.
  qv_TestBackEndState& s = state();
  s.calls.push_back(op);
  // A raiseOn of 0 or below means no code is planned. It is put back to -1 before qv_Error, so one
  // request raises once: with raiseOp DrawRect and raiseOn 106, the first drawRect raises 106 and
  // returns false, and the second answers as usual.
  if (s.raiseOp == op && s.raiseOn > 0) {
    int16_t code = s.raiseOn;
    s.raiseOn = -1;
    qv_Error(code);
    return true;
  }
  return false;
}

// note runs first, so the call is logged whatever the result; a raised code gives false even when
// result is true.
bool answer(qv_BackEndOp op) { return !note(op) && state().result; }

// The lambdas capture nothing, so whatever must outlast a call goes into state(), and the served
// kind comes from gServedKind.
const qv_BackEndProcs kProcs = {
    .initIM =
        [] {
          // The merge marks are cleared even when the start is about to raise a code, so a half
          // defined later is not merged into one from an earlier run.
          qv_TestBackEndResetTextures();
          note(qv_BackEndOp::InitIM);
        },
    .exitIM = [] { note(qv_BackEndOp::ExitIM); },
    .resizeWorkBuffer =
        [](int32_t size) {
          state().value = size;
          note(qv_BackEndOp::ResizeWorkBuffer);
        },
    .clearViewPort =
        [](qv_ViewPort* viewPort) {
          state().viewPort = viewPort;
          note(qv_BackEndOp::ClearViewPort);
        },
    .initRasterizer =
        [](qv_ViewPort* viewPort) {
          state().viewPort = viewPort;
          return answer(qv_BackEndOp::InitRasterizer);
        },
    .rasterizePrimitives =
        [](qv_ViewPort* viewPort) {
          state().viewPort = viewPort;
          note(qv_BackEndOp::RasterizePrimitives);
        },
    .swapBuffers =
        [](int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g) {
          const int32_t values[7] = {a, b, c, d, e, f, g};
          std::copy(values, values + 7, state().swapValues);
          note(qv_BackEndOp::SwapBuffers);
        },
    .defineTexture =
        [](int16_t id, qv_TextureInfo* info) {
          state().textureId = id;
          state().textureInfo = info;
          // The order matters: after a raised code or a false result the slot is left untouched.
          // Otherwise the checks of qv_TestBackEndDefineTexture decide the answer.
          return answer(qv_BackEndOp::DefineTexture) && qv_TestBackEndDefineTexture(id, info);
        },
    .releaseTexture =
        [](int16_t id) {
          state().textureId = id;
          // A planned failure leaves the slot in use. The result flag plays no part, because a
          // release returns nothing.
          if (!note(qv_BackEndOp::ReleaseTexture)) qv_TestBackEndReleaseTexture(id);
        },
    .setTextureWrap =
        [](int16_t id, int32_t flags) {
          state().textureId = id;
          state().value = flags;
          note(qv_BackEndOp::SetTextureWrap);
        },
    .refreshTexturePalette =
        [](int16_t id, int32_t argument) {
          state().textureId = id;
          state().value = argument;
          note(qv_BackEndOp::RefreshTexturePalette);
        },
    .checkViewPortChanged =
        [](qv_ViewPort* viewPort) {
          state().viewPort = viewPort;
          return answer(qv_BackEndOp::CheckViewPortChanged);
        },
    .blitSpriteTexture =
        [](int16_t id, const void*, float, uint16_t, int32_t argument, const void*) {
          state().textureId = id;
          state().value = argument;
          return answer(qv_BackEndOp::BlitSpriteTexture);
        },
    .drawRect =
        [](int32_t x, int32_t y, int32_t width, int32_t height, uint8_t red, uint8_t green, uint8_t blue,
           void* imageBase, int32_t rowBytes, int32_t bufferFlags) {
          qv_TestBackEndState& s = state();
          s.rect[0] = x;
          s.rect[1] = y;
          s.rect[2] = width;
          s.rect[3] = height;
          s.rgb[0] = red;
          s.rgb[1] = green;
          s.rgb[2] = blue;
          s.imageBase = imageBase;
          s.rowBytes = rowBytes;
          s.bufferFlags = bufferFlags;
          return answer(qv_BackEndOp::DrawRect);
        },
    .getTexel =
        [](int16_t id, int32_t x, int32_t y, uint8_t colour[4]) {
          state().textureId = id;
          // Only the first two places of rect change, so the last two still hold what an earlier
          // drawRect or setScreenSize wrote.
          state().rect[0] = x;
          state().rect[1] = y;
          // On a false answer colour is not written, and the caller's four bytes keep their
          // content.
          if (!answer(qv_BackEndOp::GetTexel)) return false;
          std::memcpy(colour, state().texel, 4);
          return true;
        },
    .setScreenSize =
        [](int32_t width, int32_t height) {
          state().rect[2] = width;
          state().rect[3] = height;
          note(qv_BackEndOp::SetScreenSize);
        },
    .printTexMemInfo =
        [](qv_PrintfProc print) {
          note(qv_BackEndOp::PrintTexMemInfo);
          print("test back end: no texture memory.\n");
        },
    .bitmapToTexture =
        [](int16_t id, void*, int32_t, int32_t, int32_t, int16_t, int32_t valueA, int32_t, int32_t, int32_t) {
          state().textureId = id;
          state().value = valueA;
          return answer(qv_BackEndOp::BitmapToTexture);
        },
    .newShape =
        [](qv_Shape* shape) {
          state().shape = shape;
          if (note(qv_BackEndOp::NewShape)) return;
          // Every kind other than software, Glide and Direct3D included, gets its shapes from the
          // OpenGL table. A table without newShape leaves the shape as it came.
          const qv_BackEndProcs& real = gServedKind == qv_kRendererSoftware ? qv_SoftBackEnd() : qv_OpenGLBackEnd();
          if (real.newShape != nullptr) real.newShape(shape);
        },
};

}  // namespace

int qv_TestBackEndState::count(qv_BackEndOp op) const {
  return static_cast<int>(std::count(calls.begin(), calls.end(), op));
}

qv_TestBackEndState& qv_TestBackEnd() { return state(); }

// Assigning a fresh record also cancels a planned code and sets result back to true. The served
// kind and the texture merge marks are not part of the record and stay.
void qv_ResetTestBackEnd() { state() = qv_TestBackEndState{}; }

const qv_BackEndProcs& qv_TestBackEndProcs() { return kProcs; }

void qv_UseTestBackEnd(int16_t kind) {
  qv_ResetTestBackEnd();
  // One value serves the whole program, so installing for a second kind also changes whose shape
  // code an earlier installation uses. Calling qv_SetBackEndProcs directly leaves it as it was.
  gServedKind = kind;
  qv_SetBackEndProcs(kind, &kProcs);
}
