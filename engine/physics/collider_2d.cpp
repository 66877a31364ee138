/*
 * Ties 2D colliders to the current engine's trigger world and flattens their transforms into the
 * XY plane. Enabling registers the collider; disabling, destruction and the destructor each take
 * it out through the world that physics_ names. Remove() clears that pointer, so whichever comes
 * first does the work and the later ones do nothing.
 */
#include "engine/physics/collider_2d.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"

namespace engine {

CRADLE_REGISTER(Collider2D)

void Collider2D::reflect(Reflection<Collider2D>& r) {
    r.field("offset", &Collider2D::offset).field("isTrigger", &Collider2D::isTrigger);
}

Collider2D::~Collider2D() {
    if (physics_) physics_->Remove(*this);
}

void Collider2D::OnEnable() {
    if (Engine::HasCurrent()) Engine::Current().physics().Add(*this);
}

void Collider2D::OnDisable() {
    if (physics_) physics_->Remove(*this);
}

void Collider2D::OnDestroy() {
    if (physics_) physics_->Remove(*this);
}

Vec2 Collider2D::PlaneFrame::ToWorld(Vec2 local) const {
    // Scale, then rotation, then position: with scale (2, 1), a quarter turn and position (5, 0),
    // the local point (1, 0) lands on (5, 2).
    const float x = local.x * scale.x, y = local.y * scale.y;
    return {position.x + x * cos - y * sin, position.y + x * sin + y * cos};
}

Collider2D::PlaneFrame Collider2D::WorldFrame() const {
    const Transform& t = transform();
    const Vec3 p = t.position();
    const Vec3 s = t.lossyScale();
    // The Z angle of the engine's Euler decomposition (Z first, then X, then Y),
    // unrounded; a pure turn about Z gives exactly that turn.
    Quat q = t.rotation();
    const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    float angle = 0;
    if (n > 0) {
        q = {q.x / n, q.y / n, q.z / n, q.w / n};
        const float sinX = 2.0f * (q.w * q.x - q.y * q.z);
        // Near a quarter turn about X the Z angle is no longer well defined, so it stays 0.
        if (std::fabs(sinX) < 0.9999f)
            angle = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
    }
    PlaneFrame f;
    f.position = {p.x, p.y};
    f.scale = {s.x, s.y};
    f.cos = std::cos(angle);
    f.sin = std::sin(angle);
    return f;
}

}  // namespace engine
