// UI layout: the rectangle a UI object covers in canvas coordinates (origin top
// left, y down). An object's UIRect is anchored in its parent's rectangle (the
// whole canvas for a root): the anchor point lies at anchorMin..anchorMax of the
// parent, interpolated by the pivot; `position` moves the pivot from there (y up,
// as scene files give it) and `size` is the rectangle's size. A child without a
// rect of its own covers its parent's rectangle. Objects with no UI ancestor and
// no rect are world objects and have none.
#pragma once

#include <optional>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/scene.h"
#include "engine/render/viewport.h"

namespace engine::render {

struct CanvasRect {
    float x = 0, y = 0;           // top-left corner
    float width = 0, height = 0;

    bool Contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
};

// The rectangle of `child` (with rect `r`) inside its parent's rectangle.
CanvasRect PlaceRect(const CanvasRect& parent, const UIRect& r);

// The canvas rectangle of a UI object, or nothing for a world object.
std::optional<CanvasRect> CanvasRectOf(const GameObject& go);

// Whether the object is part of the UI (it or an ancestor has a rect).
bool IsUiObject(const GameObject& go);

// Calls f(object, rect) for every live object active in the hierarchy, in draw
// order: the active scene's roots, then the persistent ones, each tree depth first
// with parents before children. `rect` is the object's canvas rectangle, null for
// a world object. `f` must not add or remove objects.
template <class F>
void VisitActive(Engine& engine, F&& f);

// The rectangle `go` has inside `parentRect` (null: the object is no UI and has
// no UI parent), placed in `storage`; the result points at `storage` or is null.
inline const CanvasRect* ObjectRect(const GameObject& go, const CanvasRect* parentRect, CanvasRect& storage) {
    if (go.rect) {
        storage = PlaceRect(parentRect ? *parentRect : CanvasRect{0, 0, kCanvasWidth, kCanvasHeight}, *go.rect);
        return &storage;
    }
    if (!parentRect) return nullptr;
    storage = *parentRect;
    return &storage;
}

namespace detail {

template <class F>
void VisitTree(GameObject& go, const CanvasRect* parentRect, F& f) {
    if (go.IsDestroyed() || !go.activeInHierarchy()) return;
    CanvasRect rect;
    const CanvasRect* mine = ObjectRect(go, parentRect, rect);
    f(go, mine);
    for (const auto& child : go.children()) VisitTree(*child, mine, f);
}

}  // namespace detail

template <class F>
void VisitActive(Engine& engine, F&& f) {
    if (Scene* scene = engine.activeScene())
        for (const auto& root : scene->roots()) detail::VisitTree(*root, nullptr, f);
    for (const auto& root : engine.persistentScene().roots()) detail::VisitTree(*root, nullptr, f);
}

}  // namespace engine::render
