/*
 * Exposes the texture and tint by name through reflection and describes both as JSON, each written
 * by its type's codec.
 */
#include "engine/ui/raw_image.h"

namespace engine {

CRADLE_REGISTER(RawImage)

void RawImage::reflect(Reflection<RawImage>& r) {
    r.field("texture", &RawImage::texture)
        .field("color", &RawImage::color)
        .op("SetEnabled", &Component::SetEnabled);
}

void RawImage::Describe(json& v) const {
    v["texture"] = Codec<TextureRef>::Write(texture);
    v["color"] = Codec<Color>::Write(color);
}

}  // namespace engine
