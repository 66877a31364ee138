/*
 * Computes where UI objects lie on the canvas and converts points between the unturned layout and
 * the turned screen. CanvasRectOf walks from the root down to one object, passing each rectangle
 * to the next through ObjectRect, which uses PlaceRect, ScreenTurnOf and Turn.
 */
#include "engine/render/ui_layout.h"

#include <cmath>
#include <vector>

#include "engine/render/viewport.h"

namespace engine::render {

namespace {

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

// In a 1280 x 720 parent, with anchors and pivot at 0.5, position (100, 50) and size 200 x 100,
// the pivot lands at (740, 310) and the corner at (640, 260).
CanvasRect PlaceRect(const CanvasRect& parent, const UIRect& r) {
    // The anchor point in the parent (canvas y runs down, the rect's y runs up).
    const float ax = parent.x + parent.width * Lerp(r.anchorMin.x, r.anchorMax.x, r.pivot.x);
    const float ay = parent.y + parent.height * (1.0f - Lerp(r.anchorMin.y, r.anchorMax.y, r.pivot.y));
    const float px = ax + r.position.x, py = ay - r.position.y;
    CanvasRect out = parent;  // keeps the parent's turn
    // Anchors apart stretch the rect with its parent; `size` is added to that span.
    out.width = parent.width * (r.anchorMax.x - r.anchorMin.x) + r.size.x;
    out.height = parent.height * (r.anchorMax.y - r.anchorMin.y) + r.size.y;
    out.x = px - r.pivot.x * out.width;
    out.y = py - (1.0f - r.pivot.y) * out.height;
    // Flips a negative size over the same area, as Contains needs positive sizes: x 100 with width
    // -20 becomes x 80 with width 20.
    if (out.width < 0) {
        out.x += out.width;
        out.width = -out.width;
    }
    if (out.height < 0) {
        out.y += out.height;
        out.height = -out.height;
    }
    return out;
}

bool IsUiObject(const GameObject& go) {
    for (const GameObject* o = &go; o; o = o->parent())
        if (o->rect) return true;
    return false;
}

std::optional<CanvasRect> CanvasRectOf(const GameObject& go, CanvasSize canvas) {
    if (!IsUiObject(go)) return std::nullopt;
    std::vector<const GameObject*> chain;
    for (const GameObject* o = &go; o; o = o->parent()) chain.push_back(o);
    // Two slots take turns, so a parent's rectangle is never the one being written.
    CanvasRect storage[2];
    const CanvasRect* rect = nullptr;
    int next = 0;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it, next ^= 1) rect = ObjectRect(**it, rect, storage[next], canvas);
    // Not null: some object in the chain has a rect, and everything below it inherits one.
    return *rect;
}

Vec2 CanvasRect::ToCanvas(Vec2 layout) const {
    if (!turned) return layout;
    const float rad = angle * kDegToRad, c = std::cos(rad), s = std::sin(rad);
    const Vec2 d = layout - turnAt;
    return turnTo + Vec2{d.x * c - d.y * s, d.x * s + d.y * c};  // y runs down: clockwise
}

Vec2 CanvasRect::FromCanvas(Vec2 canvas) const {
    if (!turned) return canvas;
    const float rad = angle * kDegToRad, c = std::cos(rad), s = std::sin(rad);
    const Vec2 d = canvas - turnTo;
    return turnAt + Vec2{d.x * c + d.y * s, -d.x * s + d.y * c};
}

void Turn(CanvasRect& rect, Vec2 about, float degrees) {
    // Must come first, while the old turn is still in place to map the point.
    rect.turnTo = rect.ToCanvas(about);
    rect.turnAt = about;
    rect.angle = std::fmod(rect.angle + degrees, 360.0f);
    rect.turned = true;
}

float ScreenTurnOf(const GameObject& go) {
    // An exact 0 for no rotation lets ObjectRect leave the rectangle unturned.
    const Quat& q = go.transform().localRotation;
    if (q.x == 0 && q.y == 0 && q.z == 0) return 0;
    const float z = (q.x == 0 && q.y == 0) ? 2 * std::atan2(q.z, q.w) / kDegToRad : q.ToEuler().z;
    return -z;
}

}  // namespace engine::render
