// KeptShadowMap: the depth of the casters that hold still, seen from the sun,
// kept from frame to frame. On a CPU rasteriser every triangle submitted costs
// the calling thread its vertex work and binning, so the still casters are drawn
// into this map only when what they would draw changes: the sun's matrix (the
// shadow box follows the camera) or the still set (a caster joining it, leaving
// it or moving). Each frame the kept depth is copied into the frame's shadow map
// (one triangle; the rasteriser's threads do the pixels) and the moving casters
// are drawn over it, so the frame's map holds what drawing everything would.
// While the plan stays Reuse the frame's map is not cleared and copied whole
// again: only the rectangles where the last frame's moving casters were drawn
// get the kept depth back (RestoreInto), so the copy's pixels are a few
// shadows' worth rather than the whole map.
//
// A frame whose key differs from the last frame's draws its still casters
// straight into the frame's map (Plan::Direct) instead: a kept map drawn while the
// key changes every frame would be used once. The map is drawn when the key has
// held for a second frame, and used while it holds (a map with nothing in it is
// not: the frame's cleared map is the same).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/gpu/device.h"
#include "engine/render/mat4.h"

namespace engine::render {

class KeptShadowMap {
public:
    // A square depth map of `size` texels, as the frame's shadow map.
    KeptShadowMap(gpu::Device& device, int size, std::string& error);
    ~KeptShadowMap();
    KeptShadowMap(const KeptShadowMap&) = delete;
    KeptShadowMap& operator=(const KeptShadowMap&) = delete;

    enum class Plan {
        Reuse,   // the kept map holds this frame's still casters: copy it
        Redraw,  // draw them into the kept map (BeginRedraw), then copy it
        Direct,  // draw them into the frame's map with the moving ones
    };
    // This frame's plan for the still casters seen through `shadowMatrix`;
    // `stillVersion` changes whenever the still set or a placement in it does.
    Plan Choose(const Mat4& shadowMatrix, uint64_t stillVersion);
    // Begins the kept map's own pass, cleared; the caller draws the still casters
    // and ends it with EndRedraw, with the triangles they drew.
    void BeginRedraw();
    void EndRedraw(int triangles);
    // Into the frame's shadow pass, begun with its depth cleared: the kept depth
    // (nothing when the still casters drew nothing).
    void CopyInto();
    // Whether the frame's map holds the kept depth but where the last frame's
    // moving casters were drawn: a Reuse frame then begins its shadow pass
    // without clearing and calls RestoreInto instead of CopyInto.
    bool FrameMapHoldsKept() const { return frameHoldsKept_; }
    void RestoreInto();
    // A moving caster drawn into the frame's map this frame (a sphere round it).
    void AddMoving(const Mat4& shadowMatrix, Vec3 centre, float radius);
    // After the frame's shadow pass: whether it drew the kept depth (copied or
    // restored), so that the next frame may restore.
    void EndFrame(bool drewKept);

private:
    struct Key {
        Mat4 matrix;
        uint64_t version = 0;
        bool operator==(const Key& o) const { return version == o.version && matrix.m == o.matrix.m; }
    };

    gpu::Device& device_;
    int size_;
    gpu::Image map_;
    gpu::Pass pass_;
    gpu::Shader copyShader_;
    gpu::Pipeline copy_;
    // A rectangle of texels, [x0, x1) x [y0, y1).
    struct Rect {
        int x0, y0, x1, y1;
    };
    Key kept_, last_;
    gpu::Pipeline restore_;        // the copy over whatever depth is there
    std::vector<Rect> moving_;     // this frame's moving casters
    std::vector<Rect> dirty_;      // where the frame's map differs from the kept one
    bool frameHoldsKept_ = false;
    bool keptValid_ = false, lastValid_ = false;
    int triangles_ = 0;  // the still casters' in the kept map
};

}  // namespace engine::render
