// The still casters' shadow kept from frame to frame: a caster that holds still
// (a shape, or a rigid model the still batches bake) shadows the ground in every
// frame, from the first to long after its shadow is kept; one that moves after
// holding still shadows only where it now is, in the very frame it moved and in
// those after; one hidden or removed leaves no shadow; and the camera moving or
// turning (which moves the sun's shadow box) never shows a shadow drawn for the
// box as it was, nor does a crowd of casters moving every frame leave one behind.
// Eight still spheres out of sight stand for the town.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>

#include "engine/anim/model_renderer.h"
#include "engine/render/camera_view.h"
#include "engine/render/frame_renderer.h"
#include "engine/render/still_batches.h"
#include "engine/ui/camera.h"
#include "engine/ui/environment.h"
#include "engine/ui/mesh_shape.h"
#include "tests/engine/anim/glb_builder.h"
#include "tests/engine/render/render_fixture.h"

namespace {

using render_test::Rgb;

int Brightness(Rgb c) { return c.r + c.g + c.b; }

// A flat square 1.2 units across in the XZ plane, facing up, no skin.
std::vector<uint8_t> FlatTile() {
    anim_test::GlbBuilder g;
    auto& d = g.doc;
    d["bufferViews"] = engine::json::array();
    d["accessors"] = engine::json::array();
    const float h = 0.6f;
    const int pos = g.Floats({-h, 0, -h, -h, 0, h, h, 0, h, h, 0, -h}, "VEC3", 3);
    d["accessors"][pos]["min"] = {-h, 0, -h};
    d["accessors"][pos]["max"] = {h, 0, h};
    const int ix = g.Add(std::vector<uint16_t>{0, 1, 2, 0, 2, 3}, "SCALAR", 5123, 6);
    d["nodes"] = engine::json::array({{{"name", "tile"}, {"mesh", 0}}});
    d["scenes"] = engine::json::array({{{"nodes", {0}}}});
    d["materials"] = engine::json::array({{{"pbrMetallicRoughness", {{"baseColorFactor", {0.9, 0.1, 0.1, 1}}}}}});
    d["meshes"] = engine::json::array(
        {{{"primitives", engine::json::array({{{"attributes", {{"POSITION", pos}}}, {"indices", ix}, {"material", 0}}})}}});
    return g.Bytes();
}

// What casts: its name and its components (JSON).
struct Caster {
    const char* name;
    const char* components;
};

void PrintTo(const Caster& c, std::ostream* out) { *out << c.name; }

const Caster kCasters[] = {
    {"Shape", R"([{"type": "MeshShape", "size": [1, 1, 1], "color": [0.9, 0.2, 0.2, 1]}])"},
    {"Model", R"([{"type": "ModelRenderer", "model": "tile.glb"}])"},
};

class KeptShadowTest : public render_test::RenderFixture, public ::testing::WithParamInterface<Caster> {
protected:
    const engine::Vec3 kCasterAt{0, 3, 8};

    KeptShadowTest() {
        modelsDir = (assets.path() / "models").string();
        std::filesystem::create_directories(modelsDir);
        const std::vector<uint8_t> bytes = FlatTile();
        std::ofstream(std::filesystem::path(modelsDir) / "tile.glb", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        Enter(Scene());
    }

    // Looking straight down on a wide ground with the caster 3 units above it,
    // the spheres behind the camera's view; `more` objects after them, the camera `height` up.
    static std::string Scene(const std::string& more = "", int height = 14) {
        std::string scenery;
        for (int i = 0; i < 8; ++i)
            scenery += R"({"name": "Sphere", "transform": {"position": [)" + std::to_string(3 * i - 12) +
                       R"(, 1, -4]}, "components": [{"type": "MeshShape", "shape": "Sphere", "color": [0.5, 0.5, 0.5, 1]}]}, )";
        return std::string(R"([{"name": "Camera", "tag": "MainCamera", "transform": {"position": [0, )") +
               std::to_string(height) + R"(, 8], "rotation": [90, 0, 0]},
                    "components": [{"type": "Camera", "backgroundColor": [0, 0, 0, 1]}]},
                  {"name": "Ground", "transform": {"position": [0, -0.1, 8]},
                    "components": [{"type": "MeshShape", "size": [200, 0.2, 200], "color": [0.8, 0.8, 0.8, 1]}]},
                  )" + scenery + R"({"name": "Caster", "transform": {"position": [0, 3, 8]}, "components": )" +
               GetParam().components + "}" + more + "]";
    }

    // Where the shadow of a caster standing at `caster` (3 units up) meets the ground.
    static engine::Vec3 ShadowOf(engine::Vec3 caster) {
        const engine::Vec3 toSun = engine::Environment{}.sunDirection;
        return caster - toSun * (caster.y / toSun.y);
    }
    Rgb At(engine::Vec3 world) {
        const engine::render::CameraView view(*engine::Camera::main());
        const engine::Vec2 p = view.ToCanvas(view.ToView(world));
        return Pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    // The ground far from any shadow, in the same frame.
    Rgb Lit() { return At({-5, 0, 7}); }
    bool ShadowedAt(engine::Vec3 ground) { return Brightness(At(ground)) * 4 < Brightness(Lit()) * 3; }
    bool LitAt(engine::Vec3 ground) { return At(ground) == Lit(); }

    void DrawFrames(int n) {
        for (int i = 0; i < n; ++i) Draw();
    }
    int StillShadowsDrawn() const { return frame->renderer()->stats().stillShadows; }
    // Enough frames for the caster to be judged still and its shadow kept.
    static constexpr int kSettled = 3 * engine::render::kStillFrames;
};

TEST_P(KeptShadowTest, AStillCastersShadowIsThereInEveryFrameAndIsKept) {
    const engine::Vec3 shadow = ShadowOf(kCasterAt);
    for (int frame = 1; frame <= kSettled; ++frame) {
        Draw();
        EXPECT_TRUE(ShadowedAt(shadow)) << "frame " << frame;
        EXPECT_TRUE(LitAt(ShadowOf(kCasterAt + engine::Vec3{4, 0, 0}))) << "frame " << frame;
    }
    EXPECT_EQ(StillShadowsDrawn(), 0) << "the still casters' shadow is kept, not drawn again";
}

TEST_P(KeptShadowTest, ACasterMovedAfterHoldingStillShadowsOnlyWhereItNowIs) {
    DrawFrames(kSettled);
    ASSERT_EQ(StillShadowsDrawn(), 0);
    const engine::Vec3 moved = kCasterAt + engine::Vec3{4, 0, 0};
    Obj("Caster").transform().localPosition = moved;
    // The frame it moves in, the next (a kept map drawn without it), and once it holds still there.
    for (const int frames : {1, 1, kSettled}) {
        DrawFrames(frames);
        EXPECT_TRUE(ShadowedAt(ShadowOf(moved))) << "after " << frames;
        EXPECT_TRUE(LitAt(ShadowOf(kCasterAt))) << "no shadow where it was, after " << frames;
    }
    EXPECT_EQ(StillShadowsDrawn(), 0);
    // Moving in every frame: its shadow follows it frame by frame.
    for (int step = 1; step <= 4; ++step) {
        const engine::Vec3 at = moved + engine::Vec3{0, 0, -2.0f * static_cast<float>(step)};
        Obj("Caster").transform().localPosition = at;
        Draw();
        EXPECT_TRUE(ShadowedAt(ShadowOf(at))) << "step " << step;
        EXPECT_TRUE(LitAt(ShadowOf(at + engine::Vec3{0, 0, 2}))) << "step " << step;
    }
}

TEST_P(KeptShadowTest, ManyCastersMovingEveryFrameLeaveNoShadowBehind) {
    // Six more casters than the one, all moving every frame over a kept map.
    std::string movers;
    for (int i = 0; i < 6; ++i)
        movers += R"(, {"name": "Mover)" + std::to_string(i) + R"(", "transform": {"position": [)" +
                  std::to_string(3 * i - 2) + R"(, 3, 4]}, "components": )" + GetParam().components + "}";
    // From high up, so that no mover hides from the camera the ground its shadow just left.
    Enter(Scene(movers, 40));
    Obj("Caster").transform().localPosition = engine::Vec3{-8, 3, 12};
    DrawFrames(kSettled);
    for (int step = 1; step <= 6; ++step) {
        for (int i = 0; i < 6; ++i) {
            engine::Transform& t = Obj("Mover" + std::to_string(i)).transform();
            t.localPosition = t.localPosition.value() + engine::Vec3{0, 0, 1.5f};
        }
        Draw();
        for (int i = 0; i < 6; ++i) {
            const engine::Vec3 at = Obj("Mover" + std::to_string(i)).transform().position();
            EXPECT_TRUE(ShadowedAt(ShadowOf(at))) << "mover " << i << ", step " << step;
            EXPECT_TRUE(LitAt(ShadowOf(at - engine::Vec3{0, 0, 1.5f}))) << "no shadow where mover " << i
                                                                         << " was, step " << step;
        }
        EXPECT_TRUE(ShadowedAt(ShadowOf({-8, 3, 12}))) << "the still caster, step " << step;
    }
}

TEST_P(KeptShadowTest, AHiddenOrRemovedCasterLeavesNoShadow) {
    const engine::Vec3 shadow = ShadowOf(kCasterAt);
    engine::GameObject& caster = Obj("Caster");
    struct Way {
        const char* what;
        std::function<void()> hide, show;  // no show: gone for good
    };
    const Way ways[] = {
        {"deactivated", [&] { caster.SetActive(false); }, [&] { caster.SetActive(true); }},
        {"its renderer disabled", [&] { caster.components().front()->SetEnabled(false); },
         [&] { caster.components().front()->SetEnabled(true); }},
        {"destroyed",
         [&] {
             engine::Destroy(&caster);
             eng->Frame(kFrame);
         },
         nullptr},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        DrawFrames(kSettled);
        ASSERT_TRUE(ShadowedAt(shadow));
        way.hide();
        for (const int frames : {1, 1, kSettled}) {
            DrawFrames(frames);
            EXPECT_TRUE(LitAt(shadow)) << "after " << frames;
        }
        if (!way.show) continue;
        way.show();
        Draw();
        EXPECT_TRUE(ShadowedAt(shadow)) << "shown again";
    }
}

TEST_P(KeptShadowTest, TheCameraMovingOrTurningRedrawsTheKeptShadow) {
    const engine::Vec3 shadow = ShadowOf(kCasterAt);
    const engine::Vec3 elsewhere = ShadowOf(kCasterAt + engine::Vec3{-3, 0, 0});
    DrawFrames(kSettled);
    ASSERT_EQ(StillShadowsDrawn(), 0);
    engine::Transform& camera = Obj("Camera").transform();
    const auto check = [&](const char* what, int frame) {
        EXPECT_TRUE(ShadowedAt(shadow)) << what << ", frame " << frame;
        EXPECT_TRUE(LitAt(elsewhere)) << what << ", frame " << frame;
    };
    // Turned to look ahead, then back: each moves the sun's box tens of units.
    for (const float pitch : {70.0f, 90.0f}) {
        camera.SetLocalEulerAngles({pitch, 0, 0});
        for (int frame = 1; frame <= kSettled; ++frame) {
            Draw();
            if (frame == 1) {
                EXPECT_EQ(StillShadowsDrawn(), 1) << "turned to " << pitch;
            }
            check("turned", frame);
        }
        EXPECT_EQ(StillShadowsDrawn(), 0);
    }
    // Walking sideways, a little each frame: the box moves in steps, each step
    // redrawn, the frames between served from the kept map.
    int drawn = 0;
    for (int frame = 1; frame <= 40; ++frame) {
        camera.localPosition = engine::Vec3{0.1f * static_cast<float>(frame), 14, 8};
        Draw();
        drawn += StillShadowsDrawn();
        check("walking", frame);
    }
    EXPECT_LT(drawn, 10);
}

INSTANTIATE_TEST_SUITE_P(Casters, KeptShadowTest, ::testing::ValuesIn(kCasters),
                         [](const ::testing::TestParamInfo<Caster>& info) { return std::string(info.param.name); });

}  // namespace
