// Collider: the base of every 3D trigger collider. An enabled collider on an
// object active in the hierarchy takes part in the current engine's trigger world;
// GetComponent<Collider>() finds any 3D collider of an object.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/physics/shapes.h"

namespace engine {

class Physics;

class Collider : public Component {
    CRADLE_COMPONENT(Collider)
public:
    ~Collider() override;

    Vec3 center;            // in the object's local space
    bool isTrigger = true;  // a pair takes part when at least one of its colliders is a trigger

    // The collider in world space: the transform's position, rotation and lossy scale applied.
    virtual Shape3D WorldShape() const = 0;
    // Whether the collider's own shaping fields (center, size, ...) changed since the
    // last call; the trigger world then recomputes the world shape it keeps.
    virtual bool ShapeFieldsChanged() = 0;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class Physics;
    Physics* physics_ = nullptr;  // the trigger world this collider is registered with
    uint64_t registration_ = 0;   // its registration number there; new at every registration
    uint32_t proxy_ = 0;          // its place in that world's collider table
};

}  // namespace engine
