// WorldRenderer: the world's MeshShapes through the main camera, with a depth
// buffer. Each frame the renderer hands it the camera, the scene's environment
// and the shapes to draw; it places each shape by its object's world transform,
// leaves out those wholly outside the view, and draws from one sorted list:
// every entry has one integer key (pipeline, mesh, depth), so entries of one
// mesh drawn the same way lie together and go out as one instanced draw.
// Opaque shapes go first (near to far), see-through ones last (far to near,
// blended). Before them a shadow map for the sun is drawn, fitted to what the
// camera sees; it is sampled with a filtered comparison for soft edges. A shape
// added unchanged for kStillFrames frames running holds still: its shadow, with
// the still batches', comes from a map kept from frame to frame (see
// KeptShadowMap), and only the moving casters are drawn into each frame's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/camera_view.h"
#include "engine/render/gpu/device.h"
#include "engine/render/kept_shadow_map.h"
#include "engine/render/mat4.h"
#include "engine/render/mesh_library.h"
#include "engine/render/model_drawer.h"
#include "engine/render/particle_drawer.h"
#include "engine/ui/mesh_shape.h"

namespace engine {
class Environment;
class MeshShape;
class ModelRenderer;
class ParticleEmitter;
}  // namespace engine

namespace engine::render {

// Where an object stands in the world (its transform composed with its parents').
struct Placement {
    Vec3 position;
    Quat rotation;
    Vec3 scale{1, 1, 1};
    // The placement of a child with this local transform.
    Placement Child(const Vec3& localPosition, const Quat& localRotation, const Vec3& localScale) const {
        return {position + rotation.Rotate(engine::Scale(scale, localPosition)), rotation * localRotation,
                engine::Scale(scale, localScale)};
    }
};

class WorldRenderer {
public:
    // False with `error` when its shaders cannot be made.
    WorldRenderer(gpu::Device& device, std::string& error);
    ~WorldRenderer();
    WorldRenderer(const WorldRenderer&) = delete;
    WorldRenderer& operator=(const WorldRenderer&) = delete;

    // Starts a frame seen through `view`, lit by `environment` (null: the defaults).
    void Begin(const CameraView& view, const Environment* environment);
    // Adds one shape placed as given.
    void Add(const MeshShape& shape, const Placement& placement);
    // Adds what a ModelRenderer shows (see ModelDrawer); one that failed is a small magenta box.
    void Add(ModelRenderer& model, const Placement& placement);
    // Adds a world emitter's particles (see ParticleDrawer); they blend in with the see-through shapes.
    void Add(const ParticleEmitter& emitter, const Placement& placement);
    // Draws the shadow map (its own pass); call before the main pass begins.
    void DrawShadows();
    // Draws the world into the current pass, whose depth buffer is clear.
    void Draw();

    // The triangles of the last Draw placed in the world, three vertices each of
    // x, y, z and a shaded r, g, b (the benchmark's floor draws them in one call).
    void PlacedTriangles(std::vector<float>& out) const;

    int shapesDrawn() const { return drawn_ + (models_ ? models_->primitivesDrawn() : 0); }
    int stillShapesDrawn() const { return models_ ? models_->stillBatches().piecesDrawn() : 0; }
    // Whether the last DrawShadows drew the still casters (false: their kept map served).
    bool stillShadowsDrawn() const { return stillShadowsDrawn_; }
    const Mat4& viewProjection() const { return viewProj_; }
    int triangles() const { return triangles_ + (models_ ? models_->triangles() : 0); }
    MeshLibrary& meshes() { return meshes_; }
    ParticleDrawer* particles() { return particles_.get(); }

    // One instance: the model matrix's first three rows and the colour.
    struct Instance {
        float rows[12];
        float colour[4];
    };

private:
    struct Item {
        uint64_t key;
        uint32_t instance;  // index into instances_
    };
    enum List : uint64_t { kOpaque = 0, kTwoSided = 1, kSeeThrough = 2 };
    // What a shape cast last frame, and for how many frames running it has not changed.
    struct ShapeRecord {
        float rows[12];
        int mesh = 0;
        uint8_t list = 0;
        uint64_t seen = 0;  // the frame it was last added in
        int still = 0;
    };

    // `owner` names the shape from frame to frame (none: never held still).
    void AddShape(const MeshShape& shape, const Placement& placement, const MeshShape* owner);
    // Whether the shape holds still, its record brought up to this frame.
    bool HoldsStill(const MeshShape* owner, const Instance& in, int mesh, uint8_t list);
    // Shapes not added this frame are gone, hidden or see-through: their records go.
    void ForgetUnseenShapes();
    void Upload(KeptShadowMap::Plan plan);
    // The triangles drawn.
    int DrawShadowCasters(const std::vector<Item>& items, size_t firstInstance);
    // The triangles drawn.
    int DrawList(const Item* items, size_t count, size_t firstInstance, bool shadow);
    void DrawSeeThrough(size_t first);
    void FitShadow();

    gpu::Device& device_;
    MeshLibrary meshes_;
    gpu::Shader litShader_, shadowShader_;
    gpu::Pipeline opaque_, twoSided_, seeThrough_, shadowPipe_, shadowTwoSided_;
    gpu::Image shadowMap_;
    gpu::Pass shadowPass_;
    gpu::Buffer instanceBuffer_;

    CameraView view_;
    Mat4 viewProj_, shadowMatrix_;
    Vec3 toSun_{0, 1, 0};
    float sunColour_[3]{}, sky_[3]{}, ground_[3]{};
    float fog_[4]{};  // start, end, on, 1 / (end - start) when on
    float fogColour_[3]{};
    float shadowTexel_ = 0;  // world units per shadow map texel
    // The shadow box in the sun's frame: centre and half size.
    Quat sunFrame_;
    Vec3 shadowCentre_;
    float shadowRadius_ = 0, shadowDepth_ = 0;

    std::vector<Instance> instances_;
    std::vector<float> radii_;  // world radius per instance
    std::vector<Vec3> centres_;
    std::vector<int> meshOf_;
    std::vector<uint8_t> listOf_;
    std::vector<uint8_t> stillOf_;
    // shadowItems_: the moving casters (every caster when the plan is Direct); keptItems_: the still ones.
    std::vector<Item> items_, shadowItems_, keptItems_;
    std::vector<Instance> ordered_;
    std::unique_ptr<ModelDrawer> models_;
    std::unique_ptr<ParticleDrawer> particles_;
    MeshShape failedModel_;  // what a model that cannot be shown is drawn as
    int drawn_ = 0, triangles_ = 0;

    std::unique_ptr<KeptShadowMap> kept_;
    std::unordered_map<const MeshShape*, ShapeRecord> shapeRecords_;
    uint64_t frame_ = 0;
    uint64_t stillVersion_ = 0;  // counts the shapes' joining and leaving the still set
    size_t recordsSeen_ = 0;     // records added to this frame
    bool stillShadowsDrawn_ = false;
};

}  // namespace engine::render
