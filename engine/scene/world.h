// Worlds: the scene a view port renders. Two lists of attached instances (static and dynamic), the
// root chain of the hierarchy, light sources and generators (light.h, generator.h), an optional
// backdrop, the ambient light and the optional 2D world map (world_map.h) built by qv_WorldDone.
//
// World records belong to their caller. Life cycle: 0 -> qv_InitWorld -> 17 -> qv_NewWorld -> 34,
// `done` set by qv_WorldDone; qv_ReleaseWorld -> 0. An attached instance (state 51) is on exactly one
// list: the dynamic list exactly when it is displaceable. A static instance attached after the map
// was built becomes displaceable, since the map only holds what was there when it was built.
//
// Errors are engine codes; each operation returns at once on error.
#pragma once

#include <cstdint>

struct qv_Instance;
struct qv_LightSource;
struct qv_Generator;
struct qv_WorldMap;

inline constexpr uint8_t kWorldReleased = 0;
inline constexpr uint8_t kWorldInitialised = 17;
inline constexpr uint8_t kWorldCreated = 34;

// Map types.
inline constexpr int16_t kWorldMapNone = 0;
inline constexpr int16_t kWorldMap2D = 1;

struct qv_World {
  uint8_t state;                    // 0, 17, 34
  uint8_t active;                   // default 1; 0 renders nothing
  int16_t ambientPercent;           // default 30; clamped to 0..100 by the renderer
  uint8_t ambientColor[3];          // default 255, 255, 255
  int16_t collisionMode;            // default 0
  int16_t collisionFlags;           // default 7
  uint8_t groupFilter;              // default 0; collision collections keep matching groups only
  uint8_t texelCollision;           // default 0
  int32_t minCollisionAlpha;        // default 0
  uint8_t explodingCollides;        // default 0
  int16_t mapType;                  // kWorldMapNone or kWorldMap2D; default 0
  float spareValues[3];             // defaults 8.0, 8.0, 1.0; never read
  int32_t mapBlockSize;             // map cell edge in world units; default -1 (unset)
  uint8_t backDropOn;               // default 0
  qv_Instance* backDrop;            // on no list; default null
  uintptr_t clientData;             // the owner's (a pointer-size word here)
  qv_Instance* staticInstances;     // attached, not displaceable
  qv_Instance* dynamicInstances;    // attached, displaceable
  qv_Instance* rootInstances;       // dynamic instances without parent, chained by nextSibling
  qv_LightSource* lightSources;     // in attach order
  qv_Generator* generators;         // newest first
  qv_WorldMap* worldMap;            // owned once built
  uint8_t done;                     // set by qv_WorldDone
};

// Defaults (see the record), empty lists, no map, done 0; clientData cleared only when the preference
// clearClientPointers is set; state 17. Engine check (100), 106.
void qv_InitWorld(qv_World* world);
// State 17 (300); state 34.
void qv_NewWorld(qv_World* world);
// State 34 (301), not done (303). Map type 0: done; 1: builds the 2D map from the static instances
// with mapBlockSize (which sets done); other: 304.
void qv_WorldDone(qv_World* world);
// State 34 (301). When done: map type 1 frees the map, 0 nothing, other 304 (world unchanged). Then
// done 0, state 0. Attached records stay as they are.
void qv_ReleaseWorld(qv_World* world);

// World 34 (301); instance not attached (201) and created (213); a static instance of a done world
// with a map becomes displaceable; the instance must not already head its list (1275). Put at the
// head of the static or dynamic list; state 51.
void qv_AttachInstanceToWorld(qv_World* world, qv_Instance* instance);
// World 34 (301); instance attached (214); removed from the list its displaceable flag names (200
// when absent); state 34.
void qv_DetachInstanceFromWorld(qv_World* world, qv_Instance* instance);
// The first instance of the dynamic, then the static list whose name equals `name`; null when none.
qv_Instance* qv_FindInstance(qv_World* world, const char* name, bool caseSensitive);
// Detaches and releases every static, then every dynamic instance, then releases the backdrop.
void qv_ReleaseAllInstances(qv_World* world);
// The sum of the primitive counts of the shapes of all attached instances.
int32_t qv_CountWorldPrims(qv_World* world);

// World 34 (301). child -> parent link (with the engine's extra checks, 277 for a cycle). A child
// without a parent keeps its placement as its offset from the parent. Rebuilds the child links.
void qv_AttachInstanceToInstance(qv_World* world, qv_Instance* child, qv_Instance* parent);
// Rebuilds firstChild / nextSibling / rootInstances from the parent pointers of the dynamic list.
void qv_RecalcWorldHierarchy(qv_World* world);
