// ModelDrawer: the world's ModelRenderers, drawn by the world renderer inside its
// shadow and main passes. Each model's primitives are uploaded once (vertex and
// index buffers, its base colour textures decoded on upload) and shared by every
// object that shows the model. A skinned primitive is skinned in the vertex
// shader from up to four joints per vertex, with this frame's skin matrices of
// the object that shows it; a rigid one is one matrix, its joint's. Rigid
// objects that hold still are drawn by StillBatches instead; of the rest, the
// objects showing one primitive go in one instanced call, each object's matrices
// a row of a float image (one call per object, its matrices in uniforms, where
// float images are missing). Primitives wholly outside the view (or the sun's
// shadow box) are left out.
#pragma once

#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "engine/anim/model.h"
#include "engine/render/camera_view.h"
#include "engine/render/gpu/device.h"
#include "engine/render/mat4.h"
#include "engine/render/model_primitive.h"
#include "engine/render/still_batches.h"

namespace engine {
class ModelRenderer;
}

namespace engine::render {

struct Placement;

// The most skin joints one primitive may use (its matrices are uniforms).
inline constexpr int kMaxSkinJoints = 32;

// What the world renderer lights and shadows a frame with.
struct WorldLight {
    Mat4 viewProj, shadow;
    float shadowOffset = 0;
    float toSun[3]{}, sunColour[3]{}, sky[3]{}, ground[3]{}, fogColour[3]{}, camera[3]{};
    float fog[4]{};  // start, end, on, 1 / (end - start) when on
    gpu::Image shadowMap;
};

// Where a lit model program keeps the light's uniforms: their places in its uniform list.
struct LightSlots {
    int viewProj, shadow, shadowOffset, toSun, sunColour, sky, ground, fog, fogColour, camera;
};
// Sets the light's uniforms of the program applied.
void SetLightUniforms(gpu::Device& device, const LightSlots& slots, const WorldLight& light);

// The sun's shadow box: a point is in it when, in the sun's frame less `centre`,
// |x| and |y| are at most `radius` and z lies in [-depth, radius].
struct ShadowBox {
    Quat toSunFrame;
    Vec3 centre;
    float radius = 0, depth = 0;
    float texel = 0;  // the side of one of the map's texels (world units)
    // Whether casters may be drawn from their coarse shadow triangles: their detail is finer than a texel.
    bool Coarse() const { return texel >= kShadowDetail; }
    // Whether a sphere (world centre) lies at least partly in the box.
    bool Holds(Vec3 worldCentre, float sphereRadius) const {
        const Vec3 s = toSunFrame.Rotate(worldCentre) - centre;
        return std::fabs(s.x) - sphereRadius <= radius && std::fabs(s.y) - sphereRadius <= radius &&
               s.z - sphereRadius <= radius && s.z + sphereRadius >= -depth;
    }
};

class ModelDrawer {
public:
    ModelDrawer(gpu::Device& device, std::string& error);
    ~ModelDrawer();
    ModelDrawer(const ModelDrawer&) = delete;
    ModelDrawer& operator=(const ModelDrawer&) = delete;

    void Begin(const CameraView& view, const ShadowBox& shadowBox);
    // Adds what `renderer` shows, posed for this frame; false when it has no model to show.
    bool Add(ModelRenderer& renderer, const Placement& placement);
    // Settles which rigid objects the still batches draw (once a frame, after every Add;
    // the draws below settle when it has not been called).
    void Settle();
    // Into a shadow pass already begun, through `shadowMatrix`: what holds still (the
    // still batches, see stillGeneration; the triangles drawn) and what does not
    // (every other object).
    int DrawStillShadows(const Mat4& shadowMatrix);
    void DrawMovingShadows(const Mat4& shadowMatrix);
    // Into the main pass.
    void Draw(const WorldLight& light);

    // Primitives drawn in the main pass, baked ones included.
    int primitivesDrawn() const { return drawn_ + batches_->piecesDrawn(); }
    int triangles() const { return triangles_ + batches_->triangles(); }
    int modelsUploaded() const { return static_cast<int>(models_.size()); }
    const StillBatches& stillBatches() const { return *batches_; }
    // Changes whenever what DrawStillShadows draws through one matrix changes.
    uint64_t stillGeneration() const { return batches_->generation(); }
    // Spheres (world centre, radius) round what DrawMovingShadows draws this frame.
    const std::vector<std::pair<Vec3, float>>& movingShadowSpheres() const { return movingShadowSpheres_; }

private:
    struct GpuMesh {
        std::vector<UploadedPrimitive> primitives;
    };
    struct GpuModel {
        std::weak_ptr<const anim::Model> source;
        uint64_t generation = 0;  // which upload: a model uploaded again is another
        std::vector<GpuMesh> meshes;
        std::vector<gpu::Buffer> buffers;
        std::vector<gpu::Image> images;
    };
    struct Item {
        const UploadedPrimitive* primitive;
        uint32_t firstMatrix;  // into matrices_
        uint32_t matrixCount;
        uint32_t placement;    // into matrices_: the object's own matrix
        bool seeThrough;
        bool twoSided;         // drawn with its back faces: a two-sided material or a mirrored placement
        int row;               // skinned from this row of the joint image; -1: from matrices_
    };
    // A skinning programs' pair (lit and shadow) and their pipelines.
    struct Programs {
        gpu::Shader lit, shadow;
        // Back faces are culled but in the two-sided pipelines (and under what blends).
        gpu::Pipeline opaque, opaqueTwoSided, seeThrough, shadowPipe, shadowTwoSided;
    };

    bool MakePrograms(Programs& p, const char* skinning, const char* name, std::string& error);
    bool MakeJointImage(int rows);
    const GpuModel* Upload(const std::shared_ptr<const anim::Model>& model);
    void Release(GpuModel& gpu);
    void AddItem(const UploadedPrimitive& prim, uint32_t first, uint32_t count, uint32_t placement, Vec3 centre,
                 float radius, int row, bool mirrored);
    // A new row of the joint image with the object's placement; its joints are the caller's to write.
    int AddRow(const anim::Mat4& placement);
    // The joint image's rows and each instanced call's rows, sorted by primitive.
    void UploadInstances();
    void SetLight(const WorldLight& light);
    // The pipeline of `programs` that draws `it` in this pass.
    void ApplyItemPipeline(const Programs& programs, const Item& it, bool shadow);
    void DrawItems(const std::vector<Item>& items, const Programs& programs, bool shadow, bool seeThrough);
    // `items` from `firstRow` of the row buffer, one call per run of one primitive and sidedness.
    void DrawInstanced(const std::vector<Item>& items, size_t firstRow, const Programs& programs, bool shadow,
                       bool seeThrough);

    gpu::Device& device_;
    Programs single_;     // joints from uniforms, one object a call
    Programs instanced_;  // joints from the joint image, one primitive's objects (or pieces) a call
    gpu::Image white_;
    gpu::Image jointImage_;  // none: float images are missing, every call takes uniforms
    int jointImageRows_ = 0;
    gpu::Buffer rowBuffer_;
    gpu::Image shadowMap_;  // this frame's
    std::map<const anim::Model*, GpuModel> models_;
    uint64_t uploads_ = 0;
    std::unique_ptr<StillBatches> batches_;

    CameraView view_;
    ShadowBox shadowBox_;
    std::vector<float> matrices_;  // 16 floats each
    std::vector<Item> items_, shadowItems_;
    std::vector<Item> instancedItems_, instancedShadowItems_;
    std::vector<std::pair<Vec3, float>> movingShadowSpheres_;
    std::vector<float> jointRows_;  // kMaxSkinJoints + 1 matrices a row
    std::vector<float> rowOrder_;   // the rows of each instanced call's objects
    int rows_ = 0;
    std::vector<anim::Mat4> skin_;
    std::vector<StillBatches::Piece> pieces_;  // this frame's rigid objects'
    std::vector<StillBatches::Offer> offers_;
    bool settled_ = false;
    int drawn_ = 0, triangles_ = 0;
};

}  // namespace engine::render
