// PlayerWalker: the mother walks on the ground plane. Forward and back move her
// along +z and -z of the world, right and left along +x and -x (the follow
// camera looks along +z), at `speed`, both at once on the diagonal at the same
// speed. She turns to face where she goes, at most `turnSpeed` degrees a second,
// and her animator's `walkBool` is true while she walks; its `speedFloat` is the
// speed she moved at in the last frame (0 standing), which picks idle, walk or run. She walks only while
// her object is active, `car` is not being driven and no task step holds her
// (`held`: she feeds, rocks or lays the baby down where she stands). With an enabled
// CharacterController on her object she moves through it, so solid colliders
// stop her (she slides along walls and steps up low ledges); without one she
// walks through everything.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "game/controls/car_driver.h"

namespace game {

class PlayerWalker : public engine::Component {
    CRADLE_COMPONENT(PlayerWalker)
public:
    float speed = 4;                // m/s
    float turnSpeed = 720;          // degrees per second; 0 faces the new way at once
    float areaLimit = 0;            // she stays within |x|, |z| <= this; 0: anywhere
    std::string walkBool = "Walk";  // animator bool set while she walks; empty: none
    std::string speedFloat = "Speed";  // animator float: her speed in m/s; empty: none
    engine::Ref<CarDriver> car;     // while it is driven she does not walk
    bool walking = false;           // runtime: she moved in the last frame
    bool held = false;              // runtime: a task step keeps her where she stands

    void Update() override;
    void OnDisable() override { SetWalking(false); }

private:
    void SetWalking(bool on, float metresPerSecond = 0);
};

}  // namespace game
