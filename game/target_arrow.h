// TargetArrow: turns the HUD's arrow towards the spot the player heads for next,
// as the camera sees the ground: up the screen is away from the camera, down is
// towards it. The spot is the nearest active object tagged `targetTag` (the
// levels' zones carry it); the arrow keeps it until it goes, then looks again.
// The arrow's picture points down the screen when unturned.
#pragma once

#include <string>

#include "engine/core/component.h"

namespace game {

class TargetArrow : public engine::Component {
    CRADLE_COMPONENT(TargetArrow)
public:
    engine::Ref<engine::GameObject> player;  // where the way starts
    std::string targetTag = "Target";
    engine::Ref<engine::GameObject> target;  // the spot pointed at now, if any

    void OnEnable() override;
    void LateUpdate() override;

    // The arrow's turn (degrees, counter-clockwise on screen) that points from
    // `from` to `to` on the ground, seen by a camera turned by `camera`.
    static float TurnTowards(engine::Vec3 from, engine::Vec3 to, const engine::Quat& camera);

private:
    engine::GameObject* NearestTarget() const;
};

}  // namespace game
