/*
 * Copies a camera's pose and lens settings once, then maps world points to view space, view points
 * to the canvas, and canvas points back to world rays. A view does not follow later changes to its
 * camera. RayThrough inverts the arithmetic of ToCanvas, so the two must change together.
 */
#include "engine/render/camera_view.h"

#include <algorithm>
#include <cmath>

#include "engine/render/viewport.h"
#include "engine/ui/camera.h"

namespace engine::render {

namespace {

constexpr float kHalfW = kCanvasWidth * 0.5f;
constexpr float kHalfH = kCanvasHeight * 0.5f;

Vec3 Normalised(Vec3 v) {
    const float len = Length(v);
    return len > 0 ? v * (1.0f / len) : Vec3{0, 0, 1};
}

}  // namespace

CameraView::CameraView(const Camera& camera) {
    const Transform& t = camera.transform();
    position_ = t.position();
    rotation_ = t.rotation();
    inverse_ = rotation_.Inverse();
    orthographic_ = camera.orthographic;
    // The floors keep near_ above zero and far_ beyond it.
    near_ = std::max(camera.nearClip, 1e-3f);
    far_ = std::max(camera.farClip, near_ + 1e-3f);
    const float fov = std::clamp(camera.fieldOfView, 1.0f, 179.0f);
    // At 90 degrees the tangent is 1 and focal_ is 360: a point at y = 1, z = 1 lands on the
    // canvas's top edge.
    focal_ = kHalfH / std::tan(fov * kDegToRad * 0.5f);
    orthoScale_ = kHalfH / std::max(camera.orthographicSize, 1e-3f);
}

Vec3 CameraView::ToView(Vec3 world) const { return inverse_.Rotate(world - position_); }

Vec2 CameraView::ToCanvas(Vec3 v) const {
    if (orthographic_) return {kHalfW + v.x * orthoScale_, kHalfH - v.y * orthoScale_};
    const float k = focal_ / v.z;
    return {kHalfW + v.x * k, kHalfH - v.y * k};
}

void CameraView::RayThrough(Vec2 canvas, Vec3& origin, Vec3& direction) const {
    if (orthographic_) {
        const Vec3 offset{(canvas.x - kHalfW) / orthoScale_, (kHalfH - canvas.y) / orthoScale_, 0};
        origin = position_ + rotation_.Rotate(offset);
        direction = forward();
        return;
    }
    origin = position_;
    direction = Normalised(rotation_.Rotate({(canvas.x - kHalfW) / focal_, (kHalfH - canvas.y) / focal_, 1}));
}

}  // namespace engine::render
