// Shape explosions: an explodable shape blown apart polygon by polygon.
//
// Starting an explosion gives every primitive dots of its own (shared dots are duplicated, one copy
// per primitive) and keeps the shape's own arrays aside; each explosion step turns every primitive
// about its own centre and pushes it away from the shape's origin by amounts that grow with the
// explosion time (time 100 is the rest state); ending the explosion gives the shape its own arrays
// back. The engine keeps one work buffer (one mark per dot), made by the engine start and freed by
// its stop.
//
// Errors are engine codes: 106 null, 1000 / 1001 for the work buffer, 213 an instance neither created
// nor attached, 1002 a shape without the explodable flag, 1004 no explosion running, 210 / 211 missing
// arrays, 700 / 701 a polygon's material, 206 a dissociated shape with more dots than the work buffer
// marks. Every operation returns at once on error.
#pragma once

#include <cstdint>

#include "engine/scene/shape.h"

struct qv_Instance;

// Per primitive: the point it turns about, three spins (angle units per 256th of progress) and its
// outward speed.
struct qv_ExplosionPoly {
  float cx;
  float cy;
  float cz;
  int16_t spin1;
  int16_t spin2;
  int16_t spin3;
  int16_t speed;
};

// A running explosion, hung on the shape's `explosion` field.
struct qv_ExplosionState {
  qv_Dot* restDots;            // the dissociated dots at rest (with the end marker)
  qv_ExplosionPoly* polys;     // one per primitive, zero until randomized
  qv_Dot* savedDots;           // the shape's own arrays, given back by the end
  qv_Prim* savedPrims;
  qv_PolyPlane* savedPlanes;
  uint8_t savedCull;           // the shape's own bit 0 (back-face culling), cleared while exploding
  int32_t savedDotCount;       // the shape's own counts
  int32_t savedPrimCount;
  int32_t primCount;           // primitives of the stream
  int32_t dotCount;            // dissociated dots
};

// The work buffer: 1000 when it exists already; allocates `bytes` marks.
void qv_InitExplosionBuffer(int32_t bytes);
// 1001 when there is none; frees it.
void qv_ExitExplosionBuffer();

// Starts the instance's shape exploding (nothing when it explodes already). A start that fails frees
// what it allocated and leaves the shape as it was.
void qv_StartShapeExplosion(qv_Instance* instance);
// Draws every primitive's speed (range radius x speedPercent %), offset of its centre (range radius x
// spreadPercent %) and three spins (range spin) from the engine's random procedure.
void qv_RandomizeShapeExplosion(qv_Instance* instance, int16_t speedPercent, int16_t spreadPercent, int16_t spin);
// Places the dots for the explosion time (100: at rest); sets the shape's changed flag.
void qv_ExplodeShape(qv_Instance* instance, float time);
// Gives the shape its own arrays, counts and culling bit back; frees the explosion; sets changed.
void qv_EndShapeExplosion(qv_Instance* instance);
// True while the instance's shape has an explosion (106 and false for null).
bool qv_IsShapeExploding(const qv_Instance* instance);

// Gives an exploding shape its own arrays back and frees the explosion (the end without its checks;
// the shape's release runs it so that nothing of a running explosion is lost).
void ReleaseShapeExplosion_LL(qv_Shape* shape);

// The mesh clean-up before an explosion: duplicate vertices and illegal primitives removed, polygons
// restarted and oriented; stops at the first error.
void qv_CleanUpShapePolys(qv_Shape* shape);

// The steps of the start (exposed for tests): the primitives' dots made private into `dotsOut` and
// the rewritten stream into `streamOut` (sized by qv_CountPrimitives' vertex total + 1 and stream
// length); and the random polygon data from the given stream and dots.
void DissociateShape(qv_Instance* instance, qv_Dot* dotsOut, qv_Prim* streamOut);
void MakeExplosionInfo(const qv_Dot* dots, const qv_Prim* stream, qv_ExplosionPoly* polys, float speedRange,
                       float spreadRange, float spinRange);
