/*
 * Turns strings into textures and remembers them under a key made of the size, wrap width,
 * alignment and text. Get looks the key up first; on a miss it makes room through Evict, takes an
 * open font from Font and renders. Entries are stamped with the frame counter that NextFrame
 * advances, and Evict reads those stamps to pick what goes. The SDL renderer must outlive the
 * cache, since the destructor destroys textures made with it.
 */
#include "engine/render/text_cache.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "engine/platform/log.h"

namespace engine::render {

namespace {

const TextCache::Entry kNone{};
// Get clamps to this before building the key, so requests for 500 and 400 share one entry.
constexpr int kMaxPixelSize = 400;
constexpr size_t kMaxFonts = 48;  // sizes kept open; a resized window brings new ones

std::string FindFont(const std::string& assetsDir) {
    std::error_code ec;
    std::vector<std::string> own;
    if (!assetsDir.empty())
        for (const auto& e : std::filesystem::directory_iterator(assetsDir + "/fonts", ec))
            if (e.path().extension() == ".ttf") own.push_back(e.path().string());
    // Directory order is unspecified; sorting makes the choice the same on every run.
    std::sort(own.begin(), own.end());
    if (!own.empty()) return own.front();
    for (const char* path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                             "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"})
        if (std::filesystem::exists(path, ec)) return path;
    return {};
}

}  // namespace

TextCache::TextCache(SDL_Renderer* renderer, std::string assetsDir, size_t capacity)
    : renderer_(renderer), fontPath_(FindFont(assetsDir)), capacity_(std::max<size_t>(capacity, 8)) {
    if (fontPath_.empty()) LogWarning("renderer: no font found; texts are not drawn");
}

TextCache::~TextCache() {
    Clear();
    for (auto& [size, font] : fonts_) TTF_CloseFont(font);
}

void TextCache::Clear() {
    for (auto& [key, e] : entries_)
        if (e.texture) SDL_DestroyTexture(e.texture);
    entries_.clear();
}

TTF_Font* TextCache::Font(int pixelSize) {
    if (auto it = fonts_.find(pixelSize); it != fonts_.end()) return it->second;
    if (fonts_.size() >= kMaxFonts) {
        // Rendered textures do not need their font any more.
        for (auto& [size, font] : fonts_)
            if (font) TTF_CloseFont(font);
        fonts_.clear();
    }
    TTF_Font* font = fontPath_.empty() ? nullptr : TTF_OpenFont(fontPath_.c_str(), pixelSize);
    if (!font && !fontPath_.empty()) LogWarning(std::string("renderer: cannot open font: ") + TTF_GetError());
    // A null font is stored too, so a size that failed to open is not retried or logged again
    // while it stays in the map.
    fonts_[pixelSize] = font;
    return font;
}

void TextCache::Evict() {
    // Drop the least recently used quarter at once, so eviction runs rarely.
    std::vector<std::pair<uint64_t, const std::string*>> ages;
    ages.reserve(entries_.size());
    for (const auto& [key, e] : entries_) ages.emplace_back(e.lastUsed, &key);
    // With a capacity of 512 and 512 entries, this drops 512 - 384 = 128. Get calls only when the
    // cache is full, so the subtraction can't wrap.
    const size_t drop = entries_.size() - capacity_ * 3 / 4;
    // Puts the `drop` oldest stamps in front without sorting the rest.
    std::nth_element(ages.begin(), ages.begin() + static_cast<long>(drop), ages.end());
    // The keys are copied because `ages` points at strings inside the map, which erasing would
    // destroy.
    std::vector<std::string> keys;
    for (size_t i = 0; i < drop; ++i) keys.push_back(*ages[i].second);
    for (const auto& k : keys) {
        auto it = entries_.find(k);
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        entries_.erase(it);
    }
}

// The reference stays good until its entry is evicted or cleared, which a later Get may do, so use
// it before asking for another text.
const TextCache::Entry& TextCache::Get(const std::string& text, int pixelSize, int wrapWidth, int align) {
    if (text.empty() || pixelSize <= 0) return kNone;
    pixelSize = std::min(pixelSize, kMaxPixelSize);
    wrapWidth = std::max(wrapWidth, 0);
    key_.clear();
    key_ += std::to_string(pixelSize);
    key_ += ',';
    key_ += std::to_string(wrapWidth);
    key_ += ',';
    key_ += static_cast<char>('0' + align);
    key_ += ',';
    // The text comes last, after three comma-ended fields, so commas inside it can't make two keys
    // collide: "24,0,1,Hi" is size 24, no wrap width, centred.
    key_ += text;
    if (auto it = entries_.find(key_); it != entries_.end()) {
        it->second.lastUsed = frame_;
        return it->second;
    }
    // Room is made before the insertion; evicting afterwards could remove the new entry and leave
    // `e` dangling.
    if (entries_.size() >= capacity_) Evict();
    // The entry exists before rendering, so a text that fails is remembered with a null texture
    // and not tried again on the next frame.
    Entry& e = entries_[key_];
    e.lastUsed = frame_;
    TTF_Font* font = Font(pixelSize);
    if (!font) return e;
    TTF_SetFontWrappedAlign(font, align == 0   ? TTF_WRAPPED_ALIGN_LEFT
                                  : align == 1 ? TTF_WRAPPED_ALIGN_CENTER
                                               : TTF_WRAPPED_ALIGN_RIGHT);
    SDL_Surface* surface =
        TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{255, 255, 255, 255}, static_cast<Uint32>(wrapWidth));
    ++renders_;
    if (!surface) return e;  // nothing drawable (only spaces, or a glyph the font lacks)
    e.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    e.width = surface->w;
    e.height = surface->h;
    SDL_FreeSurface(surface);
    if (e.texture) SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
    return e;
}

}  // namespace engine::render
