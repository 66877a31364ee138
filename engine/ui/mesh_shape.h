// MeshShape: how an object of the world looks, as one primitive (box, cylinder,
// sphere or quad) of `size` local units, centred on the object's position plus
// `center`, turned and scaled with its transform, shaded flat (a face at a time)
// or smooth (curved surfaces lit as curves). The renderer draws it through the
// main camera; headless runs only keep it as data.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

enum class ShapeKind { Box, Cylinder, Sphere, Quad };

class MeshShape : public Component {
    CRADLE_COMPONENT(MeshShape)
public:
    ShapeKind shape = ShapeKind::Box;
    Vec3 size{1, 1, 1};  // box and quad: extents; cylinder: diameter, height, diameter; sphere: diameters
    Vec3 center{0, 0, 0};
    Color color{0.8f, 0.8f, 0.8f, 1};
    bool smooth = false;  // curved surfaces shaded smooth instead of one shade per face

    void SetColor(Color c) { color = c; }
    void Describe(json& v) const override;
};

}  // namespace engine

CRADLE_ENUM(engine::ShapeKind, "Box", "Cylinder", "Sphere", "Quad")
