// TextCache: text rendered with SDL_ttf into textures, kept between frames by
// (text, pixel size, wrap width, alignment) so that a still frame renders no text
// again. Text is rendered white and tinted when drawn, so a colour change costs
// nothing. The cache is bounded: past its limit the least recently used go.
// Fonts: the first .ttf under assetsDir/fonts/, else DejaVu Sans Bold or Regular
// from the system's fonts.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include <SDL.h>
#include <SDL_ttf.h>

namespace engine::render {

class TextCache {
public:
    TextCache(SDL_Renderer* renderer, std::string assetsDir, size_t capacity = 512);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    struct Entry {
        SDL_Texture* texture = nullptr;  // null: nothing to draw (empty text, no font)
        int width = 0, height = 0;
        uint64_t lastUsed = 0;
    };

    // `align`: 0 left, 1 centre, 2 right, for the lines of a wrapped block.
    // `wrapWidth` 0 breaks lines only at newlines.
    const Entry& Get(const std::string& text, int pixelSize, int wrapWidth, int align);

    // Marks the start of a frame (for least-recently-used eviction).
    void NextFrame() { ++frame_; }
    void Clear();
    int renders() const { return renders_; }
    void ResetRenders() { renders_ = 0; }
    bool hasFont() const { return !fontPath_.empty(); }
    size_t size() const { return entries_.size(); }

private:
    TTF_Font* Font(int pixelSize);
    void Evict();

    SDL_Renderer* renderer_;
    std::string fontPath_;
    size_t capacity_;
    std::unordered_map<int, TTF_Font*> fonts_;
    std::unordered_map<std::string, Entry> entries_;
    std::string key_;  // reused for lookups
    uint64_t frame_ = 0;
    int renders_ = 0;
};

}  // namespace engine::render
