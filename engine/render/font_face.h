// FontFace: one font file opened at one pixel size, as the glyph atlas needs it:
// line metrics, each glyph's metrics and kerning, and a glyph rasterised white
// with its coverage in alpha. The desktop's faces come from SDL_ttf
// (ttf_font_face.cpp); a platform without it links its own OpenFontFace.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine::render {

class FontFace {
public:
    virtual ~FontFace() = default;

    // Distance between the baselines of two lines, and the height of one line, in pixels.
    virtual int lineSkip() const = 0;
    virtual int height() const = 0;

    struct Metrics {
        int minX = 0, maxX = 0;  // ink extent from the pen, pixels
        int advance = 0;
    };
    // False when the face has no glyph for the code point.
    virtual bool GlyphMetrics(uint32_t codepoint, Metrics& out) = 0;
    // Extra advance between two neighbouring glyphs.
    virtual int Kerning(uint32_t left, uint32_t right) = 0;

    // The glyph as RGBA rows (white, coverage in alpha), top of the line at row 0,
    // the pen at column -min(0, minX); false when it cannot be drawn.
    struct Bitmap {
        int width = 0, height = 0;
        std::vector<uint8_t> rgba;
    };
    virtual bool Render(uint32_t codepoint, Bitmap& out) = 0;
};

// The font file at `path` opened at `pixelSize`; null with one line in `error`
// when it cannot be.
std::unique_ptr<FontFace> OpenFontFace(const std::string& path, int pixelSize, std::string& error);

}  // namespace engine::render
