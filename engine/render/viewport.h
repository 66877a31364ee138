// Viewport: how the canvas fills an output (a window or an off-screen picture) of
// any size. The canvas scales from the 1280 x 720 reference by matching the
// output's height, so a 19.5:9 or 20:9 phone gets a wider canvas (720 high, 1600
// wide at 2400 x 1080); on an output narrower than 16:9 (a 4:3 tablet) it matches
// the width instead, so the reference always fits inside it (1280 x 960 there).
// The canvas covers the whole output: nothing is left over for bars. Canvas
// coordinates have their origin at the top left, y down.
#pragma once

#include "engine/core/math.h"

namespace engine::render {

constexpr float kCanvasWidth = 1280.0f;   // the reference canvas
constexpr float kCanvasHeight = 720.0f;

// The canvas's size in canvas units.
struct CanvasSize {
    float width = kCanvasWidth, height = kCanvasHeight;
};

struct Viewport {
    int width = 1280, height = 720;  // output pixels (the canvas covers them all)
    float scale = 1;                 // output pixels per canvas unit
    CanvasSize canvas;
};

// The canvas over an output of this size (sizes below 1 count as 1).
Viewport FitCanvas(int outputWidth, int outputHeight);

// An output pixel (its centre) in canvas coordinates.
Vec2 CanvasFromOutput(const Viewport& viewport, int px, int py);

// A canvas point in output pixels (fractional).
Vec2 OutputFromCanvas(const Viewport& viewport, Vec2 canvas);

}  // namespace engine::render
