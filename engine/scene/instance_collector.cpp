// Instance collectors: copies of instance records with a cursor.
#include "engine/scene/instance_collector.h"

#include "engine/base/errors.h"
#include "engine/scene/instance.h"

// items and capacity are left alone, so the buffer must be set up separately and is reused from
// one filling to the next.
void qv_ResetCollector(qv_InstanceCollector* collector, int16_t overflowError) {
  collector->count = 0;
  collector->cursor = 0;
  collector->overflowError = overflowError;
}

bool qv_CollectInstance(qv_InstanceCollector* collector, const qv_Instance* instance) {
  QV_RETURN_IF_ERROR(false);
  if (collector->items == nullptr || collector->count >= collector->capacity) {
    qv_Error(collector->overflowError);
    return false;
  }
  collector->items[collector->count++] = *instance;
  // With capacity 4, three records fit without an error; the fourth is stored but leaves the error
  // pending, which stops the next call at its first line.
  if (collector->count >= collector->capacity) qv_Error(collector->overflowError);
  return true;
}

qv_Instance* qv_NextCollected(qv_InstanceCollector* collector) {
  if (collector->cursor >= collector->count) {
    qv_Error(collector->overflowError);
    return nullptr;
  }
  return &collector->items[collector->cursor++];
}

// Changes the order: removing record 1 from A, B, C, D leaves A, D, C, so a loop counting upwards
// must look at index 1 again. The cursor is not adjusted.
void qv_RemoveCollected(qv_InstanceCollector* collector, int32_t i) {
  if (i < 0 || i >= collector->count) return;
  collector->items[i] = collector->items[collector->count - 1];
  --collector->count;
}
