// SetIKRight: the same limb hold as SetIKLeft (see set_ik_left.h), placed for the
// right-hand limbs; its defaults name the right elbow and hand.
#pragma once

#include "engine/core/component.h"
#include "engine/ui/animator.h"

namespace game {

class SetIKRight : public engine::Component {
    CRADLE_COMPONENT(SetIKRight)
public:
    engine::AvatarIKHint hint = engine::AvatarIKHint::RightElbow;
    engine::AvatarIKGoal goal = engine::AvatarIKGoal::RightHand;
    engine::Ref<engine::GameObject> hintTarget, goalTarget;  // either may be empty
    float posWeight = 1, rotWeight = 1;                      // 0 to 1

    void Start() override;
    void OnAnimatorIK(int layer) override;

private:
    engine::Animator* animator_ = nullptr;
};

}  // namespace game
