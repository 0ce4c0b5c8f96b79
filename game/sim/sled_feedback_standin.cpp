// TEMPORARY STAND-IN for the sled's feedback after the step (spray, impact rumble, ski, track and
// handlebar pose values, the rider's lean and the racer's drawn pose). The racer visuals issue replaces
// this file; until then a sled's post-step does nothing visible: the rigid-body step already publishes
// its pose.
#include "game/sim/sled_body.h"

void PhysicalKVShipObject::updateAfterStep(float) {}
