// CheckPoint: a trigger zone (or any scene object) that runs action lists when it
// becomes active (0.2 s of scaled time later), when it becomes inactive, and each
// time the player's character (tag "Player") enters it. Levels use it for
// waypoints, hand-overs and the hooks between tasks; a one-shot zone deactivates
// itself in its own enter list.
#pragma once

#include "engine/core/component.h"
#include "engine/data/action_list.h"

namespace game {

class CheckPoint : public engine::Component {
    CRADLE_COMPONENT(CheckPoint)
public:
    engine::ActionList onEnabled;       // run 0.2 s after each activation
    engine::ActionList onDisabled;      // run on each deactivation
    engine::ActionList onTriggerEnter;  // run on each entry of the player's character

    static constexpr float kEnableDelay = 0.2f;  // scaled seconds

    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    // Scheduled by name after each activation.
    void InvokeFunction();
};

}  // namespace game
