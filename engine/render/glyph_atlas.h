// GlyphAtlas: text drawn from one texture of glyphs. Each glyph of each pixel
// size is rasterised once by the platform's font face (white, its coverage in alpha) into a
// shared atlas page; text is laid out from the glyphs' metrics (kerning, line
// breaks at newlines and, given a wrap width, between words) into quads on that
// page, tinted when drawn. A still frame rasterises and uploads nothing. When the
// page fills up it is cleared and refilled with what is drawn next.
// Fonts: the first .ttf under assetsDir/fonts/, else DejaVu Sans Bold or Regular
// from the system's fonts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/font_face.h"
#include "engine/render/gpu/device.h"

namespace engine::render {

class GlyphAtlas {
public:
    GlyphAtlas(gpu::Device& device, std::string assetsDir);
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // One glyph's place: pixels from the block's top left, and its texture coordinates.
    struct Quad {
        float x0, y0, x1, y1;
        float u0, v0, u1, v1;
    };
    struct Block {
        std::vector<Quad> quads;
        int width = 0, height = 0;  // of the laid-out block, in pixels
    };

    // `text` laid out at `pixelSize`; `align` 0 left, 1 centre, 2 right for the
    // lines of the block; `wrapWidth` 0 breaks lines only at newlines.
    const Block& Layout(const std::string& text, int pixelSize, int wrapWidth, int align);
    gpu::Image page() const { return page_; }

    bool hasFont() const { return !fontPath_.empty(); }
    // Glyphs rasterised since the last ResetRenders.
    int renders() const { return renders_; }
    void ResetRenders() { renders_ = 0; }
    void NextFrame() { ++frame_; }
    void Clear();

private:
    struct Glyph {
        bool drawn = false;  // has pixels on the page
        int offsetX = 0, width = 0, height = 0;
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        int advance = 0;
    };
    struct Face {
        std::unique_ptr<FontFace> font;
        int lineSkip = 0, height = 0;
        std::unordered_map<uint32_t, Glyph> glyphs;
    };
    struct Cached {
        Block block;
        uint64_t lastUsed = 0;
    };

    Face* FaceOf(int pixelSize);
    const Glyph& GlyphOf(Face& face, uint32_t codepoint);
    bool Place(int w, int h, int& x, int& y);
    void Evict();

    gpu::Device& device_;
    std::string fontPath_;
    gpu::Image page_;
    int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
    bool full_ = false;  // a glyph found no room this frame: the page is cleared next frame
    std::unordered_map<int, Face> faces_;
    std::unordered_map<std::string, Cached> blocks_;
    std::string key_;
    uint64_t frame_ = 0;
    int renders_ = 0;
};

}  // namespace engine::render
