// Off-screen frames: the current frame drawn by the same FrameRenderer as the
// window's, through the process's off-screen OpenGL ES context (no window, no
// display), read back as pixels or written to a PNG file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/math.h"

namespace engine {
class Engine;
}

namespace engine::render {

class FrameRenderer;

// The largest side of a picture (and of a screen the run config may name).
constexpr int kMaxScreenSide = 8192;

// An off-screen picture of a fixed size with its own renderer and caches, kept for
// drawing many frames (tests, the benchmark, the desktop's headless demo).
class OffscreenFrame {
public:
    OffscreenFrame(int width, int height, std::string assetsDir = {});
    ~OffscreenFrame();
    OffscreenFrame(const OffscreenFrame&) = delete;
    OffscreenFrame& operator=(const OffscreenFrame&) = delete;

    // False when the context or the picture could not be made; error() says why in one line.
    bool ok() const;
    const std::string& error() const;
    int width() const;
    int height() const;

    // Draws the engine's current frame into the picture.
    bool Draw(Engine& engine);
    FrameRenderer* renderer();

    // The colour of a pixel of the last frame, 0..255 per channel (alpha 255).
    struct Rgb {
        uint8_t r = 0, g = 0, b = 0;
        bool operator==(const Rgb&) const = default;
    };
    Rgb Pixel(int x, int y) const;
    // The picture as RGBA bytes, row by row, top first.
    const uint8_t* rgba() const;

    // Writes the last frame as a PNG; false with a one-line error when it cannot.
    bool SavePng(const std::string& path, std::string& error) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Writes RGBA rows (top first) as a PNG; false with a one-line error when it cannot.
bool WritePng(const std::string& path, const uint8_t* rgba, int width, int height, std::string& error);

// Draws the current frame off-screen at this size (1280 x 720 by default) and
// writes it to `pngPath`. False with a one-line `error` when it cannot.
bool SaveScreenshot(Engine& engine, const std::string& pngPath, int width, int height, std::string& error);
inline bool SaveScreenshot(Engine& engine, const std::string& pngPath, std::string& error) {
    return SaveScreenshot(engine, pngPath, 1280, 720, error);
}

}  // namespace engine::render
