/*
 * Tests a world point against an upright box centred on the object, and reports as faults any size
 * that would leave the box flat.
 */
#include "game/controls/camera_zone.h"

#include <cmath>

namespace game {

CRADLE_REGISTER(CameraZone)

namespace {

void CheckData(const CameraZone& z, std::vector<std::string>& faults) {
    if (!(z.size.x > 0 && z.size.y > 0 && z.size.z > 0)) faults.push_back("size: every side must be above 0");
}

}  // namespace

void CameraZone::reflect(engine::Reflection<CameraZone>& r) {
    r.field("size", &CameraZone::size).field("offset", &CameraZone::offset).check(&CheckData);
}

bool CameraZone::Holds(engine::Vec3 point) const {
    if (!enabled() || !gameObject().activeInHierarchy()) return false;
    const engine::Vec3 d = point - transform().position();
    // Compared along the world axes, so the object's rotation plays no part; a size.x of 10 holds
    // points up to and including 5 either side.
    return std::fabs(d.x) <= size.x / 2 && std::fabs(d.y) <= size.y / 2 && std::fabs(d.z) <= size.z / 2;
}

}  // namespace game
