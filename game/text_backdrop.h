// TextBackdrop: shows the Image behind its object's Text label only while the
// label shows something, so an empty line leaves no dark band on screen.
#pragma once

#include "engine/core/component.h"

namespace game {

class TextBackdrop : public engine::Component {
    CRADLE_COMPONENT(TextBackdrop)
public:
    void Start() override { Fit(); }
    void LateUpdate() override { Fit(); }

private:
    void Fit();
};

}  // namespace game
