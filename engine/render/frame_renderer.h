// FrameRenderer: draws one frame of the running engine with OpenGL ES 3 (through
// the GPU layer) into a picture of its own: multisampled where the context offers
// it, then resolved. The world is drawn through the main camera with a depth
// buffer, lit by the scene's Environment and shadowed by the sun, over the
// camera's background colour; then every UI object in draw order: scene order,
// parents before children, the active scene before the persistent objects, only
// objects active in the hierarchy and enabled components. The canvas fills the
// whole picture (see viewport.h). Meshes, sprites, textures and glyphs are
// uploaded once and kept, so a still frame uploads only the frame's instance and
// UI vertices.
//
// The window shows the picture (CopyToScreen); off-screen frames read it back.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/viewport.h"

namespace engine {
class Engine;
}

namespace engine::render {

namespace gpu {
class Context;
}
class Pointer;

// The game's own assets folder (sprites/, fonts/ under it).
std::string GameAssetsDir();

// The picture's multisample count for a quality preset (QualitySettings' index):
// 4 from "High" (3) up, 2 at "Medium", none below, within what the context offers;
// always 1 on a rasteriser that runs on the CPU, which pays for every sample.
int MultisampleCount(int preset, bool software, int maxSamples);

class FrameRenderer {
public:
    // Draws with `context`, which it makes current before each use. `assetsDir`
    // holds sprites/NAME.png (with sprites/sprites.json) and an optional fonts/ override.
    FrameRenderer(std::shared_ptr<gpu::Context> context, std::string assetsDir);
    ~FrameRenderer();
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;

    // False when the renderer could not start (a shader or target failed); error() says why.
    bool ok() const;
    const std::string& error() const;
    // The GL renderer and version the context reports.
    std::string description() const;

    // The pointers whose hover and press tint the buttons (the mouse, fingers).
    void SetPointers(std::vector<const Pointer*> pointers);

    // Draws the current frame into the picture, of this size.
    void Draw(Engine& engine, int outputWidth, int outputHeight);
    // Copies the last picture onto the context's own framebuffer (a window's), at this size.
    void CopyToScreen(int width, int height);
    // The last picture as RGBA bytes, rows top first (alpha 255).
    void ReadRgba(std::vector<uint8_t>& out);

    // Where the canvas lay in the last Draw.
    const Viewport& viewport() const;

    // What the last Draw did, for the benchmark and tests.
    struct Stats {
        int uiObjects = 0;       // UI objects drawn
        int shapes = 0;          // world shapes drawn (after culling)
        int stillShapes = 0;     // of which drawn from the still models' batches
        int stillShadows = 0;    // 1: the still casters' shadows were drawn; 0: kept from an earlier frame
        int triangles = 0;       // world triangles drawn
        int textRenders = 0;     // glyphs rasterised anew (not from the atlas)
        int textureUploads = 0;  // sprites and textures uploaded anew
        int drawCalls = 0;
        int stateChanges = 0;    // pipelines and bindings applied
        int samples = 1;         // multisampling of the picture
    };
    const Stats& stats() const;

    // Drops every cached texture and glyph.
    void ClearCaches();

    // For the benchmark: waits until the GPU has drawn the last frame; the last
    // frame's world triangles placed in the world (see WorldRenderer::PlacedTriangles),
    // with its camera's view-projection matrix.
    void Finish();
    void PlacedTriangles(std::vector<float>& out, std::array<float, 16>& viewProjection) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::render
