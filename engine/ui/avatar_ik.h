// The limbs an animator's inverse kinematics can hold to a target: four goals
// (hands and feet) and the four hints (elbows and knees) that bend toward them.
#pragma once

#include "engine/data/codec.h"

namespace engine {

enum class AvatarIKGoal { LeftFoot, RightFoot, LeftHand, RightHand };
enum class AvatarIKHint { LeftKnee, RightKnee, LeftElbow, RightElbow };

}  // namespace engine

CRADLE_ENUM(engine::AvatarIKGoal, "LeftFoot", "RightFoot", "LeftHand", "RightHand")
CRADLE_ENUM(engine::AvatarIKHint, "LeftKnee", "RightKnee", "LeftElbow", "RightElbow")
