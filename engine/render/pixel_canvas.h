// PixelCanvas: solid fills and flat triangles written straight into a 32-bit
// ARGB surface. When the renderer draws onto a surface it knows (the off-screen
// frame, or a window's software surface), the renderer uses this for what
// dominates a frame, large translucent panels and the world's triangles, which
// SDL's generic software paths fill several times slower. Coverage follows the
// pixel-centre rule, so rectangles and triangles meet without gaps or overlaps.
#pragma once

#include <cstdint>

#include <SDL.h>

namespace engine::render {

class PixelCanvas {
public:
    // False when the surface is not 32-bit ARGB (then nothing may be drawn with it).
    static bool Supports(const SDL_Surface* surface);

    explicit PixelCanvas(SDL_Surface* surface);

    void SetClip(const SDL_Rect& clip);
    const SDL_Rect& clip() const { return clip_; }
    // A rectangle in output pixels; translucent colours blend over what is there.
    void FillRect(const SDL_FRect& r, SDL_Color color);
    // A triangle in output pixels, in one colour.
    void FillTriangle(SDL_FPoint a, SDL_FPoint b, SDL_FPoint c, SDL_Color color);

private:
    uint8_t* pixels_;
    int pitch_, width_, height_;
    SDL_Rect clip_;
};

}  // namespace engine::render
