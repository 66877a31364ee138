// Viewport: where the 1280 x 720 reference canvas lands in an output (a window or
// an off-screen picture) of any size: scaled uniformly to fit, centred, with bars
// on the two sides that are left over. Canvas coordinates have their origin at the
// top left, y down, 1280 x 720.
#pragma once

#include "engine/core/math.h"

namespace engine::render {

constexpr float kCanvasWidth = 1280.0f;
constexpr float kCanvasHeight = 720.0f;

struct Viewport {
    int x = 0, y = 0;                  // top-left output pixel of the canvas
    int width = 1280, height = 720;    // output pixels the canvas covers
    float scale = 1;                   // output pixels per canvas unit
};

// The canvas fitted into an output of this size (sizes below 1 count as 1).
Viewport Letterbox(int outputWidth, int outputHeight);

// An output pixel (its centre) in canvas coordinates; outside 0..1280 x 0..720 on the bars.
Vec2 CanvasFromOutput(const Viewport& viewport, int px, int py);

// A canvas point in output pixels (fractional).
Vec2 OutputFromCanvas(const Viewport& viewport, Vec2 canvas);

}  // namespace engine::render
