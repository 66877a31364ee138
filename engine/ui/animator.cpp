/*
 * Keeps the state an animator is given by other code: triggers, named parameters and inverse
 * kinematics targets. Triggers go both into a pending set and into a list that is reflected and
 * described. The IK setters share one frame stamp, so targets hold only for the frame that wrote
 * them and must be set again in the next. Between enabling and disabling, the component is
 * registered with the engine as an IK source.
 */
#include "engine/ui/animator.h"

#include "engine/core/engine.h"

namespace engine {

CRADLE_REGISTER(Animator)

namespace {
float Weight(float w) {
    // Negated so that NaN, which fails every comparison, also lands here; 1.5 becomes 1 and -0.2
    // becomes 0.
    if (!(w > 0)) return 0;  // NaN too
    return w < 1 ? w : 1;
}
}  // namespace

void Animator::reflect(Reflection<Animator>& r) {
    r.field("controller", &Animator::controller)
        .field("speed", &Animator::speed)
        .field("triggers", &Animator::triggers)
        .field("state", &Animator::state)
        .op("SetTrigger", &Animator::SetTrigger)
        .op("ResetTrigger", &Animator::ResetTrigger)
        .op("Play", &Animator::Play)
        .op("SetEnabled", &Component::SetEnabled);
}

void Animator::SetTrigger(std::string name) {
    // Inserted before the move below, which leaves `name` unspecified.
    pending_.insert(name);
    triggers.push_back(std::move(name));
}

// Withdraws only the pending entry; the `triggers` list still shows that it was set.
void Animator::ResetTrigger(std::string name) { pending_.erase(name); }

bool Animator::GetBool(const std::string& name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

float Animator::GetFloat(const std::string& name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
}

int Animator::GetInteger(const std::string& name) const {
    auto it = ints_.find(name);
    return it == ints_.end() ? 0 : it->second;
}

void Animator::BeginIKWrite() {
    if (!Engine::HasCurrent()) return;
    const uint64_t frame = Engine::Current().time().frameCount;
    // Only the first write of a frame clears: in frame 10 a position set first survives the weight
    // set after it.
    if (frame == ikFrame_) return;
    ikFrame_ = frame;
    goals_ = {};
    hints_ = {};
    lookAtWeight_ = 0;
    lookAtPosition_ = {};
}

void Animator::SetIKPositionWeight(AvatarIKGoal goal, float weight) {
    BeginIKWrite();
    goals_[Index(goal)].positionWeight = Weight(weight);
}

void Animator::SetIKRotationWeight(AvatarIKGoal goal, float weight) {
    BeginIKWrite();
    goals_[Index(goal)].rotationWeight = Weight(weight);
}

void Animator::SetIKPosition(AvatarIKGoal goal, Vec3 position) {
    BeginIKWrite();
    goals_[Index(goal)].position = position;
}

void Animator::SetIKRotation(AvatarIKGoal goal, Quat rotation) {
    BeginIKWrite();
    goals_[Index(goal)].rotation = rotation;
}

void Animator::SetIKHintPositionWeight(AvatarIKHint hint, float weight) {
    BeginIKWrite();
    hints_[Index(hint)].positionWeight = Weight(weight);
}

void Animator::SetIKHintPosition(AvatarIKHint hint, Vec3 position) {
    BeginIKWrite();
    hints_[Index(hint)].position = position;
}

void Animator::SetLookAtWeight(float weight) {
    BeginIKWrite();
    lookAtWeight_ = Weight(weight);
}

void Animator::SetLookAtPosition(Vec3 position) {
    BeginIKWrite();
    lookAtPosition_ = position;
}

void Animator::OnEnable() { Engine::Current().AddIKSource(*this); }

void Animator::OnDisable() {
    if (Engine::HasCurrent()) Engine::Current().RemoveIKSource(*this);
}

void Animator::OnDestroy() {
    if (Engine::HasCurrent()) Engine::Current().RemoveIKSource(*this);
}

// Clears last frame's targets even when no setter is called in this one.
void Animator::OnAnimatorIK(int) { BeginIKWrite(); }

void Animator::Describe(json& v) const { v["triggers"] = triggers; }

}  // namespace engine
