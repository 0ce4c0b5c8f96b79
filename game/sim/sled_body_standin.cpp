// TEMPORARY STAND-IN for the sled body's operations in the rigid-body step (the forces of each
// sub-step, the pre- and post-step, the collision step, the collision response and the impact
// reactions), its default coefficients, its control reading and its suspension reset. The sled body
// issue replaces this file; until then a sled body only moves and collides as the rigid-body step
// moves it, with no forces of its own (not even its weight): every operation here does nothing.
#include "game/sim/sled_body.h"

void PhysicalKVShipObject::computeForces(float) {}
void PhysicalKVShipObject::preStep() {}
void PhysicalKVShipObject::postStep() {}
void PhysicalKVShipObject::collideSubStep(float, bool, bool) {}
void PhysicalKVShipObject::setCollisionResponse() {}
void PhysicalKVShipObject::handleImpact(PhysicalObject*, int32_t, const Vector3&, float, float, const Vector3&, bool) {}
void PhysicalKVShipObject::setDefaultCoefficients() {}
void PhysicalKVShipObject::readControls() {}
void PhysicalKVShipObject::resetSuspension() {}
