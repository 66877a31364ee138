// TextureCache: the GPU images behind Images and RawImages. Sprites are decoded
// once from assetsDir/sprites/NAME.png (a missing or broken file is remembered as
// none, so the image draws as a solid colour), with the border a sprite declares
// in assetsDir/sprites/sprites.json; a RawImage's texture is uploaded once and
// again only when its pixels change.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>


#include "engine/data/assets.h"
#include "engine/render/gpu/device.h"

namespace engine::render {

// The edges of a sprite that keep their size when it is stretched (nine-slice), in
// the picture's pixels; all zero for a sprite that stretches whole.
struct SpriteBorder {
    float left = 0, bottom = 0, right = 0, top = 0;
    bool any() const { return left > 0 || bottom > 0 || right > 0 || top > 0; }
};

class TextureCache {
public:
    TextureCache(gpu::Device& device, std::string assetsDir);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    struct Entry {
        gpu::Image texture;  // none: no picture
        int width = 0, height = 0;
        SpriteBorder border;
    };

    // The sprite's texture by asset name; an entry without texture when it has no file.
    const Entry& Sprite(const std::string& name);
    // The texture's upload, made or refreshed as its pixels need.
    const Entry& Raw(const TextureRef& texture);

    // Drops textures of RawImage textures that no longer exist.
    void Prune();
    void Clear();
    int uploads() const { return uploads_; }
    void ResetUploads() { uploads_ = 0; }

private:
    struct RawEntry {
        Entry entry;
        std::weak_ptr<Texture> source;
        const uint8_t* data = nullptr;
        size_t bytes = 0;
        uint64_t checksum = 0;
    };

    gpu::Image Upload(const uint8_t* rgba, int width, int height);

    gpu::Device& device_;
    std::string assetsDir_;
    std::unordered_map<std::string, SpriteBorder> borders_;
    std::unordered_map<std::string, Entry> sprites_;
    std::unordered_map<const Texture*, RawEntry> raws_;
    int uploads_ = 0;
};

}  // namespace engine::render
