// Shape lighting: the colours of a shape's processed primitives (and the environment-map coordinates
// of smooth shapes, env_map.h), right after the pipeline wrote the shape's nodes.
//
// Per material batch of the shape (qv_MaterialBatches) and per light of the world, on the 'UPRI' nodes
// of qv_LocalProcPrim. Colour = the material's emission plus its ambient reflectance times the world
// ambient (the base colour), to which every light adds ambient + diffuse + specular, clamped. Colours
// run 0..255 for the hardware renderers and 0..127 for the software renderer, whose packing treats
// 127 as full intensity.
//
// Light and material words are computed once per used normal (one per visible polygon in flat shapes,
// one per used dot in smooth shapes) and cached per material through the normal's stamp.
//
// Errors are engine codes; any of them ends the shape's lighting at once.
#pragma once

#include <cstdint>

#include "engine/base/pos.h"
#include "engine/scene/shape.h"

struct qv_World;
struct qv_LightSource;

// One used normal of the current shape (gLightNormalTab).
struct qv_LightNormal {
  const qv_Dot* dot;     // the position it is lit at (shape space)
  const float* normal;   // three floats
  float attenuation;
  int32_t spare;
  float diffuse;         // factors of the light being added
  float specular;
  int32_t stamp;         // the material whose values the scratch words hold; -1 none
  union {
    int32_t env[2];      // environment u, v
    float color[3];      // the light's colour for the stamped material
  } scratch;
};
static_assert(sizeof(qv_LightNormal) == 2 * sizeof(void*) + 8 * sizeof(uint32_t));

qv_LightNormal* qv_LightNormals();
extern int32_t gUsedLightNormalCount;

// The frame values of the world's lights that are on: colours times intensity / (s 25600) (s = 2
// under the software renderer, else 1; never below 0), the colour flags, the raised limits, and the
// direction of directional and spot lights.
void InitLightSources(qv_World* world);

// Lights one polygon shape (called after MakeShapePolys).
void CalcShapeLighting(qv_Shape* shape, const qv_Pos* pos, float radius);
// The base colour of material m into the nodes of primitives first..last: word 8 with the sprite flag
// or without the three-vertex flag, else the three vertex colours.
void CalcShapeBaseLight(int32_t material, int32_t first, int32_t last, bool threeVertex, bool sprite);
void BuildFlatShapeLightNormals(qv_Shape* shape);
void BuildSmoothShapeLightNormals(qv_Shape* shape);
// Per-normal attenuation, diffuse and specular factors of one light; false when it cannot reach the
// shape (nothing changes then).
bool CalcLightSourceLightNormalsCoefficients(const qv_LightSource* light, const qv_Pos* pos, float radius,
                                             bool diffuseOn, bool specularOn);
// One light's contribution added to the colours of a batch.
void AddLightToShape(qv_Shape* shape, const qv_LightSource* light, int32_t material, int32_t first, int32_t last);
// Software renderer: the colours of untextured primitives packed into gIDtoComplexIDnPixelTab.
void CalcNonTexturedPrimsLight(int32_t first, int32_t last, bool smooth);

// Small vector steps.
inline float qv_DotVect3(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline void qv_SubVect3(const float a[3], const float b[3], float out[3]) {
  out[0] = a[0] - b[0];
  out[1] = a[1] - b[1];
  out[2] = a[2] - b[2];
}
void qv_UnrotateVectorByAnglePtrs(const uint16_t* a1, const uint16_t* a2, const uint16_t* a3, float v[3]);
