// The real level drawn off-screen: once the instructions are dismissed with the
// pointer, the world fills the view under the HUD and the HUD's buttons are
// where their rects say; the level-complete panel darkens the world and shows
// its Next button in its rect.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/model_renderer.h"
#include "engine/core/engine.h"
#include "engine/data/scene_loader.h"
#include "engine/render/camera_view.h"
#include "engine/render/pointer.h"
#include "engine/render/screenshot.h"
#include "engine/render/ui_layout.h"
#include "engine/ui/camera.h"

namespace {

using Rgb = engine::render::OffscreenFrame::Rgb;

// Boots an engine with a fixed seed and clock, loads the GamePlay scene, and compares what the
// engine says about its objects with the pixels of an off-screen picture. Each test first brings
// the scene to a state, by pointer or by switching objects on and off, then steps the engine,
// draws, and samples the picture. Stepping and drawing are separate calls, so pixels are read only
// after a Draw that follows the change. Rects and projected points are in canvas units and serve
// directly as pixel coordinates, which holds because the picture is 1280 x 720, the reference
// canvas.
class LevelScreenshotTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60;

    void SetUp() override {
        engine::EngineConfig cfg;
        cfg.logToStderr = false;
        cfg.seed = 1;
        cfg.clock = "2026-12-22T10:00:00";
        eng = std::make_unique<engine::Engine>(cfg);
        const engine::SceneLoader loader(std::string(CRADLE_SOURCE_DIR) + "/scenes");
        std::vector<std::string> faults;
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // missing scene or frame.
        ASSERT_TRUE(loader.Install(*eng, faults)) << ::testing::PrintToString(faults);
        ASSERT_TRUE(eng->LoadSceneNow("GamePlay"));
        Frames(30);
        frame = std::make_unique<engine::render::OffscreenFrame>(1280, 720);
        ASSERT_TRUE(frame->ok()) << frame->error();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) eng->Frame(kFrame);
    }
    engine::GameObject& Obj(const std::string& path) {
        engine::GameObject* go = eng->FindObject(path);
        if (!go) ADD_FAILURE() << "no object at " << path;
        static engine::GameObject missing("missing");
        return go ? *go : missing;
    }
    // An object without a rect fails the test and yields a default rect, so the checks that follow
    // still run.
    engine::render::CanvasRect RectOf(const std::string& path) {
        const auto r = engine::render::CanvasRectOf(Obj(path));
        EXPECT_TRUE(r) << path;
        return r.value_or(engine::render::CanvasRect{});
    }
    // Distinct colours among a grid of samples of a region.
    size_t Colours(int x0, int y0, int x1, int y1) {
        // Each channel gets its own eight bits, so two samples count as one colour only when all
        // three channels match. With a step of 6, the region 400..880 by 200..520 gives 80 x 54 =
        // 4320 samples; the right and lower bounds are left out.
        std::set<uint32_t> seen;
        for (int y = y0; y < y1; y += 6)
            for (int x = x0; x < x1; x += 6) {
                const Rgb c = frame->Pixel(x, y);
                seen.insert((c.r << 16) | (c.g << 8) | c.b);
            }
        return seen.size();
    }
    static int Brightness(Rgb c) { return c.r + c.g + c.b; }

    std::unique_ptr<engine::Engine> eng;
    std::unique_ptr<engine::render::OffscreenFrame> frame;
};

// The buttons of the level are solid #2E86DE.
bool IsButtonBlue(Rgb c) { return std::abs(c.r - 0x2E) < 6 && std::abs(c.g - 0x86) < 6 && std::abs(c.b - 0xDE) < 6; }

TEST_F(LevelScreenshotTest, TheWorldFillsTheViewUnderTheHud) {
    ASSERT_TRUE(Obj("Canvas/InstructionsPanel").activeInHierarchy());
    const auto ok = RectOf("Canvas/InstructionsPanel/OkButton");
    engine::render::Pointer pointer;
    // Press and release fall on the same point, the button's centre, to make one click; the frames
    // after it give the panel time to close before it is checked.
    pointer.Down(*eng, {ok.x + ok.width / 2, ok.y + ok.height / 2});
    pointer.Up(*eng, {ok.x + ok.width / 2, ok.y + ok.height / 2});
    Frames(10);
    ASSERT_FALSE(Obj("Canvas/InstructionsPanel").activeInHierarchy());

    frame->Draw(*eng);
    // The middle of the view shows the world: many shaded colours, not one background.
    EXPECT_GT(Colours(400, 200, 880, 520), 8u);
    // The Pause button: its colour inside near the corners, something else just outside.
    const auto pause = RectOf("Canvas/HUD/PauseButton");
    const int x0 = static_cast<int>(pause.x), y0 = static_cast<int>(pause.y);
    const int x1 = static_cast<int>(pause.x + pause.width), y1 = static_cast<int>(pause.y + pause.height);
    // The far edges are exclusive: the last pixel inside is x1 - 1, so x1 - 5 lies as far in from
    // the right as x0 + 4 does from the left.
    for (auto [x, y] : {std::pair{x0 + 4, y0 + 4}, {x1 - 5, y0 + 4}, {x0 + 4, y1 - 5}, {x1 - 5, y1 - 5}})
        EXPECT_TRUE(IsButtonBlue(frame->Pixel(x, y))) << x << "," << y;
    EXPECT_FALSE(IsButtonBlue(frame->Pixel(x1 + 4, (y0 + y1) / 2)));
    EXPECT_FALSE(IsButtonBlue(frame->Pixel((x0 + x1) / 2, y1 + 4)));
}

TEST_F(LevelScreenshotTest, TheCompletePanelDarkensTheWorldAndShowsItsButtons) {
    Obj("Canvas/InstructionsPanel").SetActive(false);
    Frames(2);
    frame->Draw(*eng);
    // Taken with both panels out of the way, as the reference for the same pixel below. It has to
    // be lit: against a black pixel the halving check could not pass.
    const Rgb before = frame->Pixel(200, 400);

    Obj("Canvas/LevelCompleted").SetActive(true);
    Frames(2);
    frame->Draw(*eng);
    const Rgb after = frame->Pixel(200, 400);
    // Less than half as bright: from a sum of 300, the shaded pixel may reach 149 at most.
    EXPECT_LT(Brightness(after) * 2, Brightness(before)) << "the panel's shade lies over the world";
    const auto next = RectOf("Canvas/LevelCompleted/NextButton");
    EXPECT_TRUE(IsButtonBlue(frame->Pixel(static_cast<int>(next.x) + 4, static_cast<int>(next.y) + 4)));
    EXPECT_FALSE(IsButtonBlue(frame->Pixel(static_cast<int>(next.x) - 4, static_cast<int>(next.y) + 4)));
}

// Where a joint of an object's model stands in the world this frame.
engine::Vec3 JointAt(engine::GameObject& go, const char* joint) {
    auto* r = go.GetComponent<engine::ModelRenderer>();
    EXPECT_NE(r, nullptr) << go.Path();
    if (!r || !r->GetModel()) return {};
    const int j = r->GetModel()->skeleton.Find(joint);
    EXPECT_GE(j, 0) << joint;
    // The joint's matrix places it in the model's own space; the object's transform then carries
    // that point into the world.
    return go.transform().TransformPoint(r->ModelMatrices()[static_cast<size_t>(j)].Translation());
}

TEST_F(LevelScreenshotTest, TheOpeningViewShowsTheMothersHeadAboveHerBodyAndTheBabyInHerArms) {
    ASSERT_TRUE(Obj("Canvas/InstructionsPanel").activeInHierarchy());
    engine::GameObject& mother = Obj("Player");
    engine::GameObject& baby = Obj("Player/Baby/Model");
    const engine::Vec3 head = JointAt(mother, "head"), hips = JointAt(mother, "hips");
    const engine::Vec3 babyMiddle = JointAt(baby, "spine");
    // In her arms: both hands hold the baby.
    for (const char* hand : {"hand.L", "hand.R"}) {
        // Measured from each hand joint to the baby's spine joint, in world units, so it does not
        // depend on the camera.
        const float reach = engine::Length(JointAt(mother, hand) - babyMiddle);
        EXPECT_LT(reach, 0.3f) << hand << " is " << reach << " m from the baby";
    }
    const engine::render::CameraView view(*engine::Camera::main());
    const auto pixelOf = [&](engine::Vec3 p) {
        // World to camera space, then to the canvas, where y grows downwards: higher on screen
        // means a smaller y.
        const engine::Vec2 c = view.ToCanvas(view.ToView(p));
        return std::pair{static_cast<int>(c.x), static_cast<int>(c.y)};
    };
    const auto [headX, headY] = pixelOf(head);
    const auto [hipsX, hipsY] = pixelOf(hips);
    const auto [babyX, babyY] = pixelOf(babyMiddle);
    EXPECT_LT(headY + 10, hipsY) << "her head is drawn above her body";
    EXPECT_NEAR(headX, hipsX, 10) << "she stands upright";
    // Both sides count upwards from the hips. With the head at y 300, the baby at 340 and the hips
    // at 400, 60 < 100 holds, and 400 > 340 puts her above the hips.
    EXPECT_LT(hipsY - babyY, hipsY - headY) << "the baby is held below her head";
    EXPECT_GT(hipsY, babyY) << "and above her hips";

    frame->Draw(*eng);
    // These colours must be copied before the second Draw, which replaces the picture.
    const Rgb withHead = frame->Pixel(headX, headY), withHips = frame->Pixel(hipsX, hipsY),
              withBaby = frame->Pixel(babyX, babyY);
    // The same view without the two models: what was drawn at those points was theirs.
    mother.GetComponent<engine::ModelRenderer>()->SetEnabled(false);
    // No engine frame runs between the two draws, so the poses and the camera stay put and only
    // the missing models can change the pixels. A point hidden behind something opaque would keep
    // its colour and fail.
    baby.GetComponent<engine::ModelRenderer>()->SetEnabled(false);
    frame->Draw(*eng);
    EXPECT_NE(frame->Pixel(headX, headY), withHead);
    EXPECT_NE(frame->Pixel(hipsX, hipsY), withHips);
    EXPECT_NE(frame->Pixel(babyX, babyY), withBaby);
}

}  // namespace
