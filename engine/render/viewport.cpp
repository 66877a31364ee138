/*
 * Converts between output pixels and canvas units through one scale and offset, which Letterbox
 * picks and the other two functions apply in opposite directions.
 */
#include "engine/render/viewport.h"

#include <algorithm>
#include <cmath>

namespace engine::render {

Viewport Letterbox(int outputWidth, int outputHeight) {
    const int w = std::max(1, outputWidth), h = std::max(1, outputHeight);
    Viewport v;
    // The smaller ratio fits both sides: 1920 x 1200 gives min(1.5, 1.667) = 1.5, so the canvas
    // covers 1920 x 1080 with y = 60.
    v.scale = std::min(static_cast<float>(w) / kCanvasWidth, static_cast<float>(h) / kCanvasHeight);
    v.width = std::clamp(static_cast<int>(std::lround(kCanvasWidth * v.scale)), 1, w);
    v.height = std::clamp(static_cast<int>(std::lround(kCanvasHeight * v.scale)), 1, h);
    v.x = (w - v.width) / 2;
    v.y = (h - v.height) / 2;
    return v;
}

Vec2 CanvasFromOutput(const Viewport& v, int px, int py) {
    const float s = v.scale > 0 ? v.scale : 1.0f;
    return {(static_cast<float>(px - v.x) + 0.5f) / s, (static_cast<float>(py - v.y) + 0.5f) / s};
}

Vec2 OutputFromCanvas(const Viewport& v, Vec2 canvas) {
    return {static_cast<float>(v.x) + canvas.x * v.scale, static_cast<float>(v.y) + canvas.y * v.scale};
}

}  // namespace engine::render
