// TouchControls: the on-screen controls object of the gameplay screen. It shows
// the walking pad while the mother walks and the driving pad (pedals and
// steering) while `car` is driven. It only switches its two pads; whether the
// controls object itself is shown is the gameplay controller's business.
#pragma once

#include "engine/core/component.h"
#include "game/controls/car_driver.h"

namespace game {

class TouchControls : public engine::Component {
    CRADLE_COMPONENT(TouchControls)
public:
    engine::Ref<CarDriver> car;
    engine::Ref<engine::GameObject> walkPad;   // shown while she walks
    engine::Ref<engine::GameObject> drivePad;  // shown while the car is driven

    void OnEnable() override { Refresh(); }
    void Update() override { Refresh(); }
    // Shows the pad that fits the moment.
    void Refresh();
};

}  // namespace game
