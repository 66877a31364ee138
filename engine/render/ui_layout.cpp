#include "engine/render/ui_layout.h"

#include <vector>

#include "engine/render/viewport.h"

namespace engine::render {

namespace {

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

CanvasRect PlaceRect(const CanvasRect& parent, const UIRect& r) {
    // The anchor point in the parent (canvas y runs down, the rect's y runs up).
    const float ax = parent.x + parent.width * Lerp(r.anchorMin.x, r.anchorMax.x, r.pivot.x);
    const float ay = parent.y + parent.height * (1.0f - Lerp(r.anchorMin.y, r.anchorMax.y, r.pivot.y));
    const float px = ax + r.position.x, py = ay - r.position.y;
    CanvasRect out;
    out.width = r.size.x;
    out.height = r.size.y;
    out.x = px - r.pivot.x * r.size.x;
    out.y = py - (1.0f - r.pivot.y) * r.size.y;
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

std::optional<CanvasRect> CanvasRectOf(const GameObject& go) {
    if (!IsUiObject(go)) return std::nullopt;
    std::vector<const GameObject*> chain;
    for (const GameObject* o = &go; o; o = o->parent()) chain.push_back(o);
    CanvasRect rect{0, 0, kCanvasWidth, kCanvasHeight};
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if ((*it)->rect) rect = PlaceRect(rect, *(*it)->rect);
    return rect;
}

}  // namespace engine::render
