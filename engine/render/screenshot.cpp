/*
 * Draws an engine's current frame without a window and hands it out as RGBA bytes, single pixels
 * or a PNG file. The constructor either ends up with a working renderer or leaves the reason in
 * the error, and a null renderer marks the failure from then on. Draw only marks the cached pixels
 * stale; rgba() reads them back on first use, and Pixel and SavePng go through it. WritePng
 * encodes in memory first and then writes the file.
 */
#include "engine/render/screenshot.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

#include "engine/render/frame_renderer.h"
#include "engine/render/gpu/context.h"

// The one translation unit that holds stb_image_write's implementation.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine::render {

namespace {

void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

struct OffscreenFrame::Impl {
    std::unique_ptr<FrameRenderer> renderer;
    std::string error;
    int width = 0, height = 0;
    // Filled on demand by the const rgba(), hence mutable; it matches the last frame only while
    // rgbaFresh is set.
    mutable std::vector<uint8_t> rgba;
    mutable bool rgbaFresh = false;
};

OffscreenFrame::OffscreenFrame(int width, int height, std::string assetsDir) : impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    m.width = width;
    m.height = height;
    // Checked before a context is asked for. The limit also bounds the pixel buffer: 8192 x 8192 x
    // 4 is 268,435,456 bytes.
    if (width < 1 || height < 1 || width > kMaxScreenSide || height > kMaxScreenSide) {
        m.error = "a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                  " cannot be drawn: its size must be 1 to " + std::to_string(kMaxScreenSide) + " pixels each way";
        return;
    }
    std::shared_ptr<gpu::Context> context = gpu::OffscreenContext(m.error);
    if (!context) return;
    auto renderer = std::make_unique<FrameRenderer>(context, assetsDir.empty() ? GameAssetsDir() : assetsDir);
    if (!renderer->ok()) {
        m.error = renderer->error();
        return;
    }
    // Handed over only once it is known to work, since ok() tests nothing but this pointer.
    m.renderer = std::move(renderer);
}

// Defined here because unique_ptr needs the complete Impl to delete it.
OffscreenFrame::~OffscreenFrame() = default;

bool OffscreenFrame::ok() const { return impl_->renderer != nullptr; }
const std::string& OffscreenFrame::error() const { return impl_->error; }
int OffscreenFrame::width() const { return impl_->width; }
int OffscreenFrame::height() const { return impl_->height; }
FrameRenderer* OffscreenFrame::renderer() { return impl_->renderer.get(); }

bool OffscreenFrame::Draw(Engine& engine) {
    if (!ok()) return false;
    impl_->renderer->Draw(engine, impl_->width, impl_->height);
    impl_->rgbaFresh = false;
    if (!impl_->renderer->ok()) {
        impl_->error = impl_->renderer->error();
        return false;
    }
    return true;
}

const uint8_t* OffscreenFrame::rgba() const {
    Impl& m = *impl_;
    if (!m.renderer) return nullptr;
    if (!m.rgbaFresh) {
        m.renderer->ReadRgba(m.rgba);
        // Forces the exact size, zero-filling a shortfall, so that Pixel's offsets stay inside the
        // buffer.
        m.rgba.resize(static_cast<size_t>(m.width) * m.height * 4, 0);
        m.rgbaFresh = true;
    }
    return m.rgba.data();
}

OffscreenFrame::Rgb OffscreenFrame::Pixel(int x, int y) const {
    const uint8_t* px = rgba();
    if (!px || x < 0 || y < 0 || x >= impl_->width || y >= impl_->height) return {};
    // With a width of 1280, pixel (2, 1) starts at byte (1 * 1280 + 2) * 4 = 5128.
    const uint8_t* p = px + (static_cast<size_t>(y) * impl_->width + x) * 4;
    return {p[0], p[1], p[2]};
}

bool WritePng(const std::string& path, const uint8_t* rgba, int width, int height, std::string& error) {
    std::vector<uint8_t> png;
    // Encoding comes before the file is opened, so a failure here leaves an existing file
    // untouched.
    if (!rgba || !stbi_write_png_to_func(AppendBytes, &png, width, height, 4, rgba, width * 4)) {
        error = "cannot encode the picture as PNG";
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    out.close();
    // Closing flushes the buffered bytes, so a full disk may show up only now.
    if (!out) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool OffscreenFrame::SavePng(const std::string& path, std::string& error) const {
    if (!ok()) {
        error = impl_->error;
        return false;
    }
    return WritePng(path, rgba(), impl_->width, impl_->height, error);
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
