// SkyController: a sky object (the sun) that glides to its place, covering a fixed
// fraction of the remaining distance every frame so that it slows as it nears,
// and answers a tap with its "Sun" animation and its sound.
#pragma once

#include "engine/core/component.h"
#include "engine/ui/animator.h"

namespace game {

class SkyController : public engine::Component {
    CRADLE_COMPONENT(SkyController)
public:
    engine::Ref<engine::GameObject> targetPosition;  // where it glides to
    float speed = 0;  // fraction of the remaining distance per frame, taken within 0..1

    void Start() override;
    void Update() override;
    void OnTap() override;

private:
    engine::Animator* animator_ = nullptr;
};

}  // namespace game
