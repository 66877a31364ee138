/*
 * Gates clicks on the button's state and runs its action list, reporting whether the click was
 * taken; Click and Press share this one path.
 */
#include "engine/ui/button.h"

namespace engine {

CRADLE_REGISTER(Button)

void Button::reflect(Reflection<Button>& r) {
    r.field("interactable", &Button::interactable)
        .field("onClick", &Button::onClick)
        .field("normalColor", &Button::normalColor)
        .field("highlightedColor", &Button::highlightedColor)
        .field("pressedColor", &Button::pressedColor)
        .field("disabledColor", &Button::disabledColor)
        .field("targetGraphic", &Button::targetGraphic)
        .op("Click", &Button::Click)
        .op("SetInteractable", &Button::SetInteractable)
        .op("SetEnabled", &Component::SetEnabled);
}

bool Button::CanPress() const { return interactable && isActiveAndEnabled(); }

bool Button::Press() {
    // Checked once, before the list runs: an action that disables the button does not change the
    // result of the click that triggered it.
    if (!CanPress()) return false;
    // The list may destroy this button's object; keep it alive until the list is done.
    const auto keep = weak_from_this().lock();
    onClick.Invoke();
    // Touches no member, since the actions may have destroyed the object by now.
    return true;
}

void Button::Describe(json& v) const { v["interactable"] = interactable; }

}  // namespace engine
