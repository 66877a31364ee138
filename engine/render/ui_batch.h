// UiBatch: the UI's triangles for one frame, in draw order, each with a texture
// (a sprite, a raw texture, the glyph page, or a white texel for plain fills)
// and a colour by which the texture's pixels are multiplied. Positions are output
// pixels from the top left. Runs of one texture go out as one draw; the whole
// frame's vertices are uploaded once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/gpu/device.h"

namespace engine::render {

class UiBatch {
public:
    UiBatch(gpu::Device& device, std::string& error);
    ~UiBatch();
    UiBatch(const UiBatch&) = delete;
    UiBatch& operator=(const UiBatch&) = delete;

    struct Vertex {
        float x, y, u, v;
        uint8_t rgba[4];
    };

    void Begin() { vertices_.clear(); runs_.clear(); }
    // A triangle; `texture` none draws plain colour.
    void Triangle(gpu::Image texture, const Vertex& a, const Vertex& b, const Vertex& c);
    // An axis-aligned rectangle of output pixels with texture part u0..u1, v0..v1.
    void Rect(gpu::Image texture, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
              Color colour);
    // A quadrilateral from four corners (clockwise from the top left) with their texture coordinates.
    void Quad(gpu::Image texture, const Vec2 (&corners)[4], const Vec2 (&uv)[4], Color colour);
    // Draws the frame's triangles into the current pass of `width` x `height` pixels.
    void Draw(int width, int height);

    int triangles() const { return static_cast<int>(vertices_.size() / 3); }
    static void Pack(Color c, uint8_t (&out)[4]);

private:
    struct Run {
        gpu::Image texture;
        int first, count;
    };

    gpu::Device& device_;
    gpu::Shader shader_, plainShader_;
    gpu::Pipeline pipeline_, plain_;  // plain_: runs on the white texture, drawn without it
    gpu::Buffer buffer_;
    gpu::Image white_;
    std::vector<Vertex> vertices_;
    std::vector<Run> runs_;
};

}  // namespace engine::render
