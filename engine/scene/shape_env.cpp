// The shape code's access to the engine's shared dot tables.
#include "engine/scene/shape_env.h"

#include "engine/scene/optimised_shape.h"

namespace shape_env {

namespace {

// Grows a shared table and returns its storage as T, which is an unchecked cast, so each wrapper
// must name the entry type its table really holds.
template <typename T>
T* grow(qv_ResizeableMem* table, int32_t count) {
  if (!table) {
    qv_Error(qv_QARVWasntInitialized);
    return nullptr;
  }
  return static_cast<T*>(table->resizeCount(count, 1.3));
}

}  // namespace

int32_t* growDotTwins(int32_t count) { return grow<int32_t>(gDotTwinTab, count); }
// Needs the table to exist already, since it is dereferenced without grow's null test.
int32_t* dotTwins() { return static_cast<int32_t*>(gDotTwinTab->buffer); }
qv_DotPrimNode* growDotPrimNodes(int32_t count) { return grow<qv_DotPrimNode>(gDotToPrimNodes, count); }
qv_DotPrimNode* dotPrimNodes() { return static_cast<qv_DotPrimNode*>(gDotToPrimNodes->buffer); }

}  // namespace shape_env
