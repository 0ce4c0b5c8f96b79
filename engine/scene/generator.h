// Generators: instance producers called during the visibility pass and collision queries. The engine
// rasterises the region of interest onto the generator's grid (cells of blockSize, counted from world
// coordinate 0) and calls `proc` with a copy of the record whose raster, firstRow, rowCount and
// collector are filled in. For every row r in firstRow .. firstRow + rowCount - 1 and every cell x in
// raster[2 (r - firstRow)] .. raster[2 (r - firstRow) + 1] (both inclusive) the procedure may call
// qv_GenerateInstance any number of times with a fully placed instance (created, shape, position,
// radius set); cells outside its own domain are its to skip. The collector keeps copies, so the
// procedure may reuse its instance records. It stops when the engine error code is set.
//
// Life cycle: 0 -> qv_InitGenerator -> 17 -> qv_NewGenerator -> 34 -> qv_AttachGeneratorToWorld -> 51
// (put at the head of the world's list) -> qv_DetachGeneratorFromWorld -> 34.
#pragma once

#include <cstdint>

struct qv_World;
struct qv_Instance;
struct qv_InstanceCollector;
struct qv_Generator;

inline constexpr uint8_t kGeneratorReleased = 0;
inline constexpr uint8_t kGeneratorInitialised = 17;
inline constexpr uint8_t kGeneratorCreated = 34;
inline constexpr uint8_t kGeneratorAttached = 51;

using qv_GeneratorProc = void (*)(qv_Generator* generator);

struct qv_Generator {
  uint8_t state;                    // 0, 17, 34, 51
  uint8_t active;                   // default 1; inactive generators are not called
  int32_t blockSize;                // cell edge in world units, a power of two; default -1 (unset)
  int32_t groupMask;                // collision groups it belongs to; default -1 (all)
  qv_GeneratorProc proc;
  const int32_t* raster;            // this call's spans: (first cell, last cell) per row
  int32_t firstRow;                 // cell row (y) of the first span
  int32_t rowCount;
  int32_t spareValue;               // never set or read
  int32_t blockShift;               // log2(blockSize), set by qv_NewGenerator
  qv_InstanceCollector* collector;  // where qv_GenerateInstance puts this call's instances
  qv_Generator* next;               // link in the world's list
};

// active 1, blockSize -1, groupMask -1, no proc, blockShift 0, next null; state 17. 100, 106.
void qv_InitGenerator(qv_Generator* generator);
// State 17 (1400); blockSize set (1401); proc set (1403); blockSize a power of two (1402 with it);
// blockShift; state 34.
void qv_NewGenerator(qv_Generator* generator);
// World created (301); generator not attached (1404) and created (1405); head of the world's list;
// state 51.
void qv_AttachGeneratorToWorld(qv_World* world, qv_Generator* generator);
// World created (301); generator attached (1406); removed from the list (1407 when absent); state 34.
void qv_DetachGeneratorFromWorld(qv_World* world, qv_Generator* generator);

// Called by a generator procedure for each instance it produces. Nothing while an engine error is
// pending. Sets the instance's active and displaceable flags (in the caller's record); a no-shape
// instance is not emitted; otherwise a copy goes into the generator's collector, whose overflow error
// is reported when the copy fills its last slot. No engine check (it runs inside a render).
void qv_GenerateInstance(qv_Generator* generator, qv_Instance* instance);
