// Button: a UI control that runs its `onClick` action list when clicked or
// tapped, provided it is enabled, on an object active in the hierarchy, and
// interactable. The renderer tints `targetGraphic` with the colour of the
// button's state.
#pragma once

#include "engine/core/component.h"
#include "engine/data/action_list.h"
#include "engine/ui/image.h"

namespace engine {

class Button : public Component {
    CRADLE_COMPONENT(Button)
public:
    bool interactable = true;
    ActionList onClick;
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    Ref<Image> targetGraphic;

    // A click as the player makes it: runs `onClick` when the button can take it.
    void Click() { Press(); }
    // The same, telling whether the click was taken.
    bool Press();
    // Whether a click now would be taken.
    bool CanPress() const;
    void SetInteractable(bool on) { interactable = on; }
    // The tint of `targetGraphic` in the current state (normal or disabled).
    Color tint() const { return interactable ? normalColor : disabledColor; }

    void Describe(json& v) const override;
};

}  // namespace engine
