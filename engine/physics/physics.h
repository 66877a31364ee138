// The trigger world: every enabled collider on an active object takes part. At each
// physics step the overlapping pairs are computed on world positions and rotations,
// and both objects' components get enter, stay and exit notifications.
//
// A pair is two colliders of the same dimension on different objects, at least one
// of them a trigger. Notifications go out once every pair of the step is known:
// first the exits, then the enters, then the stays, each in the registration order
// of the colliders (a pointer that moves from one segment to the next hears that it
// left the first before it hears of the second). Each goes to every component of
// one object, disabled ones included, with the other object's collider as
// argument, then the other way; the earlier registered side hears first.
// Callbacks may move, enable, disable, deactivate or destroy anything: a collider
// that leaves during delivery hears nothing more in that step.
// A pair whose collider is disabled or destroyed, or whose object is deactivated,
// is dropped without an exit; overlapping again later, it enters again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/shapes.h"

namespace engine {

class Collider;
class Collider2D;
class GameObject;

// Where a ray met a solid collider first.
struct RaycastHit {
    float distance = 0;  // from the ray's origin
    Vec3 point;
    Collider* collider = nullptr;
};

class Physics {
public:
    Physics();
    ~Physics();
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;

    // One physics step: compares this step's overlaps with the last one's.
    void Step();

    // A tap on `go`: when it is active in the hierarchy and has an enabled collider
    // (2D or 3D), every enabled component of it gets OnTap() and the tap is taken.
    bool Tap(GameObject& go);

    // Colliders join as they are enabled and leave as they are disabled or
    // destroyed; leaving drops their pairs without notifications.
    void Add(Collider& c);
    void Remove(Collider& c);
    void Add(Collider2D& c);
    void Remove(Collider2D& c);

    // Appends the world shapes of the solid (not trigger) 3D colliders whose bounds
    // meet `area`, as of the last step, leaving out those on `ignore`: what a walker
    // collides with. Found through the same grid as the triggers' pairs.
    void SolidShapes(const Bounds3& area, const GameObject* ignore, std::vector<Shape3D>& out);

    // The first solid (not trigger) 3D collider that the ray from `origin` along
    // `direction` enters within `maxDistance`, as of the last step, leaving out
    // those on `ignore` and any the ray starts inside. False when none is met.
    bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit, const GameObject* ignore = nullptr);

    size_t colliderCount() const;  // registered, both dimensions
    // Whether the pair overlapped at the last step (and is still registered).
    bool Overlapping(const Collider& a, const Collider& b) const;
    bool Overlapping(const Collider2D& a, const Collider2D& b) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
