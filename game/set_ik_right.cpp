#include "game/set_ik_right.h"

#include "game/set_ik_left.h"

namespace game {

CRADLE_REGISTER(SetIKRight)

namespace {
void CheckData(const SetIKRight& ik, std::vector<std::string>& faults) { CheckHasAnimator(ik, faults); }
}  // namespace

void SetIKRight::reflect(engine::Reflection<SetIKRight>& r) {
    r.field("hint", &SetIKRight::hint)
        .field("goal", &SetIKRight::goal)
        .field("hintTarget", &SetIKRight::hintTarget)
        .field("goalTarget", &SetIKRight::goalTarget)
        .field("posWeight", &SetIKRight::posWeight)
        .field("rotWeight", &SetIKRight::rotWeight)
        .check(&CheckData);
}

void SetIKRight::Start() { animator_ = GetComponent<engine::Animator>(); }

void SetIKRight::OnAnimatorIK(int) {
    if (animator_) HoldLimb(*animator_, hint, goal, hintTarget, goalTarget, posWeight, rotWeight);
}

}  // namespace game
