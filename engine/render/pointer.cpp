#include "engine/render/pointer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/render/camera_view.h"
#include "engine/render/ui_layout.h"
#include "engine/ui/button.h"
#include "engine/ui/camera.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/slider.h"
#include "engine/ui/tap.h"
#include "engine/ui/text.h"

namespace engine::render {

namespace {

// Whether the object itself takes the pointer at its rectangle.
bool TakesPointer(const GameObject& go) {
    for (const auto& c : go.components()) {
        if (!c->enabled()) continue;
        if (auto* image = dynamic_cast<const Image*>(c.get())) {
            if (image->raycastTarget) return true;
        } else if (dynamic_cast<const RawImage*>(c.get()) || dynamic_cast<const Text*>(c.get()) ||
                   dynamic_cast<const Button*>(c.get()) || dynamic_cast<const Slider*>(c.get())) {
            return true;
        }
    }
    return false;
}

// The nearest of `target` and its ancestors with a Button or Slider, or null.
GameObject* ControlOf(GameObject* target) {
    for (GameObject* o = target; o; o = o->parent())
        if (o->GetComponent<Button>() || o->GetComponent<Slider>()) return o;
    return nullptr;
}

// The object that handles a press on `target`: its control, else the target
// itself (a plain blocking panel).
GameObject* Handler(GameObject* target) {
    GameObject* control = ControlOf(target);
    return control ? control : target;
}

// Distance along a ray (unit direction) to a world shape, or a negative number for a miss.
float RayHit(Vec3 origin, Vec3 dir, const OrientedBox& box) {
    const Quat inv = box.rotation.Inverse();
    const Vec3 o = inv.Rotate(origin - box.center), d = inv.Rotate(dir);
    float tMin = 0, tMax = std::numeric_limits<float>::max();
    const float oa[3] = {o.x, o.y, o.z}, da[3] = {d.x, d.y, d.z};
    const float ha[3] = {box.halfExtents.x, box.halfExtents.y, box.halfExtents.z};
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(da[i]) < 1e-9f) {
            if (oa[i] < -ha[i] || oa[i] > ha[i]) return -1;
            continue;
        }
        float t0 = (-ha[i] - oa[i]) / da[i], t1 = (ha[i] - oa[i]) / da[i];
        if (t0 > t1) std::swap(t0, t1);
        tMin = std::max(tMin, t0);
        tMax = std::min(tMax, t1);
        if (tMin > tMax) return -1;
    }
    return tMin;
}

float RayHit(Vec3 origin, Vec3 dir, const Sphere& s) {
    const Vec3 m = origin - s.center;
    const float b = Dot(m, dir), c = Dot(m, m) - s.radius * s.radius;
    if (c <= 0) return 0;  // the ray starts inside
    if (b > 0) return -1;
    const float disc = b * b - c;
    if (disc < 0) return -1;
    return -b - std::sqrt(disc);
}

}  // namespace

GameObject* Pointer::UiObjectAt(Engine& engine, Vec2 canvas, CanvasSize canvasSize) {
    GameObject* top = nullptr;
    // Later in draw order is drawn on top.
    VisitActive(
        engine, [&](GameObject& go, const CanvasRect* rect) {
            if (rect && rect->Contains(canvas) && TakesPointer(go)) top = &go;
        },
        canvasSize);
    return top;
}

GameObject* Pointer::WorldObjectAt(Engine& engine, Vec2 canvas, CanvasSize canvasSize) {
    Camera* camera = Camera::main();
    if (!camera || !camera->isActiveAndEnabled()) return nullptr;
    const CameraView view(*camera, canvasSize);
    Vec3 origin, dir;
    view.RayThrough(canvas, origin, dir);
    GameObject* best = nullptr;
    float bestT = std::numeric_limits<float>::max();
    VisitActive(
        engine, [&](GameObject& go, const CanvasRect*) {
            for (const auto& c : go.components()) {
                auto* collider = dynamic_cast<const Collider*>(c.get());
                if (!collider || !collider->enabled()) continue;
                const Shape3D shape = collider->WorldShape();
                const float t = std::visit([&](const auto& s) { return RayHit(origin, dir, s); }, shape);
                if (t >= 0 && t < bestT) {
                    bestT = t;
                    best = &go;
                }
            }
        },
        canvasSize);
    return best;
}

void Pointer::Move(Engine& engine, Vec2 canvas) {
    position_ = canvas;
    GameObject* target = UiObjectAt(engine, canvas, canvas_);
    hovered_ = Ref<GameObject>(target ? Handler(target) : nullptr);
    if (down_) DragSlider(canvas);
}

void Pointer::DragSlider(Vec2 canvas) {
    Slider* slider = dragging_.Live();
    if (!slider || !slider->interactable || !slider->isActiveAndEnabled()) return;
    const auto rect = CanvasRectOf(slider->gameObject(), canvas_);
    if (!rect || rect->width <= 0) return;
    const float t = std::clamp((canvas.x - rect->x) / rect->width, 0.0f, 1.0f);
    slider->SetValue(slider->minValue + (slider->maxValue - slider->minValue) * t);
}

void Pointer::ReleaseHeld() {
    const std::vector<Ref<GameObject>> objects = std::move(notified_);
    notified_.clear();
    for (const auto& ref : objects) {
        GameObject* o = ref.Live();
        if (!o) continue;
        const auto components = o->components();  // a handler may add or remove components
        for (const auto& c : components)
            if (c->isActiveAndEnabled()) c->OnPointerUp();
    }
}

void Pointer::Down(Engine& engine, Vec2 canvas) {
    // A press whose release never came (the window lost it) ends before a new one.
    if (down_) ReleaseHeld();
    position_ = canvas;
    down_ = true;
    pressed_.Reset();
    dragging_.Reset();
    GameObject* target = UiObjectAt(engine, canvas, canvas_);
    if (!target) {
        hovered_.Reset();
        if (GameObject* world = WorldObjectAt(engine, canvas, canvas_)) TapObject(*world);
        return;
    }
    GameObject* handler = Handler(target);
    hovered_ = Ref<GameObject>(handler);
    pressed_ = Ref<GameObject>(handler);
    // The target and its ancestors under the point hear the press, up to its control
    // if it has one: a held control (a pedal) may carry a label on top of it.
    GameObject* control = ControlOf(target);
    for (GameObject* o = target; o; o = o->parent()) {
        const auto rect = CanvasRectOf(*o, canvas_);
        if (o == target || o == control || (rect && rect->Contains(canvas))) notified_.push_back(Ref<GameObject>(o));
        if (o == control) break;
    }
    if (auto* slider = handler->GetComponent<Slider>()) dragging_ = Ref<Slider>(slider);
    const std::vector<Ref<GameObject>> objects = notified_;
    for (const auto& ref : objects) {
        GameObject* o = ref.Live();
        if (!o) continue;
        const auto components = o->components();  // a handler may add or remove components
        for (const auto& c : components)
            if (c->isActiveAndEnabled()) c->OnPointerDown();
    }
    DragSlider(canvas);
}

void Pointer::Up(Engine& engine, Vec2 canvas) {
    position_ = canvas;
    if (!down_) return;
    down_ = false;
    DragSlider(canvas);
    dragging_.Reset();
    GameObject* pressed = pressed_.Live();
    pressed_.Reset();
    ReleaseHeld();
    GameObject* target = UiObjectAt(engine, canvas, canvas_);
    GameObject* handler = target ? Handler(target) : nullptr;
    hovered_ = Ref<GameObject>(handler);
    if (pressed && handler == pressed && pressed->GetComponent<Button>()) TapObject(*pressed);
}

}  // namespace engine::render
