// Generators: records, the world's list and the emission of generated instances.
#include "engine/scene/generator.h"

#include "engine/base/errors.h"
#include "engine/base/fast_math.h"
#include "engine/scene/instance.h"
#include "engine/scene/instance_collector.h"
#include "engine/scene/world.h"

// Takes a generator record through its states, links attached records into a singly linked list on
// the world, and passes the instances a procedure makes to the collector. Each step accepts only
// the state left by the one before: initialise, set blockSize and proc, create, attach. Detaching
// returns to the created state, so the record can be attached again directly. Initialising clears
// next without unlinking, so an attached record has to be detached first.
void qv_InitGenerator(qv_Generator* generator) {
  QV_BEGIN("qv_InitGenerator", );
  QV_REQUIRE_PTRS(, generator);
  generator->active = 1;
  generator->blockSize = -1;
  generator->groupMask = -1;
  generator->proc = nullptr;
  generator->raster = nullptr;
  generator->firstRow = 0;
  generator->rowCount = 0;
  generator->blockShift = 0;
  generator->collector = nullptr;
  generator->next = nullptr;
  generator->state = kGeneratorInitialised;
}

void qv_NewGenerator(qv_Generator* generator) {
  QV_BEGIN("qv_NewGenerator", );
  QV_REQUIRE_PTRS(, generator);
  QV_REQUIRE(generator->state == kGeneratorInitialised, qv_GeneratorWasntInitialized, );
  // Tested before the power-of-two check so that an unset size gets its own error code.
  QV_REQUIRE(generator->blockSize != -1, qv_MissingGeneratorBlockSize, );
  QV_REQUIRE(generator->proc != nullptr, qv_MissingGeneratorProcPtr, );
  // A cell has a positive power-of-two edge (0 and negative sizes are refused too: no grid).
  QV_REQUIRE_INT(generator->blockSize > 0 && qv_IsPowerOfTwo(generator->blockSize), qv_illegalGeneratorBlockSize,
                 generator->blockSize, );
  generator->blockShift = qv_HighestSetBit(generator->blockSize);
  generator->state = kGeneratorCreated;
}

void qv_AttachGeneratorToWorld(qv_World* world, qv_Generator* generator) {
  QV_BEGIN("qv_AttachGeneratorToWorld", );
  QV_REQUIRE_PTRS(, world, generator);
  QV_REQUIRE(world->state == kWorldCreated, qv_WorldWasntNewed, );
  QV_REQUIRE(generator->state != kGeneratorAttached, qv_GeneratorAlreadyAttached, );
  QV_REQUIRE(generator->state == kGeneratorCreated, qv_GeneratorWasntNewed, );
  // Catches a record initialised and created anew while still head of this list; linking it again
  // would make it point to itself.
  QV_REQUIRE(world->generators != generator, qv_GeneratorAlreadyAttached, );
  generator->next = world->generators;
  world->generators = generator;
  generator->state = kGeneratorAttached;
}

void qv_DetachGeneratorFromWorld(qv_World* world, qv_Generator* generator) {
  QV_BEGIN("qv_DetachGeneratorFromWorld", );
  QV_REQUIRE_PTRS(, world, generator);
  QV_REQUIRE(world->state == kWorldCreated, qv_WorldWasntNewed, );
  QV_REQUIRE(generator->state == kGeneratorAttached, qv_GeneratorWasntAttached, );
  for (qv_Generator** link = &world->generators; *link != nullptr; link = &(*link)->next) {
    if (*link == generator) {
      *link = generator->next;
      generator->next = nullptr;
      generator->state = kGeneratorCreated;
      return;
    }
    // A record linked to itself would keep this loop running for good; the walk stops and reports
    // 1407.
    if ((*link)->next == *link) break;
  }
  qv_Error(qv_GeneratorNotFoundInWorld);
}

void qv_GenerateInstance(qv_Generator* generator, qv_Instance* instance) {
  QV_TRACE("qv_GenerateInstance");
  QV_RETURN_IF_ERROR();
  QV_REQUIRE_PTRS(, generator, instance);
  instance->flags |= kInstanceActive | kInstanceDisplaceable;
  if ((instance->flags & kInstanceNoShape) != 0) return;
  // The collector is filled in on the copy handed to the procedure, so a call with a record that
  // has none ends here.
  QV_REQUIRE(generator->collector != nullptr, qv_NILPointerInParameter, );
  qv_CollectInstance(generator->collector, instance);
}
