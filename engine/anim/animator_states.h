// What scene data gives an Animator: its states (a name, the clip it plays,
// looping or once, a speed) and the transitions between them (on a trigger, on a
// float or bool parameter, or when a once state has played out), each with a
// cross-fade time.
//
//   "states": [{"name": "Idle", "clip": "idle"}, {"name": "Pick", "clip": "pick-up", "loop": false}],
//   "transitions": [{"to": "Pick", "trigger": "Pick", "fade": 0.2},
//                   {"from": "Pick", "to": "Idle"},
//                   {"from": "Idle", "to": "Walk", "parameter": "Speed", "condition": "Greater", "threshold": 0.1}]
#pragma once

#include <string>

#include "engine/data/record_codec.h"

namespace engine {

struct AnimatorState {
    std::string name;
    std::string clip;  // a clip of the object's model
    bool loop = true;  // false: plays once and holds its last pose
    float speed = 1;

    static const RecordMembers<AnimatorState>& Members();
};

enum class AnimatorCondition { Greater, Less, True, False };

struct AnimatorTransition {
    std::string from;       // empty: from any state
    std::string to;
    std::string trigger;    // fires on this trigger, which it consumes
    std::string parameter;  // else on this parameter: a float (Greater, Less) or a bool (True, False)
    AnimatorCondition condition = AnimatorCondition::Greater;
    float threshold = 0;
    float fade = 0.25f;     // cross-fade seconds
    // With neither trigger nor parameter, it fires once its `from` state, played
    // once, has reached its clip's end.

    static const RecordMembers<AnimatorTransition>& Members();
};

}  // namespace engine

CRADLE_ENUM(engine::AnimatorCondition, "Greater", "Less", "True", "False")
