// The engine's two instance collectors and the collision collector's reading interface.
#include "engine/base/errors.h"
#include "engine/scene/instance.h"
#include "engine/scene/visibility.h"

// Both begin without storage and with zero counts, so reading finds nothing until `items` and
// `capacity` are pointed at a table; the cursor that the functions below move belongs to
// `gCollisionInstances` alone.
qv_InstanceCollector gVisibleInstances{nullptr, 0, 0, 0, qv_MaxViewPortOrCollisionShapeOverflow};
qv_InstanceCollector gCollisionInstances{nullptr, 0, 0, 0, qv_MaxViewPortOrCollisionShapeOverflow};

void qv_ResetCollisionShapes() {
  QV_TRACE("qv_ResetCollisionShapes");
  gCollisionInstances.cursor = 0;
}

qv_Instance* qv_NextCollisionShape() {
  QV_TRACE("qv_NextCollisionShape");
  return qv_NextCollected(&gCollisionInstances);
}

bool qv_CollisionShapesDone() {
  QV_TRACE("qv_CollisionShapesDone");
  // With nothing collected, 0 >= 0 reports the end at once.
  return gCollisionInstances.cursor >= gCollisionInstances.count;
}
