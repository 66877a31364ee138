// Headings on the ground plane, shared by the walking, driving, traffic and
// camera components: a heading is a turn about the vertical axis in degrees,
// 0 facing +z and 90 facing +x.
#pragma once

#include <cmath>

#include "engine/core/math.h"

namespace game::heading {

// The heading of a direction on the ground (its vertical part ignored).
inline float Of(engine::Vec3 dir) { return std::atan2(dir.x, dir.z) * engine::kRadToDeg; }

// The unit direction of a heading.
inline engine::Vec3 Forward(float degrees) {
    const float r = degrees * engine::kDegToRad;
    return {std::sin(r), 0, std::cos(r)};
}

// The heading of a rotation's forward axis.
inline float OfRotation(const engine::Quat& q) { return Of(q.Rotate({0, 0, 1})); }

// `from` turned towards `to` by at most `maxStep` degrees, the short way round.
inline float TurnTowards(float from, float to, float maxStep) {
    float delta = std::fmod(to - from, 360.0f);
    if (delta > 180) delta -= 360;
    if (delta < -180) delta += 360;
    if (std::fabs(delta) <= maxStep) return from + delta;
    return from + (delta > 0 ? maxStep : -maxStep);
}

// A rotation that looks from `from` at `to`: heading about the vertical axis,
// then pitch (positive looks down).
inline engine::Quat LookAt(engine::Vec3 from, engine::Vec3 to) {
    const engine::Vec3 d = to - from;
    const float flat = std::sqrt(d.x * d.x + d.z * d.z);
    if (flat == 0 && d.y == 0) return {};
    const float pitch = std::atan2(-d.y, flat) * engine::kRadToDeg;
    const float yaw = flat > 0 ? Of(d) : 0;
    return engine::Quat::Euler({pitch, yaw, 0});
}

}  // namespace game::heading
