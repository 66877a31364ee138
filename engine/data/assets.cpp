/*
 * Makes opaque white textures: 2 by 3 gives 24 bytes of 255, and negative sizes become 0.
 */
#include "engine/data/assets.h"

namespace engine {

TextureRef MakeBlankTexture(int width, int height) {
    auto t = std::make_shared<Texture>();
    t->source = "blank";
    t->width = width > 0 ? width : 0;
    t->height = height > 0 ? height : 0;
    t->rgba.assign(static_cast<size_t>(t->width) * t->height * 4, 255);
    return t;
}

}  // namespace engine
