// CloudMove: a strip of cloud that widens (or, with a negative change, narrows)
// by a fixed amount every physics step, without limit. The cloud is the picture
// (Image) of its own object, drawn at the size of the object's rectangle.
#pragma once

#include "engine/core/component.h"
#include "engine/ui/image.h"

namespace game {

class CloudMove : public engine::Component {
    CRADLE_COMPONENT(CloudMove)
public:
    float changeValue = 0;  // growth of the width per physics step
    float stilValue = 0;    // current width

    static constexpr float kHeight = 6.33f;  // the strip's drawn height

    void Start() override;
    void FixedUpdate() override;

private:
    engine::Image* sprite_ = nullptr;  // the object's picture, fetched before the first frame
};

}  // namespace game
