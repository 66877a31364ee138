/*
 * Walks an object between two points by a fixed step per frame. Start keeps the z of each end and
 * sets the facing; Update steps towards the current end and flips direction and yaw when the kept
 * z is reached. A missing point leaves the object still.
 */
#include "game/audience_move.h"

#include <cmath>

#include "engine/platform/log.h"

namespace game {

CRADLE_REGISTER(AudienceMove)

namespace {

void CheckData(const AudienceMove& am, std::vector<std::string>& faults) {
    if (!am.pointA) faults.push_back("pointA: not set");
    if (!am.pointB) faults.push_back("pointB: not set");
    if (am.pointA && am.pointB && am.pointB->transform().position().z < am.pointA->transform().position().z)
        faults.push_back("pointB: lies behind pointA on z; the walk towards pointB faces +z (a yaw of 0)");
}

// The point at most `maxDistance` from `from` on the way to `to`; `to` itself when closer.
engine::Vec3 MoveTowards(engine::Vec3 from, engine::Vec3 to, float maxDistance) {
    const engine::Vec3 d = to - from;
    const float distance = engine::Length(d);
    // Returning the target itself, not a computed point, lands on its exact z, which the equality
    // tests in Update rely on. The zero test also keeps a negative step from dividing by zero.
    if (distance <= maxDistance || distance == 0) return to;
    return from + d * (maxDistance / distance);
}

}  // namespace

void AudienceMove::reflect(engine::Reflection<AudienceMove>& r) {
    r.field("pointA", &AudienceMove::pointA)
        .field("pointB", &AudienceMove::pointB)
        .field("isRight", &AudienceMove::isRight)
        .field("speed", &AudienceMove::speed)
        .field("pointAPosition", &AudienceMove::pointAPosition)
        .field("pointBPosition", &AudienceMove::pointBPosition)
        .check(&CheckData);
}

void AudienceMove::Start() {
    if (!pointA || !pointB) {
        engine::LogWarning("AudienceMove " + gameObject().Path() + ": an end point is missing; it stands still");
        return;
    }
    // Update walks to the points' live positions but judges arrival by these kept values, so the
    // points must not move along z after Start.
    pointAPosition = {0, 0, pointA->transform().position().z};
    pointBPosition = {0, 0, pointB->transform().position().z};
    Face(isRight);
}

void AudienceMove::Update() {
    if (!pointA || !pointB) return;
    engine::Transform& t = transform();
    // Read before the step, so the turn comes on the frame after the one that reaches the end.
    const float z0 = t.position().z;
    if (isRight) {
        t.SetPosition(MoveTowards(t.position(), pointB->transform().position(), speed));
        if (z0 == pointBPosition.z) {
            isRight = false;
            Face(false);
        }
    } else {
        t.SetPosition(MoveTowards(t.position(), pointA->transform().position(), speed));
        if (z0 == pointAPosition.z) {
            isRight = true;
            Face(true);
        }
    }
}

void AudienceMove::Face(bool towardsB) {
    // Replaces the yaw alone and keeps the object's other two angles.
    engine::Vec3 euler = transform().eulerAngles();
    euler.y = towardsB ? 0.0f : 180.0f;
    transform().SetEulerAngles(euler);
}

}  // namespace game
