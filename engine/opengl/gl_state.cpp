/*
 * Keeps OpenGL mode changes down to those that differ from the values remembered in gOGL. The mode
 * setters compare first, then store the new value and issue the GL calls; draw mode fans out into
 * the texturing and shading setters. Work on the second texture unit goes through the
 * qv_OS_OpenGL_ calls. Since the cache stands for the context's real state, GL changes made
 * elsewhere must be followed by qv_OGL_ResetStateCache, or later requests may be skipped.
 */
#include "engine/opengl/gl_state.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "engine/base/errors.h"
#include "engine/data/texture_table.h"
#include "engine/opengl/ogl_system.h"
#include "engine/base/statistics.h"

int32_t gOGLCardClass = 0;
qv_OGLState gOGL;

bool qv_OGL_CheckGLError() {
  const GLenum code = glGetError();
  if (code == GL_NO_ERROR) return true;
  // Later codes of the same call are dropped: the first one is reported.
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
  const GLubyte* text = gluErrorString(code);
  qv_ErrorStr(qv_OpenGLError, text != nullptr ? reinterpret_cast<const char*>(text) : "unknown OpenGL error");
  return false;
}

void qv_OGL_SetDrawMode(int32_t mode) {
  if (mode == gOGL.drawMode) return;
  gOGL.drawMode = mode;
  qv_OGL_SetTexturing((mode & 1) != 0);
  qv_OGL_SetSmoothShading((mode & 2) != 0);
}

void qv_OGL_SetTexturing(bool on) {
  const int32_t value = on ? 1 : 0;
  if (value == gOGL.texturing) return;
  gOGL.texturing = value;
  ++qv_Statistics.hwTexModeChanges;
  if (on) {
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  } else {
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    // The unbinding goes into the cache too, so the texture bound before is really bound again
    // when next asked for.
    gOGL.boundTexture = -1;
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
}

void qv_OGL_SetSmoothShading(bool on) {
  const int32_t value = on ? 1 : 0;
  if (value == gOGL.smooth) return;
  gOGL.smooth = value;
  ++qv_Statistics.hwSmoothModeChanges;
  glShadeModel(on ? GL_SMOOTH : GL_FLAT);
  glEnableClientState(GL_COLOR_ARRAY);
}

void qv_OGL_SetSecondTexture(bool on) {
  const int32_t value = on ? 1 : 0;
  // With one unit this returns before the cache or any unit 1 state is touched.
  if (gOGL.textureUnits < 2 || value == gOGL.secondTexture) return;
  gOGL.secondTexture = value;
  ++qv_Statistics.hwTexBlendModeChanges;
  QV_CALL(qv_OS_OpenGL_ActiveTexture(1), );
  QV_CALL(qv_OS_OpenGL_ActiveClientTexture(1), );
  if (on) {
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
  } else {
    glDisable(GL_TEXTURE_2D);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  // Unit 0 must be active again on leaving, because qv_OGL_SetTexturing and qv_OGL_BindTexture act
  // on whichever unit is active.
  QV_CALL(qv_OS_OpenGL_ActiveTexture(0), );
  QV_CALL(qv_OS_OpenGL_ActiveClientTexture(0), );
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, on ? GL_REPLACE : GL_MODULATE);
  // Unit 0 is textured now whatever the texturing cache said.
  if (gOGL.texturing == 0) gOGL.texturing = -1;
}

void qv_OGL_SetBlendMode(int32_t mode) {
  if (mode == gOGL.blendMode) return;
  // Stored before the switch, so a value outside 0 to 2 is cached and counted while GL keeps its
  // former blending; asking for the former mode afterwards sends it again.
  gOGL.blendMode = mode;
  ++qv_Statistics.hwAlphaModeChanges;
  switch (mode) {
    case 0:
      glDisable(GL_BLEND);
      glDepthMask(GL_TRUE);
      glBlendFunc(GL_ONE, GL_ZERO);
      break;
    case 1:
      glEnable(GL_BLEND);
      glDepthMask(GL_FALSE);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      break;
    case 2:
      glEnable(GL_BLEND);
      glDepthMask(GL_FALSE);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      break;
    default:
      break;
  }
}

namespace {

bool checkTexture(int32_t id) {
  QV_REQUIRE_INT(id >= 0 && id < gOGL.textureCount && id < qv_GetTextureCount(), qv_TextureOverflow, id, false);
  QV_REQUIRE_INT(gTextureTab[id].inUse != 0, qv_TextureNotActive, id, false);
  return true;
}

}  // namespace

void qv_OGL_BindTexture(int32_t id) {
  if (id == gOGL.boundTexture) return;
  if (id == -1) {
    glBindTexture(GL_TEXTURE_2D, 0);
    gOGL.boundTexture = -1;
    return;
  }
  if (!checkTexture(id)) return;
  // The shift keeps slot 0 off name 0, which in OpenGL means no texture.
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(id) + 1);
  gOGL.boundTexture = id;
}

void qv_OGL_BindTexturePair(int32_t id, int32_t secondId) {
  if (!checkTexture(id) || !checkTexture(secondId)) return;
  if (gOGL.textureUnits >= 2) {
    QV_CALL(qv_OS_OpenGL_ActiveTexture(1), );
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(secondId) + 1);
    gOGL.boundSecond = secondId;
    QV_CALL(qv_OS_OpenGL_ActiveTexture(0), );
  }
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(id) + 1);
  gOGL.boundTexture = id;
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void qv_OGL_SetFogEnable(bool on) {
  if (on == gOGL.fog) return;
  gOGL.fog = on;
  if (on) {
    glEnable(GL_FOG);
  } else {
    glDisable(GL_FOG);
  }
}

void qv_OGL_ResetStateCache() {
  gOGL.drawMode = -1;
  gOGL.texturing = -1;
  gOGL.smooth = -1;
  // Not -1 here, since that is a real request for no texture and would be taken as already done.
  gOGL.boundTexture = -2;
  gOGL.boundSecond = -2;
  // The 2D layer may have left other modes behind: every mode is set again.
  gOGL.secondTexture = -1;
  gOGL.blendMode = -1;
  // Has to follow the resets above, or the setters would return early. Draw mode 0 turns texturing
  // off, which binds name 0 and moves boundTexture from -2 to -1.
  qv_OGL_SetDrawMode(0);
  qv_OGL_SetSecondTexture(false);
  qv_OGL_SetBlendMode(0);
}

void qv_OGL_ResetState() {
  gOGL.fog = false;
  gOGL.twoD = false;
  gOGL.secondTexture = -1;
  gOGL.blendMode = -1;
}
