// UI layout: the rectangle a UI object covers in canvas coordinates (origin top
// left, y down). An object's UIRect is anchored in its parent's rectangle (the
// whole canvas for a root: 1280 x 720 for the reference shape, wider or taller
// as the screen's shape makes it, see viewport.h): the anchor point lies at
// anchorMin..anchorMax of the parent, interpolated by the pivot; `position`
// moves the pivot from there (y up, as scene files give it). With anchorMin and
// anchorMax at one point, `size` is the rectangle's size; anchors apart stretch
// it over that part of the parent with `size` added (anchors 0,0 and 1,1 with
// size 0 x 0 cover the parent whatever its shape: a full-screen panel). A child
// without a rect of its own covers its parent's rectangle. Objects with no UI
// ancestor and no rect are world objects and have none.
#pragma once

#include <optional>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/scene.h"
#include "engine/render/viewport.h"

namespace engine::render {

// A UI object turned about z (its own rotation or an ancestor's) is laid out
// unturned, as if no rotation were there, and the layout is then turned: the
// layout point `turnAt` lands at `turnTo` on the canvas, and everything turns
// `angle` degrees clockwise on screen about it. Children are laid out in their
// parent's unturned rectangle and inherit its turn, so a wheel's labels go round
// with the wheel.
struct CanvasRect {
    float x = 0, y = 0;           // top-left corner (of the unturned layout)
    float width = 0, height = 0;
    bool turned = false;
    float angle = 0;              // degrees clockwise on screen
    Vec2 turnAt{}, turnTo{};

    // Canvas point of a layout point, and back.
    Vec2 ToCanvas(Vec2 layout) const;
    Vec2 FromCanvas(Vec2 canvas) const;
    bool Contains(Vec2 p) const {
        if (turned) p = FromCanvas(p);
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
};

// The whole canvas, the rectangle root objects are laid out in.
inline CanvasRect WholeCanvas(CanvasSize canvas = {}) {
    CanvasRect r;
    r.width = canvas.width;
    r.height = canvas.height;
    return r;
}

// The rectangle of `child` (with rect `r`) laid out in its parent's unturned
// rectangle, with the parent's turn.
CanvasRect PlaceRect(const CanvasRect& parent, const UIRect& r);

// Turns `rect` (and what is laid out in it) by `degrees` clockwise on screen about
// its layout point `about`, on top of any turn it already has.
void Turn(CanvasRect& rect, Vec2 about, float degrees);

// The turn an object's own rotation gives its UI rectangle: clockwise degrees on
// screen (a positive rotation about z turns counter-clockwise, as y runs up in
// scene files), 0 for none.
float ScreenTurnOf(const GameObject& go);

// The canvas rectangle of a UI object, or nothing for a world object.
std::optional<CanvasRect> CanvasRectOf(const GameObject& go, CanvasSize canvas = {});

// Whether the object is part of the UI (it or an ancestor has a rect).
bool IsUiObject(const GameObject& go);

// Calls f(object, rect) for every live object active in the hierarchy, in draw
// order: the active scene's roots, then the persistent ones, each tree depth first
// with parents before children. `rect` is the object's canvas rectangle, null for
// a world object. `f` must not add or remove objects.
template <class F>
void VisitActive(Engine& engine, F&& f, CanvasSize canvas = {});

// The rectangle `go` has inside `parentRect` (null: the object is no UI and has
// no UI parent), placed in `storage`; the result points at `storage` or is null.
// A turned object turns about its pivot (the centre of its parent's rectangle
// when it has no rect of its own).
inline const CanvasRect* ObjectRect(const GameObject& go, const CanvasRect* parentRect, CanvasRect& storage,
                                    CanvasSize canvas = {}) {
    Vec2 pivot;
    if (go.rect) {
        const CanvasRect parent = parentRect ? *parentRect : WholeCanvas(canvas);
        storage = PlaceRect(parent, *go.rect);
        pivot = {storage.x + go.rect->pivot.x * storage.width, storage.y + (1 - go.rect->pivot.y) * storage.height};
    } else {
        if (!parentRect) return nullptr;
        storage = *parentRect;
        pivot = {storage.x + storage.width * 0.5f, storage.y + storage.height * 0.5f};
    }
    if (const float turn = ScreenTurnOf(go); turn != 0) Turn(storage, pivot, turn);
    return &storage;
}

namespace detail {

template <class F>
void VisitTree(GameObject& go, const CanvasRect* parentRect, F& f, CanvasSize canvas) {
    if (go.IsDestroyed() || !go.activeInHierarchy()) return;
    CanvasRect rect;
    const CanvasRect* mine = ObjectRect(go, parentRect, rect, canvas);
    f(go, mine);
    for (const auto& child : go.children()) VisitTree(*child, mine, f, canvas);
}

}  // namespace detail

template <class F>
void VisitActive(Engine& engine, F&& f, CanvasSize canvas) {
    if (Scene* scene = engine.activeScene())
        for (const auto& root : scene->roots()) detail::VisitTree(*root, nullptr, f, canvas);
    for (const auto& root : engine.persistentScene().roots()) detail::VisitTree(*root, nullptr, f, canvas);
}

}  // namespace engine::render
