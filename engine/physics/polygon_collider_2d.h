// PolygonCollider2D: a 2D convex polygon trigger, its corners `points` in order
// (either winding) around `offset`. A point list that is not a convex polygon of
// at least 3 points is a data fault; such a collider overlaps nothing.
#pragma once

#include <vector>

#include "engine/physics/collider_2d.h"

namespace engine {

class PolygonCollider2D : public Collider2D {
    CRADLE_COMPONENT(PolygonCollider2D)
public:
    // A unit square until the data gives the corners.
    std::vector<Vec2> points{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};

    Shape2D WorldShape() const override;
    bool ShapeFieldsChanged() override;
    void OnEnable() override;

    static constexpr const char* kPointsFault = "points must form a convex polygon of at least 3 points";

private:
    struct {
        Vec2 offset;
        std::vector<Vec2> points;
    } seen_{};  // the shaping fields at the last ShapeFieldsChanged
};

}  // namespace engine
