// Shape lighting: base colour, light normals, per-light coefficients and their sum into the nodes.
#include "engine/scene/shape_lighting.h"

#include <cmath>

#include "engine/scene/pipeline_buffers.h"
#include "engine/base/errors.h"
#include "engine/base/fast_math.h"
#include "engine/base/geometry.h"
#include "engine/data/material_table.h"
#include "engine/base/memory.h"
#include "engine/base/prefs.h"
#include "engine/scene/color_port.h"
#include "engine/scene/env_map.h"
#include "engine/scene/light.h"
#include "engine/scene/poly_jump.h"
#include "engine/scene/proc_prim.h"
#include "engine/scene/shape_ops.h"
#include "engine/base/statistics.h"
#include "engine/scene/viewport.h"
#include "engine/scene/world.h"

// Colours the primitives of one shape instance for the frame. CalcShapeLighting drives it: it
// brings the camera into the instance's frame, gives material runs their base colour, then for
// each light that is on works out factors per light normal and adds the light's colour to the
// pipeline nodes. InitLightSources has to run first, because later steps read the frame values it
// stores in the lights. The steps share gLighting, the light-normal table and this count of its
// used entries, which hold for one shape at a time. For the software renderer, untextured
// primitives also get a packed pixel.
int32_t gUsedLightNormalCount = 0;

namespace {

constexpr float kLightIntensityUnit = 25600.0f;

// The lighting state of the shape being lit.
struct LightingState {
  float localCamera[3];    // the camera in the instance's frame
  float localEyeDir[3];    // the camera-light direction in the instance's frame
  uint8_t cameraLight;     // the view port's switch
  const qv_PolyPlane* planes;  // the shape's planes, or the copies turned toward the camera
  const qv_Shape* planesShape; // the shape `planes` belongs to
  // Cleared for each shape by CalcShapeLighting, so the table is built at most once, and only when
  // a light or an environment map needs it.
  bool normalsBuilt;
};
LightingState gLighting;

bool softwareRenderer() { return qv_AppPrefs.rendererKind == qv_kRendererSoftware; }

qv_PolyPlane* noBFCPlanes() { return reinterpret_cast<qv_PolyPlane*>(gNoBFCPolyNormalsTab); }

// The index is a primitive number in a flat shape and a dot number in a smooth one, so the same
// slot means different things for the two kinds.
int32_t& usedNormalOf(int32_t index) { return gNormalToUsedNormalTab[index]; }

// The light-normal entry of a primitive (flat) or dot (smooth); 1279 when it lies past the used ones.
qv_LightNormal* entryOf(int32_t index) {
  const int32_t e = usedNormalOf(index);
  QV_REQUIRE_INT(e >= 0 && e < gUsedLightNormalCount, qv_UsedLightNormalOverflow, e, nullptr);
  return &qv_LightNormals()[e];
}

const qv_Material* materialInUse(int32_t m) {
  QV_REQUIRE_INT(m >= 0 && m < qv_GetMaterialCount(), qv_MaterialOverflow, m, nullptr);
  const qv_Material* material = &gMaterialTab[m];
  QV_REQUIRE_INT(material->inUse != 0, qv_MaterialNotActive, m, nullptr);
  return material;
}

bool hasEnvTexture(const qv_Material* material) { return material->envMapTexture >= 0; }

// The planes lighting uses: the shape's own when it is back-face culled, else copies whose normals
// face the camera ("CorrectShapeNormals").
bool correctShapeNormals(qv_Shape* shape) {
  if ((shape->flags & kShapeCull) != 0 && gPipelineState.cullFlag != 0) {
    gLighting.planes = shape->polyPlanes;
    gLighting.planesShape = shape;
    return true;
  }
  QV_REQUIRE(shape->polyPlanes != nullptr, qv_MissingShapePolyNormals, false);
  QV_REQUIRE_INT(shape->primCount <= qv_AppPrefs.maxShapePrims, qv_MaxShapePrimNbrOverflow, shape->primCount,
                 false);
  qv_PolyPlane* out = noBFCPlanes();
  const float* cam = gLighting.localCamera;
  for (int32_t i = 0; i < shape->primCount; ++i) {
    // A primitive without a node leaves its slot in the copies unfilled;
    // BuildFlatShapeLightNormals skips the same ones.
    if (qv_LocalProcPrim(i) == nullptr) continue;
    const qv_PolyPlane& plane = shape->polyPlanes[i];
    QV_REQUIRE_INT(plane.index >= 0 && plane.index < shape->dotCount, qv_MaxNormalRefOverflow, plane.index, false);
    const qv_Dot& p = shape->dots[plane.index];
    // Compares the camera's distance to the points one normal behind and one normal in front of
    // the plane's dot. With the camera at the origin, the dot at (0, 0, 10) and the normal (0, 0,
    // 1), that is 81 against 121 when squared, so the normal is turned to (0, 0, -1), toward the
    // camera.
    const float bx = p.x - plane.nx - cam[0], by = p.y - plane.ny - cam[1], bz = p.z - plane.nz - cam[2];
    const float fx = p.x + plane.nx - cam[0], fy = p.y + plane.ny - cam[1], fz = p.z + plane.nz - cam[2];
    out[i] = plane;
    if (bx * bx + by * by + bz * bz < fx * fx + fy * fy + fz * fz) {
      out[i].nx = -plane.nx;
      out[i].ny = -plane.ny;
      out[i].nz = -plane.nz;
    }
  }
  gLighting.planes = out;
  gLighting.planesShape = shape;
  return true;
}

// Builds the shape's light normals once per shape, in the form its shading needs.
bool buildShapeLightNormals(qv_Shape* shape) {
  if (gLighting.normalsBuilt) return true;
  if (shape->flags & kShapeSmooth) {
    QV_CALL(BuildSmoothShapeLightNormals(shape), false);
    qv_Statistics.lightSmoothNormalsBuilt += gUsedLightNormalCount;
  } else {
    QV_CALL(BuildFlatShapeLightNormals(shape), false);
    qv_Statistics.lightFlatNormalsBuilt += gUsedLightNormalCount;
  }
  gLighting.normalsBuilt = true;
  return true;
}

uint8_t addChannel(uint8_t byte, float light) {
  float sum = static_cast<float>(byte) + light;
  // Capped before rounding, so the result fits a byte: 200 + 80.4 gives 255, and 100 + 20.6 gives
  // 121.
  if (sum > 255.0f) sum = 255.0f;
  return static_cast<uint8_t>(std::floor(sum + 0.5f));
}

// One colour updated through its normal entry (the light's colour cached per material).
bool lightColor(uint8_t color[4], int32_t index, int32_t material, const float ambient[3], const float diffuse[3],
                const float specular[3]) {
  qv_LightNormal* e = entryOf(index);
  if (e == nullptr) return false;
  // stamp names the material the stored colour was worked out for.
  // CalcLightSourceLightNormalsCoefficients resets it to -1 for each light, so a colour does not
  // carry over to the next light; within one light, triangles of the same material that share a
  // dot reuse it.
  if (e->stamp != material) {
    e->stamp = material;
    for (int k = 0; k < 3; ++k) {
      e->scratch.color[k] = specular[k] * e->specular + diffuse[k] * e->diffuse + ambient[k] * e->attenuation;
    }
  }
  for (int k = 0; k < 3; ++k) color[k] = addChannel(color[k], e->scratch.color[k]);
  return true;
}

}  // namespace

qv_LightNormal* qv_LightNormals() { return reinterpret_cast<qv_LightNormal*>(gLightNormalTab); }

void qv_UnrotateVectorByAnglePtrs(const uint16_t* a1, const uint16_t* a2, const uint16_t* a3, float v[3]) {
  qv_UnrotateVectorByAngles(*a1, *a2, *a3, &v[0], &v[1], &v[2]);
}

void InitLightSources(qv_World* world) {
  QV_TRACE("InitLightSources");
  const float s = softwareRenderer() ? 2.0f : 1.0f;
  for (qv_LightSource* light = world->lightSources; light != nullptr; light = light->next) {
    if (light->on == 0) continue;
    // An intensity of 100 gives 100 / 25600 = 1/256, so a light channel of 128 is stored as 0.5;
    // the software renderer gets half of that.
    float f = static_cast<float>(light->intensity) / (s * kLightIntensityUnit);
    if (f < 0.0f) f = 0.0f;
    for (int k = 0; k < 3; ++k) {
      light->frameAmbient[k] = static_cast<float>(light->ambient[k]) * f;
      light->frameDiffuse[k] = static_cast<float>(light->diffuse[k]) * f;
      light->frameSpecular[k] = static_cast<float>(light->specular[k]) * f;
    }
    light->ambientOn = (light->ambient[0] | light->ambient[1] | light->ambient[2]) != 0;
    light->diffuseOn = (light->diffuse[0] | light->diffuse[1] | light->diffuse[2]) != 0;
    light->specularOn = (light->specular[0] | light->specular[1] | light->specular[2]) != 0;
    qv_RaiseLightLimits(light);
    if (light->kind == kLightDirectional || light->kind == kLightSpot) {
      // The light shines along +y before its own angles turn it. The result points the way the
      // light travels, which the sign tests on the cosine depend on.
      light->frameDirection[0] = 0.0f;
      light->frameDirection[1] = 1.0f;
      light->frameDirection[2] = 0.0f;
      qv_RotateVectorByAngles(light->pos.angles[0], light->pos.angles[1], light->pos.angles[2], light->frameDirection);
    }
  }
}

// Overwrites the nodes' colours, so it has to run before AddLightToShape adds to them. Both ends
// of the run are included, and primitives without a node are passed over.
void CalcShapeBaseLight(int32_t material, int32_t first, int32_t last, bool threeVertex, bool sprite) {
  QV_TRACE("CalcShapeBaseLight");
  const qv_Material* m = materialInUse(material);
  if (m == nullptr) return;
  const uint32_t shift = softwareRenderer() ? 1 : 0;
  uint8_t color[4];
  for (int k = 0; k < 3; ++k) {
    // With emission 20, material ambient 200 and pipeline ambient 128 this is 20 + 100 = 120, or
    // 60 for the software renderer.
    const uint32_t c = (m->emission[k] + ((m->ambient[k] * gPipelineState.ambient[k]) >> 8)) >> shift;
    color[k] = static_cast<uint8_t>(c < 255 ? c : 255);
  }
  color[3] = m->emission[3];
  for (int32_t i = first; i <= last; ++i) {
    qv_ProcUniPrim* node = qv_LocalProcPrim(i);
    if (node == nullptr) continue;
    // Flat primitives and sprites have one colour; a smooth triangle has one per vertex, all three
    // starting equal.
    if (sprite || !threeVertex) {
      uint8_t* word = qv_ProcPrimColor(node);
      for (int k = 0; k < 4; ++k) word[k] = color[k];
    } else {
      for (int j = 0; j < 3; ++j) {
        for (int k = 0; k < 4; ++k) qv_ProcPrimVertex(node, j)->color[k] = color[k];
      }
    }
  }
}

void BuildFlatShapeLightNormals(qv_Shape* shape) {
  QV_TRACE("BuildFlatShapeLightNormals");
  QV_REQUIRE((shape->flags & kShapeSmooth) == 0, qv_illegalSmoothShapeInFlatShade, );
  // The entries' table holds maxShapeDots normals.
  QV_REQUIRE_INT(shape->primCount <= qv_AppPrefs.maxShapePrims && shape->primCount <= qv_AppPrefs.maxShapeDots,
                 qv_MaxShapePrimNbrOverflow, shape->primCount, );
  QV_REQUIRE(shape->polyPlanes != nullptr, qv_MissingShapePolyNormals, );
  // Inside CalcShapeLighting these are the planes chosen by correctShapeNormals; for a shape not
  // prepared there, the shape's own are used.
  const qv_PolyPlane* planes = gLighting.planesShape == shape ? gLighting.planes : shape->polyPlanes;
  qv_LightNormal* entries = qv_LightNormals();
  gUsedLightNormalCount = 0;
  for (int32_t i = 0; i < shape->primCount; ++i) {
    if (qv_LocalProcPrim(i) == nullptr) continue;
    const qv_PolyPlane& plane = planes[i];
    QV_REQUIRE_INT(plane.index >= 0 && plane.index < shape->dotCount, qv_MaxNormalRefOverflow, plane.index, );
    qv_LightNormal& e = entries[gUsedLightNormalCount];
    e = qv_LightNormal{};
    e.dot = &shape->dots[plane.index];
    // The entry keeps pointers to the dot and to the three adjacent floats starting at nx, so
    // these tables must stay in place until the shape is lit.
    e.normal = &plane.nx;
    e.stamp = -1;
    usedNormalOf(i) = gUsedLightNormalCount++;
  }
}

// Makes one entry per dot in use, not per corner, so the factors of a dot shared by six triangles
// are worked out once per light. Three corners are read per primitive, so a smooth shape has to
// consist of triangles.
void BuildSmoothShapeLightNormals(qv_Shape* shape) {
  QV_TRACE("BuildSmoothShapeLightNormals");
  QV_REQUIRE((shape->flags & kShapeSmooth) != 0, qv_illegalFlatShapeInSmoothShade, );
  QV_REQUIRE_INT(shape->primCount <= qv_AppPrefs.maxShapePrims, qv_MaxShapePrimNbrOverflow, shape->primCount, );
  QV_REQUIRE(shape->smoothNormals != nullptr, qv_MissingShapeSmoothNormals, );
  const int32_t dotCount = shape->dotCount;
  uint8_t* used = nullptr;
  qv_NewBuffer(used, static_cast<size_t>(dotCount) + 1, "VertexUsedTab");
  QV_RETURN_IF_ERROR();
  qv_LightNormal* entries = qv_LightNormals();
  gUsedLightNormalCount = 0;
  // The error test belongs to the loop because a bad dot number leaves only the inner one; the
  // buffer is then still released below.
  for (int32_t i = 0; i < shape->primCount && gErrorCode == 0; ++i) {
    if (qv_LocalProcPrim(i) == nullptr) continue;
    const qv_Prim* list = gPolyJumpTab[i].vertexList;
    for (int j = 0; j < 3; ++j) {
      const int32_t v = list[j];
      if (v < 0 || v >= dotCount) {
        qv_ErrorInt(qv_PolyVertexDotNbrOverflow, v);
        break;
      }
      if (used[v]) continue;
      used[v] = 1;
      qv_LightNormal& e = entries[gUsedLightNormalCount];
      e = qv_LightNormal{};
      e.dot = &shape->dots[v];
      e.normal = &shape->smoothNormals[v].x;
      e.stamp = -1;
      usedNormalOf(v) = gUsedLightNormalCount++;
    }
  }
  qv_ReleaseBuffer(used, "VertexUsedTab");
}

// Fills the ambient, diffuse and specular factors of each used entry for one light. False means
// that the light does not reach the shape: the entries were not updated and must not be used for
// it.
bool CalcLightSourceLightNormalsCoefficients(const qv_LightSource* light, const qv_Pos* pos, float radius,
                                             bool diffuseOn, bool specularOn) {
  QV_TRACE("CalcLightSourceLightNormalsCoefficients");
  const bool pointOrSpot = light->kind == kLightPoint || light->kind == kLightSpot;
  // An outer range of 0 means no fall-off with distance. A spot light without a range is handled
  // without its cone as well, since spot needs attenuated.
  const bool attenuated = pointOrSpot && light->outerRange != 0.0f;
  const bool directional = light->kind == kLightDirectional;
  const bool spot = attenuated && light->kind == kLightSpot;
  // The shape is taken as a sphere around its position: range 500 and radius 100 reject it beyond
  // 600.
  if (attenuated && qv_VectorExceedsRadius(light->pos.x - pos->x, light->pos.y - pos->y, light->pos.z - pos->z,
                                           light->outerRange + radius)) {
    return false;
  }
  float lightPos[3] = {0.0f, 0.0f, 0.0f};
  float lightDir[3] = {0.0f, 0.0f, 0.0f};
  if (!directional) {
    // Move first, then undo the rotation. The dots and normals are stored in the instance's frame,
    // so turning the light once spares turning each of them.
    lightPos[0] = light->pos.x - pos->x;
    lightPos[1] = light->pos.y - pos->y;
    lightPos[2] = light->pos.z - pos->z;
    qv_UnrotateVectorByAnglePtrs(&pos->angles[0], &pos->angles[1], &pos->angles[2], lightPos);
  }
  if (directional || spot) {
    lightDir[0] = light->frameDirection[0];
    lightDir[1] = light->frameDirection[1];
    lightDir[2] = light->frameDirection[2];
    qv_UnrotateVectorByAnglePtrs(&pos->angles[0], &pos->angles[1], &pos->angles[2], lightDir);
  }
  const float outer = light->outerRange;
  const float inner = light->innerRange;
  qv_LightNormal* entries = qv_LightNormals();
  for (int32_t i = 0; i < gUsedLightNormalCount; ++i) {
    qv_LightNormal& e = entries[i];
    e.attenuation = 1.0f;
    e.diffuse = diffuseOn ? 1.0f : 0.0f;
    e.specular = specularOn ? 1.0f : 0.0f;
    e.stamp = -1;
    const float dot[3] = {e.dot->x, e.dot->y, e.dot->z};
    float l[3];
    float t = 0.0f;
    if (directional) {
      l[0] = lightDir[0], l[1] = lightDir[1], l[2] = lightDir[2];
    } else {
      qv_SubVect3(dot, lightPos, l);
      // l ends as the unit direction from the light to the dot, and t as their distance. For a
      // directional light t stays 0 and plays no part.
      t = qv_Normalize3f(&l[0], &l[1], &l[2]);
    }
    qv_Angle angle = 0;
    if (attenuated && t > outer) {
      e.attenuation = e.diffuse = e.specular = 0.0f;
      continue;
    }
    if (spot) {
      angle = qv_AngleBetweenVectors(lightDir, l);
      // Outside the outer cone nothing arrives, not even the ambient part, which lightColor scales
      // by attenuation.
      if (angle > light->outerCone) {
        e.attenuation = e.diffuse = e.specular = 0.0f;
        continue;
      }
    }
    const float* n = e.normal;
    const float cosine = qv_DotVect3(n, l);
    // l points at the surface, so a negative cosine means that it faces the light: -0.5 gives a
    // diffuse factor of 0.5, and a surface turned away gets 0.
    if (e.diffuse != 0.0f) e.diffuse = -cosine > 0.0f ? -cosine : 0.0f;
    if (e.specular != 0.0f) {
      if (cosine > 0.0f) {
        e.specular = 0.0f;
      } else {
        float eye[3];
        // With the switch set, one eye direction serves the whole shape; otherwise it runs from
        // each dot to the camera.
        if (gLighting.cameraLight != 0) {
          eye[0] = gLighting.localEyeDir[0], eye[1] = gLighting.localEyeDir[1], eye[2] = gLighting.localEyeDir[2];
        } else {
          qv_SubVect3(gLighting.localCamera, dot, eye);
          qv_Normalize3f(&eye[0], &eye[1], &eye[2]);
        }
        // This is l mirrored at the surface, which needs n to have unit length. With l = (0, 0,
        // -1) and n = (0, 0, 1) the cosine is -1 and r is (0, 0, 1), so an eye in that direction
        // gets the full 1.
        const float r[3] = {l[0] - 2.0f * cosine * n[0], l[1] - 2.0f * cosine * n[1], l[2] - 2.0f * cosine * n[2]};
        const float s = qv_DotVect3(r, eye);
        e.specular = s > 0.0f ? s : 0.0f;
      }
    }
    if (attenuated) {
      // Full strength up to inner, then a straight fall to 0 at outer: with 100 and 300, a
      // distance of 250 gives 50 / 200 = 0.25. Distances past outer have already been dropped, so
      // equal ranges give 1 and do not divide by zero.
      float a = t <= inner ? 1.0f : (outer - t) / (outer - inner);
      if (spot && angle > light->innerCone) {
        // Here angle lies above innerCone and at most at outerCone, so the divisor is positive.
        // The cone factor multiplies the distance factor.
        a *= static_cast<float>(light->outerCone - angle) / static_cast<float>(light->outerCone - light->innerCone);
      }
      e.attenuation = a;
      e.diffuse *= a;
      e.specular *= a;
    }
  }
  return true;
}

// Adds one light to the colours already in the nodes. The table must hold this light's factors, so
// the call has to follow CalcLightSourceLightNormalsCoefficients for the same light.
void AddLightToShape(qv_Shape* shape, const qv_LightSource* light, int32_t material, int32_t first, int32_t last) {
  QV_TRACE("AddLightToShape");
  const qv_Material* m = materialInUse(material);
  if (m == nullptr) return;
  float ambient[3], diffuse[3], specular[3];
  for (int k = 0; k < 3; ++k) {
    ambient[k] = light->frameAmbient[k];
    // A material diffuse of 200 and a stored light value of 0.5 give 100 out of 255 at a factor of
    // 1.
    diffuse[k] = static_cast<float>(m->diffuse[k]) * light->frameDiffuse[k];
    specular[k] = static_cast<float>(m->specular[k]) * light->frameSpecular[k];
  }
  const bool smooth = (shape->flags & kShapeSmooth) != 0;
  for (int32_t i = first; i <= last; ++i) {
    qv_ProcUniPrim* node = qv_LocalProcPrim(i);
    if (node == nullptr) continue;
    if (smooth) {
      const qv_Prim* list = gPolyJumpTab[i].vertexList;
      for (int j = 0; j < 3; ++j) {
        if (!lightColor(qv_ProcPrimVertex(node, j)->color, list[j], material, ambient, diffuse, specular)) return;
      }
    } else if (!lightColor(qv_ProcPrimColor(node), i, material, ambient, diffuse, specular)) {
      return;
    }
  }
}

void CalcNonTexturedPrimsLight(int32_t first, int32_t last, bool smooth) {
  QV_TRACE("CalcNonTexturedPrimsLight");
  const qv_ColorPort* port = DaColorPort;
  QV_REQUIRE(port != nullptr, qv_ColorPortWasntSet, );
  for (int32_t i = first; i <= last; ++i) {
    qv_ProcUniPrim* node = qv_LocalProcPrim(i);
    if (node == nullptr) continue;
    // A primitive gets a single pixel, so a smooth one is represented by its first vertex.
    const uint8_t* color = smooth ? qv_ProcPrimVertex(node, 0)->color : qv_ProcPrimColor(node);
    uint32_t pixel = 0;
    for (int k = 0; k < 3; ++k) {
      const uint32_t c = color[k] < 127 ? color[k] : 127;
      // Scaling by 512 spreads 0 to 127 over 16 bits, up to 65024. The right shift keeps the
      // channel's top bits and the left shift places them: shifts of 11 and 10 turn 127 into 31
      // and then 31744.
      pixel |= ((c * 512) >> port->channelShifts[2 * k]) << port->channelShifts[2 * k + 1];
    }
    gIDtoComplexIDnPixelTab[node->id] = static_cast<int32_t>(pixel);
  }
}

// Goes over the material runs once to set base or environment colours, then once more per light to
// add to them. The batches and gPipelineState must already describe this shape.
void CalcShapeLighting(qv_Shape* shape, const qv_Pos* pos, float radius) {
  QV_TRACE("CalcShapeLighting");
  const qv_ViewPort* viewPort = gPipelineState.viewPort;
  const qv_World* world = viewPort->world;
  const bool smooth = (shape->flags & kShapeSmooth) != 0;
  const qv_PipelineState& p = gPipelineState;

  qv_EnvView view{};
  if (smooth) {
    qv_Pos eye = viewPort->camera;
    QV_CALL(qv_LookAt(&eye, pos->x, pos->y, pos->z), );
    view.lookAngles[0] = eye.angles[0];
    view.lookAngles[1] = eye.angles[1];
    view.viewDir[0] = pos->x - p.cameraX;
    view.viewDir[1] = pos->y - p.cameraY;
    view.viewDir[2] = pos->z - p.cameraZ;
    qv_Normalize3f(&view.viewDir[0], &view.viewDir[1], &view.viewDir[2]);
  }
  gLighting.cameraLight = viewPort->cameraLight;
  gLighting.localCamera[0] = p.cameraX - pos->x;
  gLighting.localCamera[1] = p.cameraY - pos->y;
  gLighting.localCamera[2] = p.cameraZ - pos->z;
  qv_UnrotateVectorByAnglePtrs(&pos->angles[0], &pos->angles[1], &pos->angles[2], gLighting.localCamera);
  if (gLighting.cameraLight != 0) {
    for (int k = 0; k < 3; ++k) gLighting.localEyeDir[k] = p.cameraLightDir[k];
    qv_UnrotateVectorByAnglePtrs(&pos->angles[0], &pos->angles[1], &pos->angles[2], gLighting.localEyeDir);
  }
  // Reset before the planes are chosen, otherwise a shape could be lit with the planes or normals
  // of the one before.
  gLighting.planes = nullptr;
  gLighting.planesShape = nullptr;
  gLighting.normalsBuilt = false;
  if (!correctShapeNormals(shape)) return;

  const qv_MaterialRun* batches = qv_MaterialBatches();
  const int32_t batchCount = gMatBatchCount;
  qv_Statistics.lightMatBatches += batchCount;
  bool diffuseOn = false;
  bool specularOn = false;
  for (int32_t b = 0; b < batchCount; ++b) {
    const qv_MaterialRun& run = batches[b];
    const qv_Material* material = materialInUse(run.material);
    if (material == nullptr) return;
    if (smooth) {
      const int16_t mode = material->envMapMode;
      QV_REQUIRE_INT(mode >= kEnvMapNone && mode <= kEnvMapIdentity, qv_illegalEnvMapMode, mode, );
      if (mode == kEnvMapSpherical || mode == kEnvMapReflection || mode == kEnvMapFacing) {
        if (!buildShapeLightNormals(shape)) return;
        QV_CALL(CalcShapeEnvMat(shape, pos, view, run.material, mode, run.first, run.last), );
      } else if (mode == kEnvMapIdentity) {
        QV_CALL(CalcShapeIdentityEnvMat(run.first, run.last), );
      }
    }
    // The entries are shared by all runs, so one material with a diffuse or specular part is
    // enough to have that factor worked out for the whole shape.
    diffuseOn = diffuseOn || material->hasDiffuse != 0;
    specularOn = specularOn || material->hasSpecular != 0;
    if (!hasEnvTexture(material)) QV_CALL(CalcShapeBaseLight(run.material, run.first, run.last, smooth, false), );
  }

  for (const qv_LightSource* light = world->lightSources; light != nullptr; light = light->next) {
    if (light->on == 0) continue;
    if (!buildShapeLightNormals(shape)) return;
    bool reaches = false;
    QV_CALL(reaches = CalcLightSourceLightNormalsCoefficients(light, pos, radius, diffuseOn, specularOn), );
    if (!reaches) continue;
    for (int32_t b = 0; b < batchCount; ++b) {
      const qv_MaterialRun& run = batches[b];
      const qv_Material* material = materialInUse(run.material);
      if (material == nullptr) return;
      // Lights add nothing to these runs; an unlit one without an environment map keeps its base
      // colour.
      if (material->envMapMode != kEnvMapNone || material->unlit != 0 || hasEnvTexture(material)) continue;
      QV_CALL(AddLightToShape(shape, light, run.material, run.first, run.last), );
    }
  }

  // Comes last, because the pixel is packed from the finished colour.
  if (softwareRenderer()) {
    for (int32_t b = 0; b < batchCount; ++b) {
      const qv_MaterialRun& run = batches[b];
      if (gMaterialTab[run.material].texture != -1) continue;
      QV_CALL(CalcNonTexturedPrimsLight(run.first, run.last, smooth), );
    }
  }
}
