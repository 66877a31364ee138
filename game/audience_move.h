// AudienceMove: a background character walking back and forth between two end
// points laid out along the z axis. It covers a fixed distance per frame, turns
// round on arrival (judged on z alone) and faces the way it walks: a yaw of 0
// towards pointB, 180 towards pointA.
#pragma once

#include "engine/core/component.h"

namespace game {

class AudienceMove : public engine::Component {
    CRADLE_COMPONENT(AudienceMove)
public:
    engine::Ref<engine::GameObject> pointA, pointB;  // the two ends of the walk
    bool isRight = true;                             // heading for pointB
    float speed = 0.3f;                              // distance per frame, not per second
    engine::Vec3 pointAPosition, pointBPosition;     // (0, 0, z) of each end, kept at start

    void Start() override;
    void Update() override;

private:
    // Turns the object about the vertical axis to face the walk it is on.
    void Face(bool towardsB);
};

}  // namespace game
