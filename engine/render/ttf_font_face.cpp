// Font faces on SDL_ttf, the desktop's text rasteriser.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstring>

#include "engine/render/font_face.h"
#include "engine/render/sdl_library.h"

namespace engine::render {

namespace {

// One open font together with its hold on SDL; metrics and bitmaps come straight from SDL_ttf with
// no caching here.
class TtfFontFace final : public FontFace {
public:
    TtfFontFace(std::unique_ptr<SdlLibrary> sdl, TTF_Font* font) : sdl_(std::move(sdl)), font_(font) {}
    // The destructor body runs before the members are destroyed, so the font closes while SDL_ttf
    // is still started.
    ~TtfFontFace() override { TTF_CloseFont(font_); }

    int lineSkip() const override { return TTF_FontLineSkip(font_); }
    int height() const override { return TTF_FontHeight(font_); }

    bool GlyphMetrics(uint32_t cp, Metrics& out) override {
        int miny = 0, maxy = 0;
        return TTF_GlyphMetrics32(font_, cp, &out.minX, &out.maxX, &miny, &maxy, &out.advance) == 0;
    }
    int Kerning(uint32_t left, uint32_t right) override { return TTF_GetFontKerningSizeGlyphs32(font_, left, right); }

    bool Render(uint32_t cp, Bitmap& out) override {
        // White glyphs carry their shape in alpha, so a colour can be multiplied in when they are
        // drawn.
        SDL_Surface* rendered = TTF_RenderGlyph32_Blended(font_, cp, SDL_Color{255, 255, 255, 255});
        if (!rendered) return false;
        // RGBA32 means the bytes R, G, B, A in memory on either endianness, which the copy below
        // depends on.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(rendered);
        if (!rgba) return false;
        out.width = rgba->w;
        out.height = rgba->h;
        out.rgba.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
        // A surface's pitch may be wider than its pixels, so rows are copied one by one into a
        // tightly packed buffer.
        for (int r = 0; r < rgba->h; ++r)
            std::memcpy(out.rgba.data() + static_cast<size_t>(r) * rgba->w * 4,
                        static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(r) * rgba->pitch,
                        static_cast<size_t>(rgba->w) * 4);
        SDL_FreeSurface(rgba);
        return true;
    }

private:
    std::unique_ptr<SdlLibrary> sdl_;  // SDL_ttf stays started while a face is open
    TTF_Font* font_;
};

}  // namespace

// Returns null with `error` filled on failure; the local SdlLibrary is then released on return,
// after the message has been copied.
std::unique_ptr<FontFace> OpenFontFace(const std::string& path, int pixelSize, std::string& error) {
    auto sdl = std::make_unique<SdlLibrary>();
    if (!sdl->ok()) {
        error = sdl->error();
        return nullptr;
    }
    TTF_Font* font = TTF_OpenFont(path.c_str(), pixelSize);
    if (!font) {
        error = std::string("cannot open font: ") + TTF_GetError();
        return nullptr;
    }
    return std::make_unique<TtfFontFace>(std::move(sdl), font);
}

}  // namespace engine::render
