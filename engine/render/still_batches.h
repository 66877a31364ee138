// StillBatches: the rigid models that have held still, drawn a few calls at a time.
// Each frame the model drawer offers every rigid object it shows, as pieces (a
// primitive and its world matrix). An object whose pieces have not changed for
// kStillFrames frames joins the batch of its cell (a square of the ground, so
// culling still leaves out whole cells): the cell's pieces baked in world space,
// the material's base colour in each vertex, in one vertex and index buffer per
// base colour texture. See-through pieces are never baked (they blend, one by one).
//
// A batch draws only while every object in it is offered again unchanged: one
// that moves, changes what it shows, or is not offered (removed, deactivated,
// hidden) breaks its cell, whose objects are then drawn alone until the cell is
// baked again. Cells are baked after the frame's offers are settled, a bounded
// number of vertices a frame, so a frame in which nothing changes bakes nothing
// and, once warm, allocates nothing.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/anim/pose_math.h"
#include "engine/render/camera_view.h"
#include "engine/render/gpu/device.h"
#include "engine/render/mat4.h"
#include "engine/render/model_primitive.h"

namespace engine::render {

struct WorldLight;
struct ShadowBox;

// Frames an object's pieces stay the same before it is baked into its cell.
inline constexpr int kStillFrames = 8;

class StillBatches {
public:
    // One rigid primitive of an object, placed in the world.
    struct Piece {
        const UploadedPrimitive* primitive;
        anim::Mat4 world;
    };
    // An object's pieces this frame: `owner` names the object from frame to frame,
    // `shows` what it shows (changing it breaks the batch as a move does).
    struct Offer {
        const void* owner;
        uint64_t shows;
        uint32_t firstPiece, pieceCount;
        bool batched = false;  // set by Settle: its batch draws its opaque pieces
    };

    StillBatches(gpu::Device& device, std::string& error);
    ~StillBatches();
    StillBatches(const StillBatches&) = delete;
    StillBatches& operator=(const StillBatches&) = delete;

    // The frame's offers, each object at most once, into `pieces`: marks those the
    // batches draw and bakes what has newly held still.
    void Settle(std::span<Offer> offers, std::span<const Piece> pieces);
    // Into the shadow pass already begun: the batches inside the sun's box; the triangles drawn.
    int DrawShadows(const ShadowBox& box, const Mat4& shadowMatrix);
    // Into the main pass: the batches in view.
    void Draw(const CameraView& view, const WorldLight& light);

    // The main pass's last draw: pieces and triangles drawn from batches.
    int piecesDrawn() const { return piecesDrawn_; }
    int triangles() const { return triangles_; }
    // Changes whenever what the batches draw changes (a cell baked or broken).
    uint64_t generation() const { return generation_; }

private:
    struct Record {
        uint64_t shows = 0;
        std::vector<StillBatches::Piece> pieces;
        uint64_t seen = 0;  // the frame it was last offered in
        int still = 0;      // frames unchanged
        int cell = -1;      // the baked cell it is part of
        bool bakeable = false;  // once still: it has opaque pieces
        int64_t key = 0;        // once still: its cell's place
    };
    // One texture's part of a cell: at most 65,536 vertices (16-bit indices).
    struct Group {
        gpu::Buffer vertices;
        IndexList triangles;
        IndexList shadowTriangles;  // its coarse shadow triangles, or `triangles`
        // Coarser copies for far off (kFarDetail), or `triangles`: drawn where a
        // cell of the copy spans no more than kFarPixels on the canvas.
        std::array<IndexList, 2> far;
        gpu::Image texture;
        int pieces = 0;
        Vec3 centre;
        float radius = 0;
    };
    struct Cell {
        int64_t key = 0;
        bool baked = false;
        int members = 0, present = 0;
        std::vector<Group> groups;
    };

    int CellOf(int64_t key);
    void Dissolve(Cell& cell);
    // Bakes every still object of `key`'s cell; the vertices baked.
    int Bake(int64_t key);
    // The baked vertices so far as one more group of `cell`.
    void FlushGroup(Cell& cell, gpu::Image texture, int pieces);

    gpu::Device& device_;
    gpu::Shader litShader_, shadowShader_;
    gpu::Pipeline lit_, shadow_;
    std::unordered_map<const void*, Record> records_;
    std::vector<Cell> cells_;
    std::vector<Record*> offered_;  // this frame's, by offer
    uint64_t frame_ = 0;
    uint64_t generation_ = 0;

    // Baking scratch, kept between bakes.
    std::vector<const Piece*> baking_;
    std::vector<float> built_;
    std::vector<uint32_t> builtIndices_;
    struct BakedVertex {
        float position[3], normal[3];
        uint8_t colour[4];
        float uv[2];
    };
    std::vector<BakedVertex> bakedVertices_;
    std::vector<uint16_t> bakedIndices_;
    std::vector<uint32_t> bakedPieces_;  // the piece of each baked vertex, by its place in the group

    int piecesDrawn_ = 0, triangles_ = 0;
};

}  // namespace engine::render
