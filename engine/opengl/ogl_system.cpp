/*
 * Ties the OpenGL back end to the platform's window and context. qv_OS_OpenGL_Init opens a main
 * window if none is open, creates the context, reports the sizes and probes for a second texture
 * unit. What it finds is kept in one SystemLayer, which the unit selection, swap and exit calls
 * read later, so Init must come before them. A failure to get a window or context ends the
 * program, while other failures are reported as errors.
 */
#include "engine/opengl/ogl_system.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <string>

#include "engine/base/errors.h"
#include "engine/base/game_hooks.h"
#include "engine/opengl/card_class.h"
#include "engine/opengl/gl_state.h"
#include "platform/display_modes.h"
#include "platform/gl_window.h"
#include "platform/main_window.h"
#include "platform/message_box.h"

const char* const qv_kOpenGLFailureTitle = "OpenGL error";
const char* const qv_kOpenGLFailureText =
    "Either your graphics card does not support OpenGL or its driver does not work properly.";

namespace {

struct SystemLayer {
  bool ownsWindow = false;  // the layer opened the main window itself
  bool context = false;
  int16_t textureUnits = 1;
  GLenum unitNames[2] = {GL_TEXTURE0_ARB, GL_TEXTURE1_ARB};
  PFNGLACTIVETEXTUREARBPROC activeTexture = nullptr;
  PFNGLCLIENTACTIVETEXTUREARBPROC clientActiveTexture = nullptr;
};

// The local static is built on the first call, so it does not depend on the order in which globals
// are initialised.
SystemLayer& layer() {
  static SystemLayer instance;
  return instance;
}

void* platformLookup(const char* name) { return platform::glProcAddress(name); }

// Never returns, so qv_OS_OpenGL_Init can go on after each check without testing again. A window
// the layer did not open is left alone.
[[noreturn]] void contextFailed(const std::string& reason) {
  SystemLayer& state = layer();
  if (state.ownsWindow) {
    platform::closeMainWindow();
    state.ownsWindow = false;
  }
  qvu_ShowCursor();
  platform::showMessageBox(qv_kOpenGLFailureTitle, qv_kOpenGLFailureText);
  (void)reason;  // the platform's own words stay out of the box, as the maker's do
  FatalClientError("");
}

}  // namespace

qv_MultitextureProbe qv_OS_OpenGL_ProbeMultitexture(const char* extensions, void* (*lookup)(const char* name)) {
  qv_MultitextureProbe probe{1, {GL_TEXTURE0_ARB, GL_TEXTURE1_ARB}, nullptr, nullptr};
  if (lookup == nullptr) return probe;
  if (qv_OGL_ExtensionListed(extensions, "GL_ARB_multitexture")) {
    void* active = lookup("glActiveTextureARB");
    void* client = lookup("glClientActiveTextureARB");
    // Both entry points are needed, since texture state and coordinate arrays are switched
    // separately. If one is missing, the search goes on to the next extension and at last to the
    // single-unit answer.
    if (active != nullptr && client != nullptr) return {2, {GL_TEXTURE0_ARB, GL_TEXTURE1_ARB}, active, client};
  }
  if (qv_OGL_ExtensionListed(extensions, "GL_SGI_multitexture")) {
    void* active = lookup("glSelectTextureSGIS");
    void* client = lookup("glSelectTextureCoordSetEXT");
    // This extension has its own unit names, which is why the names travel with the function
    // pointers.
    if (active != nullptr && client != nullptr) return {2, {0x83C6, 0x83C7}, active, client};
  }
  return probe;
}

void qv_OS_OpenGL_Init(qv_OSOpenGLResult* result, int32_t colorBits, int32_t width, int32_t height) {
  QV_TRACE("qv_OS_OpenGL_Init");
  QV_REQUIRE_PTRS(, result);
  SystemLayer& state = layer();
  std::string reason;
  if (!platform::isMainWindowOpen()) {
    platform::MainWindowSpec spec;
    spec.fullScreen = false;
    spec.width = width > 0 ? width : 640;
    spec.height = height > 0 ? height : 480;
    if (!platform::openMainWindow(spec, &reason)) contextFailed(reason);
    // Set only after the window has opened, so neither contextFailed nor qv_OS_OpenGL_Exit closes
    // a window that is not the layer's.
    state.ownsWindow = true;
  }
  // Only two depths are asked for: 24 colour bits become 32, and 15 become 16.
  if (!platform::createMainGLContext(colorBits > 16 ? 32 : 16, &reason)) contextFailed(reason);
  // OpenGL needs a current context to answer this; state.context stays false until the query has
  // succeeded.
  if (glGetString(GL_VERSION) == nullptr) contextFailed("no current context");
  state.context = true;

  *result = qv_OSOpenGLResult{};
  int clientWidth = 0;
  int clientHeight = 0;
  platform::mainWindowClientSize(&clientWidth, &clientHeight);
  result->clientRect = qvu_ScreenRect{0, 0, clientWidth, clientHeight};
  const platform::DisplayMode desktop = platform::desktopDisplayMode();
  result->screenRect = qvu_ScreenRect{0, 0, desktop.width, desktop.height};

  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  const qv_MultitextureProbe probe = qv_OS_OpenGL_ProbeMultitexture(extensions, platformLookup);
  state.textureUnits = probe.units;
  state.unitNames[0] = probe.unitNames[0];
  state.unitNames[1] = probe.unitNames[1];
  state.activeTexture = reinterpret_cast<PFNGLACTIVETEXTUREARBPROC>(probe.activeTexture);
  state.clientActiveTexture = reinterpret_cast<PFNGLCLIENTACTIVETEXTUREARBPROC>(probe.clientActiveTexture);
  result->textureUnits = probe.units;
  // Paletted textures are not used: every palette is expanded to RGBA on the CPU.
  result->paletted = 0;
  result->flag = 0;
  if (qv_OGL_ExtensionListed(extensions, "GL_EXT_clip_volume_hint")) {
    // Sent only when the extension is listed, because an unknown hint target would raise a GL
    // error that the check below reports.
    glHint(GL_CLIP_VOLUME_CLIPPING_HINT_EXT, GL_DONT_CARE);
  }
  qv_OGL_CheckGLError();
}

bool qv_OS_OpenGL_HasExtension(const char* name) {
  QV_TRACE("qv_OS_OpenGL_HasExtension");
  if (!layer().context) return false;
  const GLubyte* list = glGetString(GL_EXTENSIONS);
  // The check also picks up an error still pending from an earlier GL call, and the answer is then
  // false.
  if (!qv_OGL_CheckGLError()) return false;
  return qv_OGL_ExtensionListed(reinterpret_cast<const char*>(list), name);
}

void qv_OS_OpenGL_Exit() {
  QV_TRACE("qv_OS_OpenGL_Exit");
  SystemLayer& state = layer();
  if (!state.context) return;
  glFinish();
  // On a GL error the context, the window and the layer's state all stay as they are, so a later
  // call runs the shutdown again.
  if (!qv_OGL_CheckGLError()) return;
  platform::destroyMainGLContext();
  if (state.ownsWindow) {
    platform::closeMainWindow();
    state.ownsWindow = false;
  }
  state.context = false;
  state.activeTexture = nullptr;
  state.clientActiveTexture = nullptr;
  state.textureUnits = 1;
}

void qv_OS_OpenGL_SetVBLSync(bool on) {
  QV_TRACE("qv_OS_OpenGL_SetVBLSync");
  if (layer().context) platform::setSwapInterval(on ? 1 : 0);
}

void qv_OS_OpenGL_SwapBuffers() {
  QV_TRACE("qv_OS_OpenGL_SwapBuffers");
  SystemLayer& state = layer();
  // Without a context the platform call is skipped, and the same error is reported as for a failed
  // swap.
  QV_REQUIRE(state.context && platform::presentMainGLFrame(), qv_WGLCantSwapBuffers, );
}

void qv_OS_OpenGL_ActiveTexture(int32_t unit) {
  SystemLayer& state = layer();
  QV_REQUIRE(state.activeTexture != nullptr, qv_WGLNumTMUDiscrepency, );
  // Any unit other than 0 selects the second name. The pointer is null unless the probe found two
  // units, so single-unit cards get the error instead of a call.
  state.activeTexture(state.unitNames[unit != 0 ? 1 : 0]);
}

void qv_OS_OpenGL_ActiveClientTexture(int32_t unit) {
  SystemLayer& state = layer();
  QV_REQUIRE(state.clientActiveTexture != nullptr, qv_WGLNumTMUDiscrepency, );
  state.clientActiveTexture(state.unitNames[unit != 0 ? 1 : 0]);
}

void qv_OS_OpenGL_SetTexturePalette(const qvu_PaletteEntry*, int32_t) {
  QV_TRACE("qv_OS_OpenGL_SetTexturePalette");
  // An error whatever the arguments, in line with the paletted value of 0 that qv_OS_OpenGL_Init
  // reports.
  qv_Error(qv_WGLPalettedTextureDiscrepency);
}

void qv_OS_OpenGL_ResizeWindow() { QV_TRACE("qv_OS_OpenGL_ResizeWindow"); }

bool qv_OS_OpenGL_HasContext() { return layer().context; }

int16_t qv_OS_OpenGL_TextureUnits() { return layer().textureUnits; }
