/*
 * Draws engine frames into a memory surface and hands the result back as single pixels, an RGBA
 * buffer or a PNG. The constructor builds the surface, the SDL software renderer and the
 * FrameRenderer in that order and stops at the first failure, so a non-null FrameRenderer is the
 * mark of success that Draw and SavePng test. Draw changes the surface and marks the RGBA copy
 * stale; rgba() rebuilds that copy on demand, and SavePng encodes from it.
 */
#include "engine/render/screenshot.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

#include <SDL.h>

#include "engine/render/frame_renderer.h"
#include "engine/render/sdl_library.h"

// The one translation unit that holds stb_image_write's implementation.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine::render {

namespace {

// stb_image_write hands over encoded bytes through this callback; `context` is the vector SavePng
// passes, and appending keeps the result right however many chunks arrive.
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

struct OffscreenFrame::Impl {
    // Declared first so that it is destroyed last, after the destructor body has released the
    // renderer and surface that need SDL running.
    SdlLibrary sdl{false};
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdlRenderer = nullptr;
    std::unique_ptr<FrameRenderer> renderer;
    std::string error;
    int width = 0, height = 0;
    mutable std::vector<uint8_t> rgba;
    mutable bool rgbaFresh = false;
};

OffscreenFrame::OffscreenFrame(int width, int height, std::string assetsDir) : impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    if (!m.sdl.ok()) {
        m.error = m.sdl.error();
        return;
    }
    // The upper bound keeps sizes within int: 16384 x 16384 x 4 bytes is 1,073,741,824.
    if (width < 1 || height < 1 || width > 16384 || height > 16384) {
        m.error = "picture size must be 1..16384 x 1..16384, got " + std::to_string(width) + " x " +
                  std::to_string(height);
        return;
    }
    m.width = width;
    m.height = height;
    // ARGB8888 is the software renderer's own format, its fastest.
    m.surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!m.surface) {
        m.error = std::string("cannot make an off-screen surface: ") + SDL_GetError();
        return;
    }
    m.sdlRenderer = SDL_CreateSoftwareRenderer(m.surface);
    if (!m.sdlRenderer) {
        m.error = std::string("cannot make a software renderer: ") + SDL_GetError();
        return;
    }
    m.renderer = std::make_unique<FrameRenderer>(m.sdlRenderer, assetsDir.empty() ? GameAssetsDir() : assetsDir);
    m.renderer->SetTargetSurface(m.surface);
}

OffscreenFrame::~OffscreenFrame() {
    Impl& m = *impl_;
    m.renderer.reset();  // its textures belong to the SDL renderer
    // The software renderer draws into the surface, so it goes before the surface is freed.
    if (m.sdlRenderer) SDL_DestroyRenderer(m.sdlRenderer);
    if (m.surface) SDL_FreeSurface(m.surface);
}

bool OffscreenFrame::ok() const { return impl_->renderer != nullptr; }
const std::string& OffscreenFrame::error() const { return impl_->error; }
int OffscreenFrame::width() const { return impl_->width; }
int OffscreenFrame::height() const { return impl_->height; }
FrameRenderer* OffscreenFrame::renderer() { return impl_->renderer.get(); }

bool OffscreenFrame::Draw(Engine& engine) {
    if (!ok()) return false;
    impl_->renderer->Draw(engine, impl_->width, impl_->height);
    // Presenting flushes drawing commands SDL may still hold queued, so the surface is complete
    // before anyone reads it.
    SDL_RenderPresent(impl_->sdlRenderer);
    impl_->rgbaFresh = false;
    return true;
}

OffscreenFrame::Rgb OffscreenFrame::Pixel(int x, int y) const {
    const SDL_Surface* s = impl_->surface;
    // A point outside the picture, or a missing surface, yields black, which a caller can't tell
    // from a black pixel.
    if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return {};
    Uint32 p;
    // Rows are `pitch` bytes apart, which may exceed width * 4. For p = 0xFF336699 the shifts and
    // narrowing casts give r = 0x33, g = 0x66, b = 0x99.
    std::memcpy(&p, static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch + x * 4, 4);
    return {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)};
}

// The pointer belongs to this frame. The size is fixed, so a later call refills the same buffer,
// and the first call after a Draw overwrites what an earlier caller saw.
const uint8_t* OffscreenFrame::rgba() const {
    Impl& m = *impl_;
    if (!m.surface) return nullptr;
    if (!m.rgbaFresh) {
        m.rgba.resize(static_cast<size_t>(m.width) * m.height * 4);
        // RGBA32 means the byte order R, G, B, A on any endianness. The output rows are packed,
        // without the surface's padding.
        SDL_ConvertPixels(m.width, m.height, SDL_PIXELFORMAT_ARGB8888, m.surface->pixels, m.surface->pitch,
                          SDL_PIXELFORMAT_RGBA32, m.rgba.data(), m.width * 4);
        // The picture is opaque whatever the renderer left in the alpha bytes.
        for (size_t i = 3; i < m.rgba.size(); i += 4) m.rgba[i] = 255;
        m.rgbaFresh = true;
    }
    return m.rgba.data();
}

bool OffscreenFrame::SavePng(const std::string& path, std::string& error) const {
    if (!ok()) {
        error = impl_->error;
        return false;
    }
    std::vector<uint8_t> png;
    // Encoding happens in memory before the file is opened, so an encoding failure leaves an
    // existing file untouched.
    if (!stbi_write_png_to_func(AppendBytes, &png, impl_->width, impl_->height, 4, rgba(), impl_->width * 4)) {
        error = "cannot encode the picture as PNG";
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // Closing flushes the buffer, so a full disk may show only here; the check below covers both
    // the write and the close.
    out.close();
    if (!out) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool SaveScreenshot(Engine& engine, const std::string& pngPath, int width, int height, std::string& error) {
    if (pngPath.empty()) {
        error = "screenshot needs a file name";
        return false;
    }
    OffscreenFrame frame(width, height);
    if (!frame.ok()) {
        error = frame.error();
        return false;
    }
    frame.Draw(engine);
    return frame.SavePng(pngPath, error);
}

}  // namespace engine::render
