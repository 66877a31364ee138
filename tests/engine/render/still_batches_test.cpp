// Rigid models that hold still are drawn from baked batches (their see-through
// parts still blended one by one), and a batch never shows an object other than
// where it is now: one moved (by its own transform or its parent's) is drawn at
// its new place in the very next frame, and one deactivated, disabled or
// destroyed disappears in the next frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/anim/model_renderer.h"
#include "engine/render/camera_view.h"
#include "engine/render/frame_renderer.h"
#include "engine/render/still_batches.h"
#include "engine/ui/camera.h"
#include "tests/engine/anim/glb_builder.h"
#include "tests/engine/render/render_fixture.h"

namespace {

using render_test::Rgb;

bool Reddish(Rgb c) { return c.r > 40 && c.r > 2 * c.g + 10 && c.r > 2 * c.b + 10; }

// A red square one unit across in the XY plane, its front toward -Z (where the
// camera looks from), flat-shaded, no skin; with
// `glass`, a see-through blue square beside it (x from 0.5 to 1.5), part of the same mesh.
std::vector<uint8_t> RedTile(bool glass = false) {
    anim_test::GlbBuilder g;
    auto& d = g.doc;
    d["bufferViews"] = engine::json::array();
    d["accessors"] = engine::json::array();
    const auto square = [&](float x0) {
        const int pos = g.Floats({x0, -0.5f, 0, x0 + 1, -0.5f, 0, x0 + 1, 0.5f, 0, x0, 0.5f, 0}, "VEC3", 3);
        d["accessors"][pos]["min"] = {x0, -0.5f, 0};
        d["accessors"][pos]["max"] = {x0 + 1, 0.5f, 0};
        return pos;
    };
    const int red = square(-0.5f), blue = square(0.5f);
    const int ix = g.Add(std::vector<uint16_t>{0, 2, 1, 0, 3, 2}, "SCALAR", 5123, 6);
    d["nodes"] = engine::json::array({{{"name", "tile"}, {"mesh", 0}}});
    d["scenes"] = engine::json::array({{{"nodes", {0}}}});
    d["materials"] = engine::json::array({{{"pbrMetallicRoughness", {{"baseColorFactor", {0.9, 0.1, 0.1, 1}}}}},
                                          {{"pbrMetallicRoughness", {{"baseColorFactor", {0.1, 0.1, 0.9, 0.6}}}}}});
    engine::json primitives = engine::json::array({{{"attributes", {{"POSITION", red}}}, {"indices", ix}, {"material", 0}}});
    if (glass) primitives.push_back({{"attributes", {{"POSITION", blue}}}, {"indices", ix}, {"material", 1}});
    d["meshes"] = engine::json::array({{{"primitives", primitives}}});
    return g.Bytes();
}

bool Bluish(Rgb c) { return c.b > 40 && c.b > 2 * c.r + 10 && c.b > 2 * c.g + 10; }

std::string Tile(const std::string& name, const std::string& position, const std::string& children = "") {
    return R"({"name": ")" + name + R"(", "transform": {"position": )" + position +
           R"(}, "components": [{"type": "ModelRenderer", "model": "tile.glb"}])" +
           (children.empty() ? "" : R"(, "children": [)" + children + "]") + "}";
}

class StillBatchesTest : public render_test::RenderFixture {
protected:
    StillBatchesTest() {
        modelsDir = (assets.path() / "models").string();
        std::filesystem::create_directories(modelsDir);
        for (const bool glass : {false, true}) {
            const std::vector<uint8_t> bytes = RedTile(glass);
            std::ofstream(std::filesystem::path(modelsDir) / (glass ? "window.glb" : "tile.glb"), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        // Four tiles in a row in front of the camera, in one cell; "Hinge" carries
        // the fourth as a door carries its leaf.
        Enter(R"([{"name": "Camera", "tag": "MainCamera", "components": [{"type": "Camera", "backgroundColor": [0, 0, 0, 1]}]}, )" +
              Tile("A", "[1, 0, 8]") + ", " + Tile("B", "[2.5, 0, 8]") + ", " + Tile("C", "[4, 0, 8]") + ", " +
              R"({"name": "Hinge", "transform": {"position": [5.5, 0, 8]}, "children": [)" + Tile("Leaf", "[0, 0, 0]") +
              "]}]");
    }
    Rgb At(engine::Vec3 world) {
        const engine::render::CameraView view(*engine::Camera::main());
        const engine::Vec2 p = view.ToCanvas(view.ToView(world));
        return Pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    bool RedAt(engine::Vec3 world) { return Reddish(At(world)); }
    // Draws until the still tiles are baked; the frame's counts.
    engine::render::FrameRenderer::Stats DrawUntilBaked() {
        for (int i = 0; i <= engine::render::kStillFrames; ++i) Draw();
        return frame->renderer()->stats();
    }
};

TEST_F(StillBatchesTest, StillTilesAreBakedAndAMovedOneIsDrawnWhereItNowIsInTheNextFrame) {
    Draw();
    EXPECT_EQ(frame->renderer()->stats().stillShapes, 0);
    const auto baked = DrawUntilBaked();
    EXPECT_EQ(baked.stillShapes, 4);
    EXPECT_EQ(baked.shapes, 4);
    for (const char* tile : {"A", "B", "C", "Hinge/Leaf"}) EXPECT_TRUE(RedAt(Obj(tile).transform().position())) << tile;

    // Moved by its own transform.
    Obj("B").transform().localPosition = engine::Vec3{2.5f, 2, 8};
    Draw();
    EXPECT_TRUE(RedAt({2.5f, 2, 8})) << "at its new place";
    EXPECT_FALSE(RedAt({2.5f, 0, 8})) << "not at its old one";
    EXPECT_TRUE(RedAt({1, 0, 8}) && RedAt({4, 0, 8})) << "the rest of its cell still drawn";

    // Turned by its parent, as a door opens: laid flat at the camera's height, edge-on, it covers nothing.
    Obj("Hinge").transform().SetLocalEulerAngles({90, 0, 0});
    Draw();
    EXPECT_FALSE(RedAt({5.5f, 0.3f, 8}));

    // Still again at the new places: baked there, drawn there.
    const auto again = DrawUntilBaked();
    EXPECT_EQ(again.stillShapes, 4);
    EXPECT_TRUE(RedAt({2.5f, 2, 8}));
    EXPECT_FALSE(RedAt({2.5f, 0, 8}));
    EXPECT_FALSE(RedAt({5.5f, 0.3f, 8}));
}

TEST_F(StillBatchesTest, ASeeThroughPartOfABakedModelIsStillDrawnOverWhatLiesBehind) {
    // A window (red frame, blue glass) in front of tile A.
    Enter(R"([{"name": "Camera", "tag": "MainCamera", "components": [{"type": "Camera", "backgroundColor": [0, 0, 0, 1]}]},
              {"name": "Back", "transform": {"position": [1.5, 0, 9]}, "components": [{"type": "ModelRenderer", "model": "tile.glb"}]},
              {"name": "Window", "transform": {"position": [0.5, 0, 8]}, "components": [{"type": "ModelRenderer", "model": "window.glb"}]}])");
    const auto baked = DrawUntilBaked();
    EXPECT_EQ(baked.stillShapes, 2) << "both red squares baked";
    EXPECT_EQ(baked.shapes, 3) << "the glass drawn besides";
    EXPECT_TRUE(RedAt({0.5f, 0, 8})) << "the window's frame";
    const Rgb glass = At({1.5f, 0, 8});
    EXPECT_GT(glass.b, 60) << "the glass";
    EXPECT_GT(glass.r, 60) << "the red tile behind it seen through the glass";
    EXPECT_FALSE(Bluish(At({1.5f, 0.9f, 9}))) << "nothing blue beyond the glass";
}

TEST_F(StillBatchesTest, ABatchNeverShowsATileThatIsDeactivatedDisabledOrDestroyed) {
    ASSERT_EQ(DrawUntilBaked().stillShapes, 4);

    Obj("A").SetActive(false);
    Draw();
    EXPECT_FALSE(RedAt({1, 0, 8})) << "deactivated";
    EXPECT_TRUE(RedAt({2.5f, 0, 8}) && RedAt({4, 0, 8}) && RedAt({5.5f, 0, 8}));

    ASSERT_EQ(DrawUntilBaked().stillShapes, 3);
    Comp<engine::ModelRenderer>("B").SetEnabled(false);
    Draw();
    EXPECT_FALSE(RedAt({2.5f, 0, 8})) << "its renderer disabled";
    EXPECT_TRUE(RedAt({4, 0, 8}));

    ASSERT_EQ(DrawUntilBaked().stillShapes, 2);
    Obj("Hinge").SetActive(false);
    Draw();
    EXPECT_FALSE(RedAt({5.5f, 0, 8})) << "its parent deactivated";

    ASSERT_EQ(DrawUntilBaked().stillShapes, 1);
    engine::Destroy(&Obj("C"));
    eng->Frame(kFrame);
    Draw();
    EXPECT_FALSE(RedAt({4, 0, 8})) << "destroyed";
    EXPECT_EQ(frame->renderer()->stats().shapes, 0);

    // Shown again: drawn at once, alone until it is baked again.
    Obj("A").SetActive(true);
    Draw();
    EXPECT_TRUE(RedAt({1, 0, 8}));
    EXPECT_EQ(frame->renderer()->stats().stillShapes, 0);
}

}  // namespace
