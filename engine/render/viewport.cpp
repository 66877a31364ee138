/*
 * Fits the canvas to an output and converts points between the two, both ways through the one
 * scale.
 */
#include "engine/render/viewport.h"

#include <algorithm>

namespace engine::render {

Viewport FitCanvas(int outputWidth, int outputHeight) {
    Viewport v;
    v.width = std::max(1, outputWidth);
    v.height = std::max(1, outputHeight);
    // The smaller ratio wins: 2400 x 1080 gives min(1.875, 1.5) = 1.5, hence a 1600 x 720 canvas.
    v.scale = std::min(static_cast<float>(v.width) / kCanvasWidth, static_cast<float>(v.height) / kCanvasHeight);
    v.canvas = {static_cast<float>(v.width) / v.scale, static_cast<float>(v.height) / v.scale};
    return v;
}

Vec2 CanvasFromOutput(const Viewport& v, int px, int py) {
    const float s = v.scale > 0 ? v.scale : 1.0f;
    return {(static_cast<float>(px) + 0.5f) / s, (static_cast<float>(py) + 0.5f) / s};
}

Vec2 OutputFromCanvas(const Viewport& v, Vec2 canvas) { return {canvas.x * v.scale, canvas.y * v.scale}; }

}  // namespace engine::render
