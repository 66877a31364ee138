// TouchButton: an on-screen button of the player's controls that holds its
// `control` for as long as the pointer stays down on it (OnPointerDown until
// OnPointerUp), the same as holding that control's key. While held, its Image
// shows `pressedColor`. A button that is hidden or destroyed while held lets go,
// so a control never stays held behind a closed panel.
#pragma once

#include "engine/core/component.h"
#include "game/controls/control_input.h"

namespace game {

class TouchButton : public engine::Component {
    CRADLE_COMPONENT(TouchButton)
public:
    Control control = Control::Forward;
    engine::Color pressedColor{1, 1, 1, 0.9f};
    bool held = false;  // runtime

    // The pointer went down on the button / came up again. Also driver operations.
    void Press();
    void Let();

    void OnPointerDown() override { Press(); }
    void OnPointerUp() override { Let(); }
    void OnDisable() override { Let(); }
    void OnDestroy() override { Let(); }

private:
    engine::Color normalColor_;
};

}  // namespace game
