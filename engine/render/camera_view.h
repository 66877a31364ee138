// CameraView: the main camera's view of the world as the renderer and the pointer
// use it. View space is the camera's own frame (x right, y up, z forward); the
// projection maps it onto the canvas (viewport.h), in perspective from the vertical field of view or
// orthographically from orthographicSize.
#pragma once

#include "engine/core/math.h"
#include "engine/render/mat4.h"
#include "engine/render/viewport.h"

namespace engine {
class Camera;
}

namespace engine::render {

class CameraView {
public:
    CameraView() = default;
    // The camera as it stands now (its object's world position and rotation),
    // seeing a canvas of this size.
    explicit CameraView(const Camera& camera, CanvasSize canvas = {});

    Vec3 ToView(Vec3 world) const;
    // A view-space point on the canvas (x right, y down); only for z > 0 in perspective.
    Vec2 ToCanvas(Vec3 view) const;
    // The ray from the camera through a canvas point, in world space (direction normalised).
    void RayThrough(Vec2 canvas, Vec3& origin, Vec3& direction) const;
    // Whether a sphere (view-space centre) lies at least partly inside the view.
    bool SeesSphere(Vec3 viewCentre, float radius) const;

    // World to view space, and view space to clip space.
    Mat4 ViewMatrix() const { return Mat4::InverseFrame(rotation_, position_); }
    Mat4 Projection() const;

    bool orthographic() const { return orthographic_; }
    float nearClip() const { return near_; }
    float farClip() const { return far_; }
    float fieldOfView() const { return fov_; }
    float aspect() const { return halfW_ / halfH_; }
    // Half the view's height at depth 1 (perspective) or in world units (orthographic).
    float halfHeight() const { return orthographic_ ? halfH_ / orthoScale_ : halfH_ / focal_; }
    Vec3 position() const { return position_; }
    Quat rotation() const { return rotation_; }
    Vec3 forward() const { return rotation_.Rotate({0, 0, 1}); }
    // How many canvas units a world unit spans at this depth, seen face on.
    float CanvasUnitsPerWorldUnit(float depth) const { return orthographic_ ? orthoScale_ : focal_ / depth; }

private:
    Vec3 position_;
    Quat rotation_;
    Quat inverse_;
    bool orthographic_ = false;
    float near_ = 0.3f, far_ = 1000, fov_ = 60;
    float halfW_ = kCanvasWidth * 0.5f, halfH_ = kCanvasHeight * 0.5f;
    float focal_ = 1;          // canvas units per view unit at z = 1 (perspective)
    float orthoScale_ = 1;     // canvas units per world unit (orthographic)
};

}  // namespace engine::render
