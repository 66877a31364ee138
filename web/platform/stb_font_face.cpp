// Font faces on stb_truetype, for the browser build (no SDL_ttf there). Sizes
// follow SDL_ttf's: the pixel size is the font's em, a line is its ascent plus
// descent tall, lines are spaced by the line gap too.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>

#include "engine/render/font_face.h"

#define STB_TRUETYPE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace engine::render {

namespace {

// Font files are read once and shared by every size.
const std::vector<unsigned char>* FontBytes(const std::string& path) {
    // A face keeps pointing into these bytes after it is opened. A std::map leaves its elements in
    // place when others are added and nothing is erased here, so the pointers handed out stay
    // valid. A file that cannot be read is not entered, and the next call tries it again.
    static std::map<std::string, std::vector<unsigned char>> files;
    if (auto it = files.find(path); it != files.end()) return &it->second;
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
    if (bytes.empty()) return nullptr;
    return &files.emplace(path, std::move(bytes)).first->second;
}

// One font at one pixel size. Open must succeed before any other method is used, and the bytes
// given to it must outlive the face, since stb_truetype reads the outlines from them on each call.
class StbFontFace final : public FontFace {
public:
    bool Open(const std::vector<unsigned char>& bytes, int pixelSize) {
        const int offset = stbtt_GetFontOffsetForIndex(bytes.data(), 0);
        if (offset < 0 || !stbtt_InitFont(&info_, bytes.data(), offset)) return false;
        int ascent = 0, descent = 0, gap = 0;
        stbtt_GetFontVMetrics(&info_, &ascent, &descent, &gap);
        // Turns font units into pixels. With 2048 units to the em and a size of 16 the scale is
        // 1/128: an ascent of 1900 becomes 15, a descent of -500 becomes 4 and a gap of 100
        // becomes 1, so the height is 19 and the line skip 20. Rounding up keeps a fraction of a
        // pixel from being cut off.
        scale_ = stbtt_ScaleForMappingEmToPixels(&info_, static_cast<float>(pixelSize));
        ascent_ = static_cast<int>(std::ceil(ascent * scale_));
        // The font gives its descent as a negative number, below the baseline, so it is negated
        // before rounding up.
        const int descentPx = static_cast<int>(std::ceil(-descent * scale_));
        height_ = ascent_ + descentPx;
        lineSkip_ = height_ + static_cast<int>(std::ceil(gap * scale_));
        return true;
    }

    int lineSkip() const override { return lineSkip_; }
    int height() const override { return height_; }

    bool GlyphMetrics(uint32_t cp, Metrics& out) override {
        const int glyph = stbtt_FindGlyphIndex(&info_, static_cast<int>(cp));
        if (glyph == 0 && cp != 0) return false;
        int advance = 0, lsb = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetGlyphHMetrics(&info_, glyph, &advance, &lsb);
        stbtt_GetGlyphBitmapBox(&info_, glyph, scale_, scale_, &x0, &y0, &x1, &y1);
        out.minX = x0;
        out.maxX = x1;
        out.advance = static_cast<int>(std::lround(advance * scale_));
        return true;
    }

    // The result is in whole pixels, negative when the pair moves closer. At a scale of 1/128,
    // -100 units give -1 and -40 units round to 0.
    int Kerning(uint32_t left, uint32_t right) override {
        return static_cast<int>(std::lround(
            stbtt_GetCodepointKernAdvance(&info_, static_cast<int>(left), static_cast<int>(right)) * scale_));
    }

    // Unlike GlyphMetrics this does not refuse glyph 0, so a character the font lacks is drawn as
    // the font's missing-character shape.
    bool Render(uint32_t cp, Bitmap& out) override {
        const int glyph = stbtt_FindGlyphIndex(&info_, static_cast<int>(cp));
        int advance = 0, lsb = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetGlyphHMetrics(&info_, glyph, &advance, &lsb);
        stbtt_GetGlyphBitmapBox(&info_, glyph, scale_, scale_, &x0, &y0, &x1, &y1);
        // A cell as wide as the advance (or the ink, when it reaches further) and as
        // tall as the line, the ink placed at the pen on the baseline.
        const int left = std::min(0, x0);
        // Ink left of the pen widens the cell. With x0 = -2, x1 = 9 and an advance of 8, left is
        // -2 and the width is 9 + 2 = 11; with x0 = 1 and x1 = 7 it is just the advance, 8.
        const int width = std::max(static_cast<int>(std::lround(advance * scale_)), x1) - left;
        const int height = height_;
        if (width <= 0 || height <= 0) return false;
        std::vector<unsigned char> coverage(static_cast<size_t>(width) * height, 0);
        // The box's y runs downwards from the baseline, so y0 is negative for ink above it: an
        // ascent of 15 and a y0 of -12 put the first row of ink at row 3.
        const int gx = x0 - left, gy = ascent_ + y0;
        const int gw = std::min(x1 - x0, width - gx), gh = std::min(y1 - y0, height - std::max(gy, 0));
        // A space has an empty box and skips the drawing, leaving a transparent cell as wide as
        // its advance.
        if (gw > 0 && gh > 0 && gy >= 0)
            stbtt_MakeGlyphBitmap(&info_, coverage.data() + static_cast<size_t>(gy) * width + gx, gw, gh, width,
                                  scale_, scale_, glyph);
        out.width = width;
        out.height = height;
        out.rgba.resize(coverage.size() * 4);
        for (size_t i = 0; i < coverage.size(); ++i) {
            // White everywhere with the coverage as alpha; the colour is not multiplied by the
            // alpha.
            out.rgba[i * 4 + 0] = out.rgba[i * 4 + 1] = out.rgba[i * 4 + 2] = 255;
            out.rgba[i * 4 + 3] = coverage[i];
        }
        return true;
    }

private:
    stbtt_fontinfo info_{};
    float scale_ = 1;
    int ascent_ = 0, height_ = 0, lineSkip_ = 0;
};

}  // namespace

// Writes error only on failure. The face returned borrows its bytes from the FontBytes cache, so
// faces of several sizes share one copy of the file.
std::unique_ptr<FontFace> OpenFontFace(const std::string& path, int pixelSize, std::string& error) {
    const std::vector<unsigned char>* bytes = FontBytes(path);
    auto face = std::make_unique<StbFontFace>();
    if (!bytes || !face->Open(*bytes, pixelSize)) {
        error = "cannot open font " + path;
        return nullptr;
    }
    return face;
}

}  // namespace engine::render
