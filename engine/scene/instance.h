// Instances: one shape placed in a world with a position, three angles and a scale, optionally in a
// hierarchy (children follow their parent) and animated from a key-frame sequence.
//
// Instance records belong to their caller; the engine never allocates or frees one. Life cycle:
// 0 -> qv_InitInstance -> 17 -> qv_NewInstance -> 34 -> attached to a world (world.h) -> 51 ->
// detached -> 34 -> qv_ReleaseInstance -> 0.
//
// Moving: an instance without parent or child is placed by its setter at once (`pos` holds its world
// placement). An instance in a hierarchy writes its local placement and waits in the dirty table;
// qv_ProcessDirtyInstances (run first by every render) brings it and its subtree up to date, each
// instance at most once per pass (processStamp against gInstancePass).
//
// Errors are engine codes (engine/base/errors.h); every operation returns at once on error (false,
// null or the documented failure value). Movement errors carry clientRef (cut to 32 bits) as their
// integer argument.
#pragma once

#include <cstdint>

#include "engine/base/pos.h"

struct qv_Shape;
struct qv_KeyFrameSequence;
struct qv_World;

// Instance flag bits.
inline constexpr uint8_t kInstanceActive = 0x01;
inline constexpr uint8_t kInstanceDisplaceable = 0x02;  // may be moved; selects the dynamic list
inline constexpr uint8_t kInstanceRotatable = 0x04;
inline constexpr uint8_t kInstanceDirty = 0x08;         // waiting in gDirtyInstances
inline constexpr uint8_t kInstanceNoShape = 0x10;       // empty: radius 0, empty box, never drawn
inline constexpr uint8_t kInstanceRadiusStale = 0x20;   // radius out of date
inline constexpr uint8_t kInstanceCallerBits = 0xC0;    // the caller's own

// Record states.
inline constexpr uint8_t kInstanceReleased = 0;
inline constexpr uint8_t kInstanceInitialised = 17;
inline constexpr uint8_t kInstanceCreated = 34;
inline constexpr uint8_t kInstanceAttached = 51;

// The frame value meaning "the frame of the nearest ancestor that has one".
inline constexpr float kInstanceInheritFrame = -4.0f;

struct qv_Instance {
  uint8_t state;                    // 0, 17, 34, 51
  const char* name;                 // default "<unnamed>"
  qv_Pos pos;                       // world position and angles
  float scale[3];                   // world scale; default 1, 1, 1
  qv_Shape* shape;
  int32_t collisionGroups;          // default 0
  int16_t sizeBias;                 // added to the view port's minPixelSize by size culling
  qv_KeyFrameSequence* keyFrames;   // or null
  float frame;                      // default kInstanceInheritFrame
  intptr_t clientRef;               // the caller's reference (a pointer-size word here); default 0
  uint8_t flags;                    // kInstance* bits
  qv_Instance* next;                // link in the world list the instance is on
  qv_Instance* parent;
  qv_Instance* firstChild;
  qv_Instance* nextSibling;         // next child of the same parent; for a root, the next root
  qv_Pos localPos;                  // placement relative to the parent (or the key frame's values)
  float localScale[3];
  float radius;                     // bounding radius in world units, cached
  int32_t processStamp;             // gInstancePass of the last processing; -1 never
};

// Sets (shown) or clears kInstanceActive; a null instance is left alone.
inline void qv_SetInstanceShown(qv_Instance* instance, bool shown) {
  if (instance == nullptr) return;
  instance->flags =
      static_cast<uint8_t>(shown ? instance->flags | kInstanceActive : instance->flags & ~kInstanceActive);
}

// ---- Engine-wide instance state ---------------------------------------------------------------------

// The dirty table: capacity + 1 slots, at most capacity entries in use.
extern qv_Instance** gDirtyInstances;
extern int32_t gDirtyInstancesCapacity;  // -1 while there is no table
extern int32_t gDirtyInstancesCount;
// The processing pass number, raised by every pass (and by the visibility's map collection).
extern int32_t gInstancePass;

// Allocates the dirty table (capacity + 1 slots; negative counts as 0) and sets its count to 0; 153
// "gDirtyInstances" when there is no memory. Run by the engine start.
void qv_InitInstances(int32_t capacity);
// Frees the table; capacity -1, count 0.
void qv_ExitInstances();

// ---- Records ------------------------------------------------------------------------------------------

// Sets all six values to 0. 106 for null.
void qv_InitPos(qv_Pos* pos);

// Defaults: name "<unnamed>", no shape, key frames or links, radius 0, processStamp -1, frame -4.0,
// clientRef 0, sizeBias 0, collisionGroups 0; flags active, displaceable, rotatable and radius-stale
// set, dirty and no-shape cleared, the caller's bits kept; pos cleared, localPos a copy of it; scale
// and localScale 1, 1, 1; state 17.
void qv_InitInstance(qv_Instance* instance);
// State 17 (212); unless no-shape: a shape (268) that is created (267), and an explodable shape makes
// the instance rotatable and displaceable; processStamp -1; radius computed; state 34.
bool qv_NewInstance(qv_Instance* instance);
// Refused while attached (215); state 0.
void qv_ReleaseInstance(qv_Instance* instance);

// ---- Movement -----------------------------------------------------------------------------------------

// Displaceable (220). Writes localPos with a parent, else pos; then marks dirty.
void qv_SetInstancePos(qv_Instance* instance, float x, float y, float z);
// Rotatable (219). Writes the angles of localPos or pos; marks dirty.
void qv_SetInstanceRot(qv_Instance* instance, uint16_t a1, uint16_t a2, uint16_t a3);
// Rotatable (269), displaceable (270), each factor 0 or more (242 with the factor truncated); writes
// localScale or scale, marks the radius stale, marks dirty.
void qv_SetInstanceScale(qv_Instance* instance, float sx, float sy, float sz);
// Rotatable (279), displaceable (280); sets frame, and with `wholeTree` the same frame on every
// descendant (each rotatable, displaceable and with key frames: 275 with its clientRef); marks dirty.
void qv_SetInstanceFrame(qv_Instance* instance, float frame, bool wholeTree);
// The step the setters share: attached (214); an instance with neither parent nor child is done;
// otherwise it is flagged and appended to the dirty table once (271 with the count it would reach).
void qv_DirtyInstancePos(qv_Instance* instance);

// ---- Animation and processing ---------------------------------------------------------------------------

// -1, or the last key time of the instance's sequence when above -1; with `wholeTree` the largest
// over the descendants too.
float qv_GetInstanceHighestFrame(qv_Instance* instance, bool wholeTree);
// State 17, 34 or 51 (224). One processing pass from this instance: its world placement from its
// parent's and its local one (key frames applied); with `wholeTree` its descendants too.
void qv_ApplyInstanceKeyFrame(qv_Instance* instance, bool wholeTree);
// A processing pass of an instance with its whole subtree.
void qv_ProcessDirtyInstance(qv_Instance* instance);
// Processes the dirty table (one pass; an entry with a dirty ancestor is left to that ancestor) and
// empties it. 276 for a null entry (with its index), 1275 for a parent chain that loops.
void qv_ProcessDirtyInstances();

// ---- Bounding data ----------------------------------------------------------------------------------

// 0 for no-shape; a shape is required (268); a changed shape makes the radius stale; a stale radius
// is recomputed.
float qv_GetInstanceRadius(qv_Instance* instance);
// Uniform scale: the shape's radius times the x scale; else the fast length of the box's largest
// absolute extents times the scales. Clears the radius-stale flag. 0 for no-shape.
void qv_CalcInstanceRadius(qv_Instance* instance);
// Box order x-min, x-max, z-min, z-max, y-min, y-max (the empty box for no-shape or a shape without
// dots). In world space every dot is placed by pos and scale (dirty instances are processed first);
// in shape space the shape's own box. With `wholeTree` the world boxes of all descendants are merged.
// State 17, 34 or 51 (224).
void qv_GetInstanceBoundingBox(qv_Instance* instance, float box[6], bool worldSpace, bool wholeTree);
// A rotatable instance answers its radius; any other the z-max of its shape-space box.
float qv_GetInstanceMaxHeight(qv_Instance* instance);
