/*
 * Ties a collider's presence in the physics world to its component callbacks, with removal going
 * through `physics_` and skipped while that is null.
 */
#include "engine/physics/collider.h"

#include "engine/core/engine.h"
#include "engine/physics/physics.h"

namespace engine {

CRADLE_REGISTER(Collider)

void Collider::reflect(Reflection<Collider>& r) {
    r.field("center", &Collider::center).field("isTrigger", &Collider::isTrigger);
}

Collider::~Collider() {
    if (physics_) physics_->Remove(*this);
}

void Collider::OnEnable() {
    // Without a current engine, enabling adds nothing.
    if (Engine::HasCurrent()) Engine::Current().physics().Add(*this);
}

void Collider::OnDisable() {
    if (physics_) physics_->Remove(*this);
}

void Collider::OnDestroy() {
    if (physics_) physics_->Remove(*this);
}

}  // namespace engine
