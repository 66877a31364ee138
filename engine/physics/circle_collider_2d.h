// CircleCollider2D: a 2D circle trigger of `radius` around `offset`. Its world
// radius takes the larger of the object's x and y scale.
#pragma once

#include "engine/physics/collider_2d.h"

namespace engine {

class CircleCollider2D : public Collider2D {
    CRADLE_COMPONENT(CircleCollider2D)
public:
    float radius = 0.5f;

    Shape2D WorldShape() const override;
    bool ShapeFieldsChanged() override;

private:
    struct {
        Vec2 offset;
        float radius;
    } seen_{};  // the shaping fields at the last ShapeFieldsChanged
};

}  // namespace engine
