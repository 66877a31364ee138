// WorldPainter: the world's MeshShapes as flat-shaded triangles. Each frame the
// renderer hands it the camera and the shapes to draw; it places them by their
// objects' world transforms, skips shapes wholly outside the view, culls faces
// turned away, shades faces by a fixed light, clips them against the near plane
// (and a band well outside the canvas), sorts all triangles far to near (the
// painter's order) and draws them in one batch.
#pragma once

#include <cstdint>
#include <vector>

#include <SDL.h>

#include "engine/render/camera_view.h"
#include "engine/render/viewport.h"

namespace engine {
class MeshShape;
}

namespace engine::render {

class PixelCanvas;

class WorldPainter {
public:
    WorldPainter();

    // Starts a frame seen through `view`.
    void Begin(const CameraView& view);
    // Where an object stands in the world (its transform composed with its parents').
    struct Placement {
        Vec3 position;
        Quat rotation;
        Vec3 scale{1, 1, 1};
        // The placement of a child with this local transform.
        Placement Child(const Vec3& localPosition, const Quat& localRotation, const Vec3& localScale) const {
            return {position + rotation.Rotate(engine::Scale(scale, localPosition)), rotation * localRotation,
                    engine::Scale(scale, localScale)};
        }
    };

    // Adds one shape of an object active in the hierarchy, placed as its transform says.
    void Add(const MeshShape& shape);
    // The same with the object's placement already known.
    void Add(const MeshShape& shape, const Placement& placement);
    // Draws what was added onto the canvas area of `viewport`: straight into
    // `pixels` when given, else through SDL_RenderGeometry.
    void Draw(SDL_Renderer* renderer, const Viewport& viewport, PixelCanvas* pixels);

    int triangles() const { return static_cast<int>(tris_.size()); }

    // A unit shape (extents 1 around the origin): corners and outward-wound triangles.
    struct Mesh {
        std::vector<Vec3> vertices;
        std::vector<uint16_t> indices;  // three per triangle
        bool twoSided = false;
    };

private:
    struct Tri {
        float depth;
        SDL_Color color;
        SDL_FPoint p[3];  // canvas units
    };

    void Emit(const Vec3* poly, int count, SDL_Color color, float depth);
    Quat toView_;

    CameraView view_;
    Vec3 lightInView_;
    float sideX_ = 1, sideY_ = 1;  // canvas units per view unit at depth 1 (or per unit, orthographic)
    Vec2 invSide_, invGuard_;
    Mesh box_, cylinder_, sphere_, quad_;
    std::vector<Vec3> placed_;          // the current shape's vertices in view space
    std::vector<SDL_FPoint> projected_;  // and on the canvas, when it needs no clipping
    std::vector<Tri> tris_;
    std::vector<uint64_t> order_;  // depth key and index
    std::vector<SDL_Vertex> vertices_;
};

}  // namespace engine::render
