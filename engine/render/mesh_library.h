// MeshLibrary: the meshes the world is drawn from, uploaded once to vertex and
// index buffers and drawn many times. The four unit shapes of MeshShape (box,
// cylinder, sphere, quad; extents 1 around the origin) come in a flat-shaded
// form (one normal per face) and a smooth one (normals of the curved surface),
// all in one shared pair of buffers. Other meshes (a model's) are added with
// their own buffers and get an id of their own.
//
// A vertex is a position and a normal (6 floats). Triangles are wound
// counter-clockwise as the camera sees their front.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/gpu/device.h"
#include "engine/ui/mesh_shape.h"

namespace engine::render {

struct MeshData {
    std::vector<float> vertices;     // x, y, z, nx, ny, nz per vertex
    std::vector<uint16_t> indices;   // three per triangle
};

struct GpuMesh {
    gpu::Buffer vertices, indices;
    int firstIndex = 0, indexCount = 0;
    float radius = 0;  // of a sphere around the origin holding every vertex
};

class MeshLibrary {
public:
    explicit MeshLibrary(gpu::Device& device);
    ~MeshLibrary();
    MeshLibrary(const MeshLibrary&) = delete;
    MeshLibrary& operator=(const MeshLibrary&) = delete;

    // The id of a unit shape's mesh.
    static int ShapeId(ShapeKind kind, bool smooth);
    const GpuMesh& Get(int id) const { return meshes_[static_cast<size_t>(id)]; }
    int size() const { return static_cast<int>(meshes_.size()); }

    // The unit shapes' data, as uploaded (for tests and the benchmark's floor).
    static MeshData UnitShape(ShapeKind kind, bool smooth);

private:
    gpu::Device& device_;
    std::vector<GpuMesh> meshes_;
    std::vector<gpu::Buffer> owned_;
};

}  // namespace engine::render
