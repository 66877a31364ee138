// Collider2D: the base of every 2D trigger collider. 2D colliders live in the XY
// plane: they take the x and y of the world position, the rotation about Z and the
// x and y of the lossy scale. They pair only with other 2D colliders.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/physics/shapes.h"

namespace engine {

class Physics;

class Collider2D : public Component {
    CRADLE_COMPONENT(Collider2D)
public:
    ~Collider2D() override;

    Vec2 offset;            // in the object's local plane
    bool isTrigger = true;  // a pair takes part when at least one of its colliders is a trigger

    // The collider in world space.
    virtual Shape2D WorldShape() const = 0;
    // Whether the collider's own shaping fields (offset, size, ...) changed since the
    // last call; the trigger world then recomputes the world shape it keeps.
    virtual bool ShapeFieldsChanged() = 0;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    // The object's placement in the XY plane: local plane points to world ones.
    struct PlaneFrame {
        Vec2 position;
        Vec2 scale{1, 1};
        float cos = 1, sin = 0;
        Vec2 ToWorld(Vec2 local) const;
    };
    PlaneFrame WorldFrame() const;

private:
    friend class Physics;
    Physics* physics_ = nullptr;  // the trigger world this collider is registered with
    uint64_t registration_ = 0;   // its registration number there; new at every registration
    uint32_t proxy_ = 0;          // its place in that world's collider table
};

}  // namespace engine
