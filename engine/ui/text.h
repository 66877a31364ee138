// Text: a text label of the UI. The renderer draws `text` in the object's UI
// rectangle at `fontSize` (pixels of the 1280 x 720 reference canvas), aligned
// and wrapped as set. TextAnimator writes its revealed text into the label of
// its own object.
#pragma once

#include <string>

#include "engine/core/component.h"

namespace engine {

enum class TextAlignment {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

class Text : public Component {
    CRADLE_COMPONENT(Text)
public:
    std::string text;
    int fontSize = 32;
    Color color;
    TextAlignment alignment = TextAlignment::MiddleCenter;
    bool wrap = true;  // break lines at the rectangle's width

    void SetText(std::string value) { text = std::move(value); }

    void Describe(json& v) const override;
};

}  // namespace engine

CRADLE_ENUM(engine::TextAlignment, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
            "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight")
