// BoxCollider: a 3D box trigger of `size` around `center`, turned and scaled with
// its object.
#pragma once

#include "engine/physics/collider.h"

namespace engine {

class BoxCollider : public Collider {
    CRADLE_COMPONENT(BoxCollider)
public:
    Vec3 size{1, 1, 1};

    Shape3D WorldShape() const override;
    bool ShapeFieldsChanged() override;

private:
    struct {
        Vec3 center, size;
    } seen_{};  // the shaping fields at the last ShapeFieldsChanged
};

}  // namespace engine
