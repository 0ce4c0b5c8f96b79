/*
 * Brings the OpenGL back end up and down in two layers that share the gOGL record. The video layer
 * opens the context, takes the window's real size and sorts the card into a class; the second
 * layer allocates the texture entries and the mesh and burst arrays and installs the draw
 * procedures. The second layer also works without video, but it sets the initial OpenGL state only
 * when the video is already started, so the video start comes first when something is to be drawn.
 * Each layer has its own flag, videoStarted and setUp, which the texture code tests before it
 * touches OpenGL or the tables.
 */
#include "engine/opengl/opengl_setup.h"

#include <GL/gl.h>

#include <string>

#include "engine/base/errors.h"
#include "engine/base/game_hooks.h"
#include "engine/base/prefs.h"
#include "engine/data/texture_table.h"
#include "engine/base/trace_log.h"
#include "engine/opengl/card_class.h"
#include "engine/opengl/gl_state.h"
#include "engine/opengl/ogl_system.h"
#include "engine/opengl/opengl_mesh.h"
#include "engine/opengl/opengl_textures.h"
#include "engine/base/statistics.h"
#include "platform/gl_window.h"

namespace {

// Copies of the driver's strings, so the accessors stay valid after the context is closed; the
// video stop leaves them as they are.
std::string gVendor;
std::string gRenderer;

// glGetString gives null on an error, and a std::string can't be assigned from null.
const char* glText(GLenum name) {
  const GLubyte* text = glGetString(name);
  return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

void logCard() {
  const std::string vendorLine = "Vendor name: " + gVendor + "\n";
  const std::string rendererLine = "Hardware name: " + gRenderer + "\n";
  debugLogTextNoop("---GRAPHICS CARD:\n");
  debugLogTextNoop(vendorLine.c_str());
  debugLogTextNoop(rendererLine.c_str());
  if (gOGLCardClass == qv_kCardIntel || gOGLCardClass == qv_kCardIntel740) debugLogTextNoop("-->INTEL CARD\n");
  qvu_LogComment(vendorLine.c_str());
  qvu_LogComment(rendererLine.c_str());
}

// The OpenGL state the back end starts every run with.
void initialGLState() {
  QV_CALL(qv_OS_OpenGL_SetVBLSync(qv_AppPrefs.vblSync != 0), );
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  // With alignment 1 OpenGL takes rows as tightly packed; its default of 4 would expect padding
  // after rows whose byte length isn't a multiple of 4.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // When the alpha test is on, an alpha of 12 (12 / 255 = 0.047) is dropped and 13 (0.051) is
  // drawn.
  glAlphaFunc(GL_GREATER, 0.05f);
  // Pixel transfer scaling acts on texture uploads and on read-backs alike; results are clamped to
  // 1, so full alpha stays full.
  if (gOGLCardClass == qv_kCardRage || gOGLCardClass == qv_kCardMatrox) glPixelTransferf(GL_ALPHA_SCALE, 1.001f);
  glDrawBuffer(GL_BACK);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glEnable(GL_DITHER);
  qv_OGL_CheckGLError();
}

}  // namespace

bool qv_OGL_HasOpenGL() {
  QV_TRACE("qv_OGL_HasOpenGL");
  return platform::openGLLibraryPresent();
}

const char* qv_OGL_VendorString() { return gVendor.c_str(); }
const char* qv_OGL_RendererString() { return gRenderer.c_str(); }

void qv_OGL_InitVRAM(qvu_VideoMode* mode) {
  QV_TRACE("qv_OGL_InitVRAM");
  QV_REQUIRE_PTRS(, mode);
  QV_REQUIRE(!gOGL.videoStarted, qv_OGLVRAMAlreadyInitialized, );
  QV_REQUIRE(qv_OGL_HasOpenGL(), qv_OGLLibOrCardNotPresent, );
  qv_OSOpenGLResult result{};
  QV_CALL(qv_OS_OpenGL_Init(&result, mode->depth, mode->width, mode->height), );
  gOGL.windowWidth = result.clientRect.right - result.clientRect.left;
  gOGL.windowHeight = result.clientRect.bottom - result.clientRect.top;
  // Taken before the mode's depth is overwritten with 16 below: the texture formats are chosen by
  // the depth the caller asked for.
  gOGL.depthAsked = mode->depth;
  // The game draws into its window: the window's size is the display's for it.
  mode->width = static_cast<int16_t>(gOGL.windowWidth);
  mode->height = static_cast<int16_t>(gOGL.windowHeight);
  mode->depth = 16;

  // The strings can be read only now that a context exists, and the card class must be known
  // before qv_OGL_InitIM and the first texture definition use it.
  gVendor = glText(GL_VENDOR);
  gRenderer = glText(GL_RENDERER);
  gOGLCardClass = qv_OGL_CardClass(gVendor.c_str(), gRenderer.c_str());
  logCard();

  gOGL.textureUnits = result.textureUnits;
  mode->textureUnits = result.textureUnits;
  gOGL.paletted = 0;
  // 256 stands if the query fails and writes nothing.
  GLint largest = 256;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  gOGL.maxTextureSize = largest;
  mode->maxTextureWidth = largest;
  mode->maxTextureHeight = largest;
  gOGL.rectX = gOGL.rectY = gOGL.rectWidth = gOGL.rectHeight = 0.0f;
  gOGL.videoStarted = true;
  qv_OGL_CheckGLError();
}

void qv_OGL_ExitVRAM() {
  QV_TRACE("qv_OGL_ExitVRAM");
  if (!gOGL.videoStarted) return;
  QV_CALL(qv_OS_OpenGL_Exit(), );
  gOGL.videoStarted = false;
  // Display lists and textures die with the context, so their ids are dropped here and can't be
  // applied to a later one.
  gOGL.fontListBase = 0;
  gOGL.scratchTexture = -1;
  gOGL.texelReadId = -1;
}

void qv_OGL_InitIM() {
  QV_TRACE("qv_OGL_InitIM");
  QV_REQUIRE(!gOGL.setUp, qv_OGLAlreadyInitialized, );
  // Set before the first allocation, so that qv_OGL_ExitIM accepts a start that stopped part way.
  gOGL.setUpBegun = true;
  const qv_AppPrefsRecord& prefs = qv_AppPrefs;
  gOGL.textureCount = prefs.maxTextures > 0 ? prefs.maxTextures : 0;
  QV_CALL(qv_NewBuffer(gOGL.textures, sizeof(qv_OGLTextureEntry) * (gOGL.textureCount + 1), "gOGLTextureTab"), );
  for (int32_t i = 0; i < gOGL.textureCount; ++i) qv_OGL_InitTextureEntry(i);
  // A negative preference counts as 0, and the extra element keeps the size above zero.
  const size_t meshVertices = static_cast<size_t>(prefs.maxProjDots > 0 ? prefs.maxProjDots : 0) + 1;
  QV_CALL(qv_NewBuffer(gOGL.meshVertices, sizeof(qv_OGLVertex) * meshVertices, "gOGLMeshVertices"), );
  // Three entries per primitive plus two: 1000 primitives give 3002. The vertex and index arrays
  // share this capacity.
  gOGL.burstCapacity = 3 * (prefs.maxProjPrims > 0 ? prefs.maxProjPrims : 0) + 2;
  QV_CALL(qv_NewBuffer(gOGL.burstVertices, sizeof(qv_OGLVertex) * gOGL.burstCapacity, "gOGLBurstVertices"), );
  QV_CALL(qv_NewBuffer(gOGL.burstIndices, sizeof(uint32_t) * gOGL.burstCapacity, "gOGLBurstIndices"), );
  gOGL.scratch.init(1, false);
  gOGL.readBack.init(1, false);
  qv_OGL_InstallDrawProcs();
  gOGL.secondTexture = -1;
  gOGL.twoD = false;
  gOGL.blendMode = -1;
  gOGL.fog = false;
  if (gOGL.videoStarted) QV_CALL(initialGLState(), );
  qv_Statistics.hwNumTMUs = gOGL.textureUnits;
  gOGL.scratchTexture = -1;
  gOGL.texelReadId = -1;
  // Set last: until then the texture operations refuse every id.
  gOGL.setUp = true;
}

void qv_OGL_ExitIM() {
  QV_TRACE("qv_OGL_ExitIM");
  // A start that failed half way is released too (the engine stop runs whatever was allocated).
  QV_REQUIRE(gOGL.setUp || gOGL.setUpBegun, qv_OGLWasntInitialized, );
  // The font's 256 lists can be deleted only while their context lives, so this has an effect only
  // before qv_OGL_ExitVRAM.
  if (gOGL.videoStarted && gOGL.fontListBase != 0) {
    glDeleteLists(gOGL.fontListBase, 256);
    gOGL.fontListBase = 0;
  }
  gOGL.readBack.release();
  gOGL.scratch.release();
  qv_ReleaseBuffer(gOGL.burstIndices, "gOGLBurstIndices");
  qv_ReleaseBuffer(gOGL.burstVertices, "gOGLBurstVertices");
  qv_ReleaseBuffer(gOGL.meshVertices, "gOGLMeshVertices");
  qv_ReleaseBuffer(gOGL.textures, "gOGLTextureTab");
  gOGL.textureCount = 0;
  gOGL.burstCapacity = 0;
  gOGL.scratchTexture = -1;
  gOGL.texelReadId = -1;
  gOGL.setUp = false;
  gOGL.setUpBegun = false;
}

void qv_OGL_SwapScreenBuffer() {
  QV_TRACE("qv_OGL_SwapScreenBuffer");
  if (!gOGL.videoStarted) return;
  glFlush();
  qv_OS_OpenGL_SwapBuffers();
}

// Only the recorded size changes; neither the window nor the OpenGL viewport is touched.
void qv_OGL_SetScreenSize(int32_t width, int32_t height) {
  QV_TRACE("qv_OGL_SetScreenSize");
  gOGL.windowWidth = width;
  gOGL.windowHeight = height;
}
