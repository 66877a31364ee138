/*
 * Copies what it needs from the camera once, so a CameraView keeps showing the moment it was built
 * and does not follow later changes. World points go through ToView into view space and from there
 * to the canvas or the sphere test, while RayThrough undoes the same scales to get back from a
 * canvas point. The canvas has y down and view space y up, hence the flipped sign in both
 * directions.
 */
#include "engine/render/camera_view.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/camera.h"

namespace engine::render {

namespace {

Vec3 Normalised(Vec3 v) {
    const float len = Length(v);
    return len > 0 ? v * (1.0f / len) : Vec3{0, 0, 1};
}

}  // namespace

CameraView::CameraView(const Camera& camera, CanvasSize canvas) {
    const Transform& t = camera.transform();
    position_ = t.position();
    rotation_ = t.rotation();
    inverse_ = rotation_.Inverse();
    orthographic_ = camera.orthographic;
    near_ = std::max(camera.nearClip, 1e-3f);
    far_ = std::max(camera.farClip, near_ + 1e-3f);
    fov_ = std::clamp(camera.fieldOfView, 1.0f, 179.0f);
    // These floors keep later divisors above zero: a canvas of size 0 still gets half extents of
    // 0.5.
    halfW_ = std::max(canvas.width, 1.0f) * 0.5f;
    halfH_ = std::max(canvas.height, 1.0f) * 0.5f;
    // A half height of 300 at 60 degrees gives 300 / tan 30, about 520.
    focal_ = halfH_ / std::tan(fov_ * kDegToRad * 0.5f);
    orthoScale_ = halfH_ / std::max(camera.orthographicSize, 1e-3f);
}

Vec3 CameraView::ToView(Vec3 world) const { return inverse_.Rotate(world - position_); }

Vec2 CameraView::ToCanvas(Vec3 v) const {
    if (orthographic_) return {halfW_ + v.x * orthoScale_, halfH_ - v.y * orthoScale_};
    const float k = focal_ / v.z;
    return {halfW_ + v.x * k, halfH_ - v.y * k};
}

void CameraView::RayThrough(Vec2 canvas, Vec3& origin, Vec3& direction) const {
    if (orthographic_) {
        const Vec3 offset{(canvas.x - halfW_) / orthoScale_, (halfH_ - canvas.y) / orthoScale_, 0};
        origin = position_ + rotation_.Rotate(offset);
        direction = forward();
        return;
    }
    origin = position_;
    direction = Normalised(rotation_.Rotate({(canvas.x - halfW_) / focal_, (halfH_ - canvas.y) / focal_, 1}));
}

bool CameraView::SeesSphere(Vec3 c, float r) const {
    if (c.z + r < near_ || c.z - r > far_) return false;
    if (orthographic_) {
        return std::fabs(c.x) - r <= halfW_ / orthoScale_ && std::fabs(c.y) - r <= halfH_ / orthoScale_;
    }
    // The side planes through the eye: |x| * focal <= halfW * z, each normal of unit length.
    const float sx = std::sqrt(focal_ * focal_ + halfW_ * halfW_), sy = std::sqrt(focal_ * focal_ + halfH_ * halfH_);
    // A sphere just outside a corner can pass both plane tests, so true may include a few unseen
    // ones.
    if ((focal_ * std::fabs(c.x) - halfW_ * c.z) / sx > r) return false;
    if ((focal_ * std::fabs(c.y) - halfH_ * c.z) / sy > r) return false;
    return true;
}

Mat4 CameraView::Projection() const {
    if (orthographic_) return Mat4::Orthographic(halfW_ / orthoScale_, halfH_ / orthoScale_, near_, far_);
    return Mat4::Perspective(fov_, halfW_ / halfH_, near_, far_);
}

}  // namespace engine::render
