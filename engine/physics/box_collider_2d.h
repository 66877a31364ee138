// BoxCollider2D: a 2D box trigger of `size` around `offset`, in the XY plane.
#pragma once

#include "engine/physics/collider_2d.h"

namespace engine {

class BoxCollider2D : public Collider2D {
    CRADLE_COMPONENT(BoxCollider2D)
public:
    Vec2 size{1, 1};

    Shape2D WorldShape() const override;  // the four corners as a polygon
    bool ShapeFieldsChanged() override;

private:
    struct {
        Vec2 offset, size;
    } seen_{};  // the shaping fields at the last ShapeFieldsChanged
};

}  // namespace engine
