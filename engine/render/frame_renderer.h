// FrameRenderer: draws one frame of the running engine onto an SDL renderer (a
// window's or an off-screen surface's). The 1280 x 720 canvas is letterboxed into
// the output; the world is drawn through the main camera (its background colour
// fills the canvas), then every UI object in draw order: scene order, parents
// before children, the active scene before the persistent objects, only objects
// active in the hierarchy and enabled components. Sprites, textures and rendered
// text are cached between frames, so a still frame uploads nothing again.
#pragma once

#include <memory>
#include <string>

#include "engine/render/viewport.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace engine {
class Engine;
}

namespace engine::render {

class Pointer;

// The game's own assets folder (sprites/, fonts/ under it).
std::string GameAssetsDir();

class FrameRenderer {
public:
    // `renderer` stays owned by the caller and must outlive this object.
    // `assetsDir` holds sprites/NAME.png and an optional fonts/ override.
    FrameRenderer(SDL_Renderer* renderer, std::string assetsDir);

    // The 32-bit ARGB surface a software renderer draws onto (the off-screen
    // frame's, or a window's surface), or null. With it, solid fills and the world
    // are written into its pixels directly, several times faster than SDL's
    // generic software paths; the picture is the same.
    void SetTargetSurface(SDL_Surface* surface);
    ~FrameRenderer();
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;

    // The pointer whose hover and press tint the buttons; null for none.
    void SetPointer(const Pointer* pointer);

    // Draws the current frame into an output of this size (does not present it).
    void Draw(Engine& engine, int outputWidth, int outputHeight);

    // Where the canvas landed in the last Draw.
    const Viewport& viewport() const;

    // What the last Draw did, for the benchmark and tests.
    struct Stats {
        int uiObjects = 0;       // UI objects drawn
        int triangles = 0;       // world triangles drawn
        int textRenders = 0;     // texts rendered anew (not from the cache)
        int textureUploads = 0;  // sprites and textures uploaded anew
    };
    const Stats& stats() const;

    // Drops every cached texture (sprites, RawImage textures, text).
    void ClearCaches();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::render
