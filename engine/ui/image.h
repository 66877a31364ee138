// Image: a UI picture, a sprite from assets/ or a solid colour when it has none,
// tinted by `color`. A "Filled" image draws only `fillAmount` of itself, growing
// from `fillOrigin` in the direction of `fillMethod` (loading bars, timers).
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/ui/unit_float.h"

namespace engine {

enum class FillMethod { Horizontal, Vertical, Radial360 };
enum class ImageType { Simple, Sliced, Filled };

class Image : public Component {
    CRADLE_COMPONENT(Image)
public:
    Sprite sprite;
    Color color;
    UnitFloat fillAmount = 1;  // always within 0..1, whoever writes it
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;        // Horizontal: 0 left, 1 right; Vertical: 0 bottom, 1 top; Radial360: 0 bottom, 1 right, 2 top, 3 left
    ImageType imageType = ImageType::Simple;  // "type" names the component in scene files
    bool raycastTarget = true;  // takes clicks for a button of its object

    void SetFillAmount(float amount) { fillAmount = amount; }
    // The sprite by asset name; empty for none.
    void SetSprite(std::string assetName) { sprite.name = std::move(assetName); }
    void SetColor(Color c) { color = c; }

    void Describe(json& v) const override;
};

}  // namespace engine

CRADLE_ENUM(engine::FillMethod, "Horizontal", "Vertical", "Radial360")
CRADLE_ENUM(engine::ImageType, "Simple", "Sliced", "Filled")
