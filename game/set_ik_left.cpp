/*
 * Start caches the object's Animator, and each IK pass hands it to HoldLimb with the chosen limb,
 * targets and weights. SetIKRight calls the same HoldLimb and CheckHasAnimator, so a change to
 * either affects both sides.
 */
#include "game/set_ik_left.h"

namespace game {

CRADLE_REGISTER(SetIKLeft)

void HoldLimb(engine::Animator& animator, engine::AvatarIKHint hint, engine::AvatarIKGoal goal,
              const engine::Ref<engine::GameObject>& hintTarget, const engine::Ref<engine::GameObject>& goalTarget,
              float posWeight, float rotWeight) {
    // The two targets are handled separately, and a missing one writes nothing at all, not even a
    // zero weight. posWeight serves both hint and goal.
    if (const engine::GameObject* h = hintTarget.Live()) {
        animator.SetIKHintPositionWeight(hint, posWeight);
        animator.SetIKHintPosition(hint, h->transform().position());
    }
    if (const engine::GameObject* g = goalTarget.Live()) {
        animator.SetIKPositionWeight(goal, posWeight);
        animator.SetIKPosition(goal, g->transform().position());
        animator.SetIKRotationWeight(goal, rotWeight);
        animator.SetIKRotation(goal, g->transform().rotation());
    }
}

void CheckHasAnimator(const engine::Component& c, std::vector<std::string>& faults) {
    if (!c.GetComponent<engine::Animator>()) faults.push_back("the object has no Animator to hold the limb with");
}

void SetIKLeft::reflect(engine::Reflection<SetIKLeft>& r) { ReflectLimbHold(r); }

void SetIKLeft::Start() { animator_ = GetComponent<engine::Animator>(); }

// The layer index is ignored, so every layer's pass applies the same hold.
void SetIKLeft::OnAnimatorIK(int) {
    if (animator_) HoldLimb(*animator_, hint, goal, hintTarget, goalTarget, posWeight, rotWeight);
}

}  // namespace game
