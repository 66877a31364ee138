/*
 * Passes a press on to the shared ControlInput as one hold and takes it back on release, swapping
 * the image colour along the way; `held` pairs each Hold with one Release.
 */
#include "game/controls/touch_button.h"

#include "engine/core/engine.h"
#include "engine/ui/image.h"

namespace game {

CRADLE_REGISTER(TouchButton)

namespace {

void CheckData(const TouchButton& b, std::vector<std::string>& faults) {
    if (!b.gameObject().rect) faults.push_back("control: the button is not a UI object (no rect); nothing can press it");
}

}  // namespace

void TouchButton::reflect(engine::Reflection<TouchButton>& r) {
    r.field("control", &TouchButton::control)
        .field("pressedColor", &TouchButton::pressedColor)
        .field("held", &TouchButton::held)
        .op("Press", &TouchButton::Press)
        .op("Let", &TouchButton::Let)
        .check(&CheckData);
}

void TouchButton::Press() {
    // A second press while held would add another hold and save pressedColor as the normal colour.
    if (held || !isActiveAndEnabled()) return;
    held = true;
    ControlInput::Current().Hold(control);
    if (auto* image = GetComponent<engine::Image>()) {
        normalColor_ = image->color;
        image->color = pressedColor;
    }
}

void TouchButton::Let() {
    if (!held) return;
    held = false;
    // Let also runs on disable and destroy, when there may be no current engine to release from.
    if (engine::Engine::HasCurrent()) ControlInput::Current().Release(control);
    if (auto* image = GetComponent<engine::Image>()) image->color = normalColor_;
}

}  // namespace game
