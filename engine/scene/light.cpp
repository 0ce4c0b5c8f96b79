// Light sources: records and the world's list.
#include "engine/scene/light.h"

#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/scene/world.h"

// Overwrites the record without looking at its old state. It must not be used on a light still in
// a world's list: clearing next would cut off the lights behind it.
void qv_InitLightSource(qv_LightSource* light) {
  QV_BEGIN("qv_InitLightSource", );
  QV_REQUIRE_PTRS(, light);
  light->on = 1;
  light->intensity = 100;
  light->kind = kLightPoint;
  light->pos = qv_Pos{};
  light->innerRange = 0.0f;
  light->outerRange = 0.0f;
  light->innerCone = 8192;
  light->outerCone = 16384;
  for (int c = 0; c < 3; ++c) light->ambient[c] = light->diffuse[c] = light->specular[c] = 0;
  if (qv_AppPrefs.clearClientPointers != 0) light->clientData = 0;
  light->next = nullptr;
  for (int c = 0; c < 3; ++c) {
    light->frameAmbient[c] = light->frameDiffuse[c] = light->frameSpecular[c] = 0.0f;
    light->frameDirection[c] = 0.0f;
  }
  light->ambientOn = light->diffuseOn = light->specularOn = 0;
  light->state = kLightInitialised;
}

void qv_NewLightSource(qv_LightSource* light) {
  QV_BEGIN("qv_NewLightSource", );
  QV_REQUIRE_PTRS(, light);
  QV_REQUIRE(light->state == kLightInitialised, qv_LightSourceWasntInitialized, );
  light->state = kLightCreated;
}

void qv_AttachLightSourceToWorld(qv_World* world, qv_LightSource* light) {
  QV_BEGIN("qv_AttachLightSourceToWorld", );
  QV_REQUIRE_PTRS(, world, light);
  // Tested before the created check, so an attached light reports 905 and not 903.
  QV_REQUIRE(light->state != kLightAttached, qv_LightSourceAlreadyAttached, );
  QV_REQUIRE(light->state == kLightCreated, qv_LightSourceWasntNewed, );
  QV_REQUIRE(world->state == kWorldCreated, qv_WorldWasntNewed, );
  // Walking the address of each link lets the empty list and the tail share one store at the end.
  qv_LightSource** link = &world->lightSources;
  while (*link != nullptr) {
    // Besides finding the light itself, this stops at a record linked to itself, where the walk
    // would never end.
    QV_REQUIRE(*link != light && (*link)->next != *link, qv_LightSourceAlreadyAttached, );
    link = &(*link)->next;
  }
  light->next = nullptr;
  *link = light;
  light->state = kLightAttached;
}

void qv_DetachLightSource(qv_World* world, qv_LightSource* light) {
  QV_BEGIN("qv_DetachLightSource", );
  QV_REQUIRE_PTRS(, world, light);
  QV_REQUIRE(light->state == kLightAttached, qv_LightSourceWasntAttached, );
  QV_REQUIRE(world->state == kWorldCreated, qv_WorldWasntNewed, );
  for (qv_LightSource** link = &world->lightSources; *link != nullptr; link = &(*link)->next) {
    if (*link == light) {
      *link = light->next;
      light->next = nullptr;
      // Back to created, not initialised, so the light can be attached again without another
      // qv_NewLightSource.
      light->state = kLightCreated;
      return;
    }
    // A self-linked record ends the search, which then reports 901 and leaves the light's state as
    // attached.
    if ((*link)->next == *link) break;
  }
  qv_Error(qv_LightSourceNotFoundInWorld);
}

void qv_RaiseLightLimits(qv_LightSource* light) {
  if (light == nullptr) return;
  // With inner 50 and outer 0, outer becomes 50; an outer value already larger stays.
  if (light->outerRange < light->innerRange) light->outerRange = light->innerRange;
  if (light->outerCone < light->innerCone) light->outerCone = light->innerCone;
}
