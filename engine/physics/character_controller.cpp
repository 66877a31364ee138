/*
 * Carries a walker through the solids in short steps, each taken by Advance, which pushes the box
 * out of what it meets and may retry from higher up. The values handed between the methods are
 * feet positions; the transform is written once, after the last step. PushOut and SettleDown both
 * refill `near_`, so its contents do not outlast a call to either.
 */
#include "engine/physics/character_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/physics/contact.h"
#include "engine/physics/physics.h"

namespace engine {

CRADLE_REGISTER(CharacterController)

void CharacterController::reflect(Reflection<CharacterController>& r) {
    r.field("radius", &CharacterController::radius)
        .field("height", &CharacterController::height)
        .field("stepOffset", &CharacterController::stepOffset)
        .field("followGround", &CharacterController::followGround)
        .field("groundHeight", &CharacterController::groundHeight);
}

namespace {
constexpr int kMostSteps = 4096;  // a move longer than this many steps stops after them
constexpr int kPushes = 4;        // contacts resolved per step
float Flat(Vec3 v) { return std::sqrt(v.x * v.x + v.z * v.z); }
}  // namespace

Bounds3 CharacterController::BoxAt(Vec3 feet) const {
    const float r = std::fabs(radius), h = std::fabs(height);
    return {feet - Vec3{r, 0, r}, feet + Vec3{r, h, r}};
}

Vec3 CharacterController::Move(Vec3 motion) {
    Transform& t = transform();
    const Vec3 start = t.position();
    const float length = Length(motion);
    // Leaving on zero length also keeps the step count below from being zero, so a zero move does
    // not settle the walker either.
    if (!std::isfinite(length) || length == 0 || !Engine::HasCurrent()) return {};
    // Radius 0.5 and height 2 give steps of at most 0.125, so a move of 1 takes eight. The floor
    // keeps a walker of no size from dividing by zero.
    const float stepLength = std::max(0.25f * std::min(std::fabs(radius), std::fabs(height) / 2), 1e-4f);
    const double wanted = std::ceil(length / stepLength);
    const int steps = static_cast<int>(std::min<double>(wanted, kMostSteps));
    // A capped move keeps full-length steps and stops short; otherwise the steps divide the motion
    // evenly.
    const Vec3 step = wanted > kMostSteps ? motion * (stepLength / length) : motion * (1.0f / static_cast<float>(steps));
    Vec3 feet = start;
    for (int i = 0; i < steps; ++i) {
        feet = Advance(feet, step);
        if (followGround && feet.y > groundHeight && stepOffset > 0)
            feet = SettleDown(feet, std::min(stepOffset, feet.y - groundHeight));
    }
    t.SetPosition(feet);
    return feet - start;
}

// One step: pushed out of what it meets; when that costs it most of its sideways
// way, the same step from higher up, settled back down, if that gets further.
Vec3 CharacterController::Advance(Vec3 feet, Vec3 step) {
    const Vec3 moved = PushOut(feet + step);
    const Vec3 flat{step.x, 0, step.z};
    const float wanted = Flat(flat);
    if (stepOffset <= 0 || wanted == 0) return moved;
    const Vec3 dir = flat * (1 / wanted);
    // Sliding counts only as far as it leads along the wanted direction.
    const float made = Dot(moved - feet, dir);
    if (made >= 0.5f * wanted) return moved;
    const Vec3 raised = PushOut(feet + Vec3{0, stepOffset, 0});
    if (raised.y - feet.y < 0.5f * stepOffset) return moved;  // no room above
    const Vec3 over = PushOut(raised + flat);
    // It drops by the height really gained, which a ceiling may have cut below `stepOffset`.
    const Vec3 landed = SettleDown(over, raised.y - feet.y);
    return Dot(landed - feet, dir) > made + 1e-4f ? landed : moved;
}

Vec3 CharacterController::PushOut(Vec3 feet) {
    for (int i = 0; i < kPushes; ++i) {
        // Leaving one shape can sink the box into another, so each round queries again from the
        // new place.
        const Bounds3 box = BoxAt(feet);
        near_.clear();
        Engine::Current().physics().SolidShapes(box, &gameObject(), near_);
        bool pushed = false;
        for (const Shape3D& s : near_) {
            Vec3 push;
            if (!Separation(BoxAt(feet), s, push)) continue;
            feet += push;
            pushed = true;
        }
        if (!pushed) break;
    }
    return feet;
}

// Down by `drop`, then up out of whatever that sank it into.
Vec3 CharacterController::SettleDown(Vec3 feet, float drop) {
    Vec3 low = feet - Vec3{0, drop, 0};
    const Bounds3 sweep{BoxAt(low).min, BoxAt(feet).max};
    near_.clear();
    Engine::Current().physics().SolidShapes(sweep, &gameObject(), near_);
    float lift = 0;
    for (const Shape3D& s : near_) {
        float l = 0;
        if (LiftOut(BoxAt(low), s, l)) lift = std::max(lift, l);
    }
    // The cap keeps the feet from ending higher than they started.
    low.y += std::min(lift, drop);
    return low;
}

}  // namespace engine
