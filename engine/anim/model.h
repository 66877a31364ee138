// A model as a glTF 2.0 binary brings it: meshes ready for upload, materials,
// the node hierarchy as a skeleton, skins and clips. Models are immutable once
// loaded and shared by every object that shows them (see ModelCache).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/clip.h"
#include "engine/anim/skeleton.h"
#include "engine/core/math.h"

namespace engine::anim {

struct MeshPrimitive {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;                    // empty: flat-shade from the faces
    std::vector<Color> colors;                    // empty: no vertex colours
    std::vector<Vec2> uvs;                        // empty: untextured
    std::vector<std::array<uint16_t, 4>> joints;  // skin joint indices; empty: rigid
    std::vector<std::array<float, 4>> weights;
    std::vector<uint32_t> indices;                // triangles
    int material = -1;
};

struct Mesh {
    std::string name;
    std::vector<MeshPrimitive> primitives;
};

// An image still encoded (PNG or JPEG), decoded by the renderer when it uploads.
struct EncodedImage {
    std::string mimeType;
    std::vector<uint8_t> bytes;
};

struct Material {
    std::string name;
    Color baseColor;             // the base colour factor; vertex colours multiply it
    int baseColorTexture = -1;   // index into Model::images, or -1
    int texCoord = 0;
    bool doubleSided = false;    // seen from behind too; otherwise its back faces are not drawn
};

// A mesh drawn at a joint: rigidly with the joint's model matrix, or, with a skin,
// by the skin matrices alone (its vertices are in the model's bind space, so the
// joint's own transform is not applied again).
struct MeshInstance {
    int joint = 0;
    int mesh = 0;
    int skin = -1;
};

struct Model {
    std::string source;  // the file it came from
    Skeleton skeleton;   // every node, parents first
    std::vector<Mesh> meshes;
    std::vector<Material> materials;
    std::vector<EncodedImage> images;
    std::vector<Skin> skins;
    std::vector<MeshInstance> instances;
    std::vector<Clip> clips;

    const Clip* FindClip(std::string_view name) const;
};

}  // namespace engine::anim
