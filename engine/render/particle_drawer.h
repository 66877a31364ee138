// ParticleDrawer: the world's ParticleEmitters as camera-facing billboards, each
// a soft round dot made here in code. Every emitter's particles go out as one
// instanced draw; all emitters of a frame share one instance buffer, uploaded
// once. Particles are depth-tested against the world and write no depth, so
// they never hide one another; each emitter blends over (alpha) or adds light
// (additive). The world renderer sorts emitters with its see-through shapes,
// far to near, and asks for each in turn.
#pragma once

#include <string>
#include <vector>

#include "engine/render/camera_view.h"
#include "engine/render/gpu/device.h"
#include "engine/render/mat4.h"

namespace engine {
class ParticleEmitter;
}

namespace engine::render {

struct Placement;

class ParticleDrawer {
public:
    ParticleDrawer(gpu::Device& device, std::string& error);
    ~ParticleDrawer();
    ParticleDrawer(const ParticleDrawer&) = delete;
    ParticleDrawer& operator=(const ParticleDrawer&) = delete;

    void Begin(const CameraView& view);
    // Adds an emitter's live particles; its object stands at `placement`.
    void Add(const ParticleEmitter& emitter, const Placement& placement);
    // Uploads the frame's particles; call once before the first DrawEmitter.
    void Upload();

    // The frame's emitters, far to near after Upload.
    int emitters() const { return static_cast<int>(batches_.size()); }
    // How far emitter `i` lies along the view (view-space z of its particles' centre).
    float depth(int i) const { return batches_[i].depth; }
    void DrawEmitter(int i, const Mat4& viewProj);

    int particlesDrawn() const { return drawn_; }
    // The soft round dot (white, alpha falling off to the rim), for the UI's particles.
    gpu::Image dot() const { return dot_; }

    struct Instance {
        float centre[3];
        float size;
        float colour[4];
    };

private:
    struct Batch {
        int first = 0, count = 0;
        float depth = 0;
        bool additive = false;
    };

    gpu::Device& device_;
    gpu::Shader shader_;
    gpu::Pipeline alpha_, additive_;
    gpu::Buffer corners_, instances_;
    gpu::Image dot_;
    CameraView view_;
    float right_[3]{1, 0, 0}, up_[3]{0, 1, 0};
    std::vector<Instance> data_;
    std::vector<Batch> batches_;
    int drawn_ = 0;
};

}  // namespace engine::render
