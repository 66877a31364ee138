// A model's primitives as the renderer keeps them: the vertices it builds from a
// primitive's data, the GPU copy shared by every object that shows the model, and
// the fragment shading every lit model program shares (ModelDrawer's, placed by
// joint matrices, and StillBatches', baked in world space).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/anim/model.h"
#include "engine/render/gpu/device.h"

namespace engine::render {

// A built vertex: position, normal, colour, texture coordinates, four joints, four weights.
inline constexpr int kModelVertexFloats = 3 + 3 + 4 + 2 + 4 + 4;

// The detail (world units) that a caster's coarse shadow triangles leave out: a
// shadow map whose texels are at least this large cannot show it.
inline constexpr float kShadowDetail = 0.1f;

// The coarse shadow triangles of built vertices (`out` of BuildModelVertices):
// their cells never join vertices of different joints.
std::vector<uint32_t> CoarseShadowTriangles(const std::vector<float>& vertices, const std::vector<uint32_t>& indices);

// A primitive's vertices; one without normals is split into faces of their own,
// each with its face's normal. `rigid`: every vertex on joint 0 with weight 1.
void BuildModelVertices(const anim::MeshPrimitive& prim, bool rigid, std::vector<float>& out,
                        std::vector<uint32_t>& indices);

// A sphere round the points (the centre of their box).
void BoundingSphere(const std::vector<Vec3>& points, Vec3& centre, float& radius);

// Triangles on the GPU: a buffer of 16-bit indices and how many it holds.
struct IndexList {
    gpu::Buffer buffer;
    int count = 0;
};

// `coarse` (indices into the vertices `whole` indexes) in a buffer of its own,
// or `whole` itself where it leaves out none of whole's triangles.
IndexList CoarserList(gpu::Device& device, const std::vector<uint32_t>& coarse, IndexList whole);

// One primitive of a model on the GPU.
struct UploadedPrimitive {
    const anim::MeshPrimitive* source = nullptr;  // its data, alive as long as the model
    gpu::Buffer vertices;
    IndexList triangles;
    IndexList shadowTriangles;  // its coarse shadow triangles (CoarseShadowTriangles), or `triangles`
    gpu::Image texture;  // the material's base colour texture, or the white one
    float baseColour[4]{1, 1, 1, 1};
    Vec3 centre;         // bounding sphere in the space its matrices map from
    float radius = 0;
    bool twoSided = false;  // the material's: its back faces are drawn too
    bool seeThrough() const { return baseColour[3] < 1; }
};

// The world's lighting on the texture's colour times the vertex's, a face seen
// from behind (of a two-sided material) lit as its front.
extern const char* const kModelLitFragment;

}  // namespace engine::render
