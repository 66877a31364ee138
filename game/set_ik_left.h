// SetIKLeft: holds one limb of a character to scene targets by the animator's
// inverse kinematics, every frame: the hand or foot (`goal`) to `goalTarget`'s
// position and rotation, the elbow or knee (`hint`) towards `hintTarget`. A target
// left empty leaves that part to the animation. SetIKRight is the same component
// for the other side; the scene's `hint` and `goal` choose the limb of either.
#pragma once

#include "engine/core/component.h"
#include "engine/ui/animator.h"

namespace game {

// The hold both SetIKLeft and SetIKRight apply in their IK pass.
void HoldLimb(engine::Animator& animator, engine::AvatarIKHint hint, engine::AvatarIKGoal goal,
              const engine::Ref<engine::GameObject>& hintTarget, const engine::Ref<engine::GameObject>& goalTarget,
              float posWeight, float rotWeight);

// The data rule both share: the object must have the animator they drive.
void CheckHasAnimator(const engine::Component& c, std::vector<std::string>& faults);

// The fields and the data rule both SetIKLeft and SetIKRight register.
template <class T>
void ReflectLimbHold(engine::Reflection<T>& r) {
    r.field("hint", &T::hint)
        .field("goal", &T::goal)
        .field("hintTarget", &T::hintTarget)
        .field("goalTarget", &T::goalTarget)
        .field("posWeight", &T::posWeight)
        .field("rotWeight", &T::rotWeight)
        .check(+[](const T& ik, std::vector<std::string>& faults) { CheckHasAnimator(ik, faults); });
}

class SetIKLeft : public engine::Component {
    CRADLE_COMPONENT(SetIKLeft)
public:
    engine::AvatarIKHint hint = engine::AvatarIKHint::LeftElbow;
    engine::AvatarIKGoal goal = engine::AvatarIKGoal::LeftHand;
    engine::Ref<engine::GameObject> hintTarget, goalTarget;  // either may be empty
    float posWeight = 1, rotWeight = 1;                      // 0 to 1

    void Start() override;
    void OnAnimatorIK(int layer) override;

private:
    engine::Animator* animator_ = nullptr;
};

}  // namespace game
