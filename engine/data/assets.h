// Asset references held by components: sprites and sound clips by asset name, and
// textures as decoded pixel data (from a file, a download or made blank).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct Sprite {
    std::string name;  // asset name under assets/, empty for none
    bool operator==(const Sprite&) const = default;
};

struct SoundClip {
    std::string name;
    bool operator==(const SoundClip&) const = default;
};

struct Texture {
    std::string source;  // URL or file it was decoded from, or "blank"
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes, may be empty until decoded
};
using TextureRef = std::shared_ptr<Texture>;

TextureRef MakeBlankTexture(int width, int height);

}  // namespace engine
