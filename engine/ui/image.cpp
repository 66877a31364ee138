/*
 * Exposes the image's fields and setters by name through reflection, and describes its current
 * look as JSON.
 */
#include "engine/ui/image.h"

namespace engine {

CRADLE_REGISTER(Image)

void Image::reflect(Reflection<Image>& r) {
    r.field("sprite", &Image::sprite)
        .field("color", &Image::color)
        .field("fillAmount", &Image::fillAmount)
        .field("fillMethod", &Image::fillMethod)
        .field("fillOrigin", &Image::fillOrigin)
        .field("imageType", &Image::imageType)
        .field("raycastTarget", &Image::raycastTarget)
        .op("SetFillAmount", &Image::SetFillAmount)
        .op("SetSprite", &Image::SetSprite)
        .op("SetEnabled", &Component::SetEnabled);
}

void Image::Describe(json& v) const {
    v["sprite"] = Codec<Sprite>::Write(sprite);
    v["color"] = Codec<Color>::Write(color);
    // Written for every image type, though only a Filled image is drawn by it; value() unwraps the
    // UnitFloat, so the number lies within 0..1.
    v["fill"] = fillAmount.value();
}

}  // namespace engine
