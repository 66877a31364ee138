// SphereCollider: a 3D sphere trigger of `radius` around `center`. Its world
// radius takes the largest axis of the object's lossy scale.
#pragma once

#include "engine/physics/collider.h"

namespace engine {

class SphereCollider : public Collider {
    CRADLE_COMPONENT(SphereCollider)
public:
    float radius = 0.5f;

    Shape3D WorldShape() const override;
    bool ShapeFieldsChanged() override;

private:
    struct {
        Vec3 center;
        float radius;
    } seen_{};  // the shaping fields at the last ShapeFieldsChanged
};

}  // namespace engine
