// The OpenGL back end's frame: the view port's rasterizer start with projection and fog, the clear,
// and the frame's drawing through the hardware draw path.
#include <GL/gl.h>

#include "engine/base/errors.h"
#include "engine/base/memory.h"
#include "engine/opengl/card_class.h"
#include "engine/opengl/gl_state.h"
#include "engine/opengl/ogl_system.h"
#include "engine/opengl/opengl_mesh.h"
#include "engine/opengl/opengl_setup.h"
#include "engine/scene/color_port.h"
#include "engine/scene/pipeline.h"
#include "engine/scene/proc_prim.h"
#include "engine/scene/tesselator.h"
#include "engine/scene/viewport.h"

namespace {

// The view-port checks of the frame operations: false (with 106, 407, 502, 501) or for an inactive
// view port or a back end that cannot draw (no video, not set up).
bool frameReady(qv_ViewPort* viewPort, bool needColorPort) {
  QV_REQUIRE_PTRS(false, viewPort);
  QV_REQUIRE(viewPort->state == kViewPortCreated, qv_ViewPortWasntNewed, false);
  // An inactive view port is no error: the operation just does nothing.
  if (viewPort->active == 0) return false;
  if (needColorPort) {
    QV_REQUIRE(DaColorPort != nullptr, qv_ColorPortWasntSet, false);
    QV_REQUIRE(DaColorPort->state == kColorPortCreated, qv_ColorPortWasntNewed, false);
  }
  // This comes before the set-up test, so without a started video the frame calls stay silent,
  // while a started but not set up back end raises its error.
  if (!gOGL.videoStarted) return false;
  QV_REQUIRE(gOGL.setUp, qv_OGLWasntInitialized, false);
  return true;
}

void setClearColour(const qv_ViewPort* viewPort) {
  glClearColor(viewPort->backColor[0] / 255.0f, viewPort->backColor[1] / 255.0f, viewPort->backColor[2] / 255.0f,
               viewPort->backColor[3] / 255.0f);
}

void viewportAndScissor() {
  const GLint x = static_cast<GLint>(gOGL.rectX);
  // GL counts y from the bottom: in a window 600 high, a rectangle at y 50 with height 400 starts
  // at 150.
  const GLint y = static_cast<GLint>(gOGL.windowHeight - gOGL.rectHeight - gOGL.rectY);
  const GLsizei width = static_cast<GLsizei>(gOGL.rectWidth);
  const GLsizei height = static_cast<GLsizei>(gOGL.rectHeight);
  glViewport(x, y, width, height);
  // glClear ignores the viewport and obeys the scissor, so both get the same rectangle to keep a
  // clear inside the view port.
  glScissor(x, y, width, height);
}

void enableClientArrays() {
  qv_OGLVertex* vertices = gOGL.burstVertices;
  glEnableClientState(GL_VERTEX_ARRAY);
  // GL keeps these addresses and reads the burst buffer when triangles are drawn, so the buffer
  // must stay where it is until the pointers are set again.
  glVertexPointer(4, GL_FLOAT, sizeof(qv_OGLVertex), &vertices[0].x);
  glColorPointer(4, GL_FLOAT, sizeof(qv_OGLVertex), &vertices[0].r);
  if (gOGL.textureUnits >= 2) {
    QV_CALL(qv_OS_OpenGL_ActiveClientTexture(1), );
    glTexCoordPointer(2, GL_FLOAT, sizeof(qv_OGLVertex), &vertices[0].u1);
    // Unit 0 must be selected again, or the pointer call below would replace unit 1's coordinates.
    QV_CALL(qv_OS_OpenGL_ActiveClientTexture(0), );
  }
  glTexCoordPointer(2, GL_FLOAT, sizeof(qv_OGLVertex), &vertices[0].u0);
}

}  // namespace

void qv_OGL_UpdateViewRect(qv_ViewPort* viewPort) {
  const float x = static_cast<float>(viewPort->x);
  const float y = static_cast<float>(viewPort->y);
  const float width = static_cast<float>(viewPort->width);
  const float height = static_cast<float>(viewPort->height);
  if (x == gOGL.rectX && y == gOGL.rectY && width == gOGL.rectWidth && height == gOGL.rectHeight) return;
  gOGL.rectX = x;
  gOGL.rectY = y;
  gOGL.rectWidth = width;
  gOGL.rectHeight = height;
  // The size is cut at the window's edge: x 100 and width 600 in a 640 window leave 540. The cut
  // size is what gets stored, so such a rectangle fails the comparison above and is worked out
  // anew each time.
  if (gOGL.rectWidth > gOGL.windowWidth - x) gOGL.rectWidth = static_cast<float>(gOGL.windowWidth) - x;
  if (gOGL.rectHeight > gOGL.windowHeight - y) gOGL.rectHeight = static_cast<float>(gOGL.windowHeight) - y;
}

bool qv_OGL_InitRasterizer(qv_ViewPort* viewPort) {
  QV_TRACE("qv_OGL_InitRasterizer");
  if (!frameReady(viewPort, true)) return false;
  gOGL.viewPort = viewPort;
  // Ends screen drawing; the next qv_OGL_Begin2D sets up its projection again.
  gOGL.twoD = false;
  QV_CALL(qv_SetViewPortGlobals(viewPort), false);
  // Read after qv_SetViewPortGlobals. FormatMeshDots multiplies by these reciprocals to turn
  // projected dots back into view-space positions.
  gOGL.invXScale = 1.0f / gPipelineState.xScale;
  gOGL.invYScale = 1.0f / gPipelineState.yScale;
  qv_OGL_UpdateViewRect(viewPort);
  // The tesselator hands the triangles of concave polygons to TessTriProc, which adds them to the
  // burst.
  qv_SetTesselatorCallback(TessTriProc);
  QV_CALL(qv_CheckAllPointers(false), false);
  QV_CALL(qv_OGL_ResetStateCache(), false);

  gOGL.hither = viewPort->hither;
  gOGL.yon = viewPort->yon;
  const double scale = viewPort->projScale;
  // Half the near plane's width: 640 pixels, hither 10 and scale 500 give 640.1 * 10 / 500 * 0.5 =
  // 6.401. The extra 0.1 pixel widens the view slightly.
  const double h = (gOGL.rectWidth + 0.1) * gOGL.hither / scale * 0.5;
  const double v = gOGL.hither * (gOGL.rectHeight + 0.1) / scale * 0.5;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // The far plane lies 5% beyond yon, so dots at yon itself are not clipped: 1000 becomes 1050.
  glFrustum(-h, h, -v, v, gOGL.hither, gOGL.yon * 1.05);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();

  viewportAndScissor();
  glDrawBuffer(GL_BACK);
  // Must come before the clear, which would otherwise wipe the whole window.
  glEnable(GL_SCISSOR_TEST);
  setClearColour(viewPort);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  QV_CALL(enableClientArrays(), false);
  QV_CALL(qv_OGL_SetupFog(viewPort), false);
  gOGLMesh.fill = 0;
  gOGLMesh.meshFirst = 0;
  gOGLMesh.meshCount = 0;
  // Node pointers belong to the frame that set them; FormatMeshDots would otherwise read the
  // previous frame's last node.
  gOGLMesh.lastNode = nullptr;
  return qv_OGL_CheckGLError();
}

void qv_OGL_SetupFog(qv_ViewPort* viewPort) {
  QV_TRACE("qv_OGL_SetupFog");
  QV_REQUIRE_PTRS(, viewPort);
  if (!gOGL.videoStarted) return;
  if (viewPort->fogOn == 0) {
    gOGL.fog = true;  // the cache is set again below, whatever it held
    qv_OGL_SetFogEnable(false);
    return;
  }
  // The cache is set to the opposite value so that the call below is not taken for a repeat.
  gOGL.fog = false;
  qv_OGL_SetFogEnable(true);
  glFogi(GL_FOG_MODE, GL_LINEAR);
  glFogf(GL_FOG_DENSITY, 1.0f);
  glFogf(GL_FOG_START, static_cast<float>(static_cast<uint32_t>(viewPort->fogStart)));
  glFogf(GL_FOG_END, static_cast<float>(static_cast<uint32_t>(viewPort->fogEnd)));
  // Without a colour port the fog is black. Otherwise it takes the port's background, not the view
  // port's.
  GLfloat colour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (DaColorPort != nullptr) {
    for (int i = 0; i < 3; ++i) colour[i] = DaColorPort->backColor[i] / 255.0f;
  }
  glFogfv(GL_FOG_COLOR, colour);
  qv_OGL_CheckGLError();
}

void qv_OGL_ClearViewPort(qv_ViewPort* viewPort) {
  QV_TRACE("qv_OGL_ClearViewPort");
  // No colour port is needed, because the clear colour comes from the view port.
  if (!frameReady(viewPort, false)) return;
  setClearColour(viewPort);
  if (gOGLCardClass != qv_kCard3dfx) {
    qv_OGL_UpdateViewRect(viewPort);
    viewportAndScissor();
    glEnable(GL_SCISSOR_TEST);
  }
  // Only the colours are cleared; the depth values of the frame stay.
  glClear(GL_COLOR_BUFFER_BIT);
  qv_OGL_CheckGLError();
}

void qv_OGL_RasterizePrimitives(qv_ViewPort* viewPort) {
  QV_TRACE("qv_OGL_RasterizePrimitives");
  if (!frameReady(viewPort, true)) return;
  QV_CALL(qv_CheckAllPointers(false), );
  glEnable(GL_DEPTH_TEST);
  // Equal depth must pass: the environment map's second pass in SendBurstTris draws the same
  // triangles again.
  glDepthFunc(GL_LEQUAL);
  // Solid primitives go first so that translucent ones blend over them. With direct off, smooth
  // triangles index a copy of the whole mesh in the burst; with it on, each brings its own three
  // vertices from the mesh store.
  gOGLMesh.direct = false;
  QV_CALL(qv_DrawSolidPrimitives(gAlphaPrimCount), );
  gOGLMesh.direct = true;
  QV_CALL(qv_DrawAlphaPrimitives(), );
  QV_CALL(qv_CheckAllPointers(false), );
  qv_OGL_CheckGLError();
}
