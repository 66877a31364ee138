/*
 * Registers PhysicsTestProbe, whose empty reflect adds no fields of its own.
 */
#include "tests/engine/physics/physics_probe.h"

namespace physics_test {

CRADLE_REGISTER(PhysicsTestProbe)

void PhysicsTestProbe::reflect(engine::Reflection<PhysicsTestProbe>&) {}

}  // namespace physics_test
