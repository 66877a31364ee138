/*
 * Registers the look of a primitive with reflection, so that its fields can be reached by name,
 * and describes it by shape and colour alone.
 */
#include "engine/ui/mesh_shape.h"

namespace engine {

CRADLE_REGISTER(MeshShape)

void MeshShape::reflect(Reflection<MeshShape>& r) {
    r.field("shape", &MeshShape::shape)
        .field("size", &MeshShape::size)
        .field("center", &MeshShape::center)
        .field("color", &MeshShape::color)
        .field("smooth", &MeshShape::smooth)
        .op("SetEnabled", &Component::SetEnabled);
}

void MeshShape::Describe(json& v) const {
    v["shape"] = Codec<ShapeKind>::Write(shape);
    v["color"] = Codec<Color>::Write(color);
}

}  // namespace engine
