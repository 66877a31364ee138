/*
 * Start caches the Animator, and each IK pass forwards this component's own limb, targets and
 * weights to the shared HoldLimb.
 */
#include "game/set_ik_right.h"

#include "game/set_ik_left.h"

namespace game {

CRADLE_REGISTER(SetIKRight)

void SetIKRight::reflect(engine::Reflection<SetIKRight>& r) { ReflectLimbHold(r); }

void SetIKRight::Start() { animator_ = GetComponent<engine::Animator>(); }

void SetIKRight::OnAnimatorIK(int) {
    if (animator_) HoldLimb(*animator_, hint, goal, hintTarget, goalTarget, posWeight, rotWeight);
}

}  // namespace game
