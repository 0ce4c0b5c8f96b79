// Light sources: plain records on a world's list, read by the renderer's lighting every frame.
//
// Life cycle: 0 -> qv_InitLightSource -> 17 -> qv_NewLightSource -> 34 -> qv_AttachLightSourceToWorld
// -> 51 (appended: lights are used in attach order) -> qv_DetachLightSource -> 34.
//
// Every operation reports 100 before the engine is started and 106 for a null record, and returns at
// once on error.
#pragma once

#include <cstdint>

#include "engine/base/pos.h"

struct qv_World;

inline constexpr uint8_t kLightReleased = 0;
inline constexpr uint8_t kLightInitialised = 17;
inline constexpr uint8_t kLightCreated = 34;
inline constexpr uint8_t kLightAttached = 51;

// Light kinds.
inline constexpr int16_t kLightPoint = 0;
inline constexpr int16_t kLightDirectional = 1;
inline constexpr int16_t kLightSpot = 2;

struct qv_LightSource {
  uint8_t state;             // 0, 17, 34, 51
  uint8_t on;                // default 1; lights with 0 are skipped
  int16_t intensity;         // percent; default 100
  int16_t kind;              // kLightPoint (default), kLightDirectional, kLightSpot
  qv_Pos pos;                // position (point, spot) and angles: directional and spot lights shine
                             // along (0, 1, 0) turned by these angles
  float innerRange;          // full strength up to here; default 0
  float outerRange;          // no effect from here; default 0 (after the raise, both 0: no limit)
  uint16_t innerCone;        // spot angle of full strength; default 8192
  uint16_t outerCone;        // spot angle beyond which there is no light; default 16384
  uint8_t ambient[3];        // red, green, blue; default black
  uint8_t diffuse[3];
  uint8_t specular[3];
  uintptr_t clientData;      // the owner's (a pointer-size word here)
  qv_LightSource* next;      // link in the world's list
  // Frame values, written by the renderer once per frame before lighting: each colour times
  // intensity / 25600 (halved again for the software renderer, never below 0), whether each colour
  // is not black, and the unit direction the light shines along.
  float frameAmbient[3];
  float frameDiffuse[3];
  float frameSpecular[3];
  uint8_t ambientOn;
  uint8_t diffuseOn;
  uint8_t specularOn;
  float frameDirection[3];
};

// Defaults (see the record), next null; clientData cleared only when the preference
// clearClientPointers is set; state 17.
void qv_InitLightSource(qv_LightSource* light);
// State 17 (902); state 34.
void qv_NewLightSource(qv_LightSource* light);
// Light not attached (905) and created (903); world created (301); appended to the world's list;
// state 51.
void qv_AttachLightSourceToWorld(qv_World* world, qv_LightSource* light);
// Light attached (904); world created (301); removed from the list (901 when absent); state 34.
void qv_DetachLightSource(qv_World* world, qv_LightSource* light);

// The per-frame raise the renderer applies before using a light: outerRange up to innerRange and
// outerCone up to innerCone when they are smaller.
void qv_RaiseLightLimits(qv_LightSource* light);
