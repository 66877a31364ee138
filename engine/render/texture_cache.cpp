/*
 * Turns asset names and in-memory textures into GPU images and keeps them for later frames. Sprite
 * reads and decodes a PNG on the first request for a name, while Raw compares a stored snapshot of
 * each texture with its present state to choose between reuse, update in place and a new image.
 * Both upload through the device, which must outlive the cache, and both add to the same upload
 * count. References they return point into the maps: adding entries leaves them valid, but Clear
 * and Prune erase entries.
 */
#include "engine/render/texture_cache.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <iterator>
#include <vector>


#include "engine/platform/image_decoder.h"
#include "engine/platform/log.h"

namespace engine::render {

namespace {

// Raw returns a reference, so the answer for an unusable texture needs an object that lives as
// long as the program.
const TextureCache::Entry kNone{};

// A cheap fingerprint of a texture's pixels: a few thousand samples spread over
// the whole buffer, enough to notice a banner or a drawn texture changing.
uint64_t Checksum(const std::vector<uint8_t>& bytes) {
    uint64_t h = 1469598103934665603ull ^ bytes.size();
    // Below 8192 bytes the step is 1 and every byte is hashed; 1,000,000 bytes give a step of 244
    // and 4099 samples.
    const size_t step = std::max<size_t>(1, bytes.size() / 4096);
    for (size_t i = 0; i < bytes.size(); i += step) h = (h ^ bytes[i]) * 1099511628211ull;
    if (!bytes.empty()) h = (h ^ bytes.back()) * 1099511628211ull;
    return h;
}

// Asset names are plain names under sprites/, never paths out of it.
bool SafeName(const std::string& name) {
    // The empty test must come first, as front() on an empty string is undefined. A slash inside
    // the name passes, so "icons/star" reaches a subdirectory.
    if (name.empty() || name.find("..") != std::string::npos) return false;
    return name.front() != '/' && name.find('\\') == std::string::npos;
}

}  // namespace

// Sprite borders from assetsDir/sprites/sprites.json: {"NAME": {"border": [left,
// bottom, right, top]}} in the picture's pixels. A broken file is reported once
// and read as no borders.
std::unordered_map<std::string, SpriteBorder> ReadBorders(const std::string& assetsDir) {
    std::unordered_map<std::string, SpriteBorder> out;
    const std::string path = assetsDir + "/sprites/sprites.json";
    std::ifstream in(path);
    if (!in) return out;
    // With exceptions turned off, malformed JSON yields a discarded value, which fails the
    // is_object test below.
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (!doc.is_object()) {
        LogWarning("renderer: " + path + " is not a JSON object; no sprite has borders");
        return out;
    }
    for (const auto& [name, meta] : doc.items()) {
        // On a const JSON object, operator[] needs the key to exist, hence the contains test
        // before it.
        const auto* border = meta.is_object() && meta.contains("border") ? &meta["border"] : nullptr;
        bool ok = border && border->is_array() && border->size() == 4;
        for (size_t i = 0; ok && i < 4; ++i) ok = (*border)[i].is_number() && (*border)[i].get<double>() >= 0;
        if (!ok) {
            LogWarning("renderer: " + path + ": sprite \"" + name + "\" needs \"border\": [left, bottom, right, top]");
            continue;
        }
        out[name] = {(*border)[0].get<float>(), (*border)[1].get<float>(), (*border)[2].get<float>(),
                     (*border)[3].get<float>()};
    }
    return out;
}

// borders_ is read from the member, because the parameter has been moved from by then; this relies
// on assetsDir_ being declared before borders_.
TextureCache::TextureCache(gpu::Device& device, std::string assetsDir)
    : device_(device), assetsDir_(std::move(assetsDir)), borders_(ReadBorders(assetsDir_)) {}

TextureCache::~TextureCache() { Clear(); }

// Also forgets failed sprites, so their files are tried again on the next request. The borders and
// the upload count stay.
void TextureCache::Clear() {
    for (auto& [name, e] : sprites_) device_.Destroy(e.texture);
    for (auto& [key, r] : raws_) device_.Destroy(r.entry.texture);
    sprites_.clear();
    raws_.clear();
}

gpu::Image TextureCache::Upload(const uint8_t* rgba, int width, int height) {
    gpu::ImageDesc d;
    d.width = width;
    d.height = height;
    d.data = rgba;
    ++uploads_;
    return device_.MakeImage(d);
}

const TextureCache::Entry& TextureCache::Sprite(const std::string& name) {
    if (auto it = sprites_.find(name); it != sprites_.end()) return it->second;
    // The entry is stored before anything can fail, so every early return below leaves an empty
    // one that later calls find.
    Entry& e = sprites_[name];
    if (!SafeName(name)) return e;
    std::string path = assetsDir_ + "/sprites/" + name;
    if (path.size() < 4 || path.compare(path.size() - 4, 4, ".png") != 0) path += ".png";
    std::ifstream in(path, std::ios::binary);
    if (!in) return e;  // no file: a solid colour
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DecodedImage image;
    std::string why;
    if (!DecodeImage(bytes, image, why)) {
        LogWarning("renderer: cannot decode " + path + ": " + why);
        return e;
    }
    e.texture = Upload(image.rgba.data(), image.width, image.height);
    e.width = image.width;
    e.height = image.height;
    // Borders are looked up by the name as passed, without the added extension.
    if (auto b = borders_.find(name); b != borders_.end()) e.border = b->second;
    return e;
}

const TextureCache::Entry& TextureCache::Raw(const TextureRef& texture) {
    if (!texture || texture->width <= 0 || texture->height <= 0 ||
        texture->rgba.size() < static_cast<size_t>(texture->width) * texture->height * 4)
        return kNone;
    // The key is an address, which a new texture may get after an old one is freed. The weak
    // pointer tells them apart: the old owner has expired, so lock() no longer equals the new
    // texture.
    RawEntry& r = raws_[texture.get()];
    const uint64_t sum = Checksum(texture->rgba);
    const bool same = r.source.lock() == texture && r.data == texture->rgba.data() && r.bytes == texture->rgba.size() &&
                      r.entry.width == texture->width && r.entry.height == texture->height && r.checksum == sum;
    if (same) return r.entry;  // uploaded, or could not be (then not tried again until it changes)
    // The GPU image is rewritten in place only for the same texture at the same size; otherwise a
    // new image replaces it.
    if (r.entry.texture && r.entry.width == texture->width && r.entry.height == texture->height &&
        r.source.lock() == texture) {
        device_.UpdateImage(r.entry.texture, 0, 0, texture->width, texture->height, texture->rgba.data());
        ++uploads_;
    } else {
        device_.Destroy(r.entry.texture);
        r.entry.texture = Upload(texture->rgba.data(), texture->width, texture->height);
        r.entry.width = texture->width;
        r.entry.height = texture->height;
    }
    r.source = texture;
    r.data = texture->rgba.data();
    r.bytes = texture->rgba.size();
    r.checksum = sum;
    return r.entry;
}

// The weak pointers do not keep textures alive, so images of freed ones stay on the device until
// this runs, Clear runs or the address is used again.
void TextureCache::Prune() {
    for (auto it = raws_.begin(); it != raws_.end();) {
        if (it->second.source.expired()) {
            device_.Destroy(it->second.entry.texture);
            it = raws_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine::render
