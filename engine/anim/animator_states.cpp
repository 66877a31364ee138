#include "engine/anim/animator_states.h"

namespace engine {

const RecordMembers<AnimatorState>& AnimatorState::Members() {
    static const RecordMembers<AnimatorState> members = {
        {"name", &AnimatorState::name},
        {"clip", &AnimatorState::clip},
        {"loop", &AnimatorState::loop},
        {"speed", &AnimatorState::speed},
    };
    return members;
}

const RecordMembers<AnimatorTransition>& AnimatorTransition::Members() {
    static const RecordMembers<AnimatorTransition> members = {
        {"from", &AnimatorTransition::from},
        {"to", &AnimatorTransition::to},
        {"trigger", &AnimatorTransition::trigger},
        {"parameter", &AnimatorTransition::parameter},
        {"condition", &AnimatorTransition::condition},
        {"threshold", &AnimatorTransition::threshold},
        {"fade", &AnimatorTransition::fade},
    };
    return members;
}

}  // namespace engine
