// A warm drawn frame of models allocates nothing: still furniture drawn from its
// baked batch, a prop moved every frame drawn alone, walking characters skinned
// from the joint image.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/data/scene_loader.h"
#include "engine/render/frame_renderer.h"
#include "engine/render/screenshot.h"
#include "engine/render/still_batches.h"
#include "tests/quiet_frame/counting_allocator.h"

namespace {

using quiet_frame_test::AllocationCounter;

// Builds the scene in memory in the loader's JSON form: a camera, a ground slab whose top lies at
// y = 0 (centre -0.05, height 0.1), and the three kinds of model whose drawing is measured.
engine::json Room() {
    engine::json objects = engine::json::array();
    objects.push_back({{"name", "Camera"}, {"tag", "MainCamera"},
                       {"transform", {{"position", {0, 2.5, -6}}, {"rotation", {15, 0, 0}}}},
                       {"components", engine::json::array({{{"type", "Camera"}}})}});
    objects.push_back({{"name", "Ground"},
                       {"components", engine::json::array({{{"type", "MeshShape"}, {"size", {20, 0.1, 20}},
                                                            {"center", {0, -0.05, 0}}, {"color", {0.5, 0.7, 0.4, 1}}}})}});
    const char* still[] = {"sofa.glb", "cot.glb", "toy_box.glb", "dining_table.glb"};
    // Four pieces in a row centred on x = 0, at -2.7, -0.9, 0.9 and 2.7; nothing in the test moves
    // them, so they can be baked.
    for (int i = 0; i < 4; ++i)
        objects.push_back({{"name", std::string("Still") + std::to_string(i)},
                           {"transform", {{"position", {i * 1.8 - 2.7, 0, 3}}}},
                           {"components", engine::json::array({{{"type", "ModelRenderer"}, {"model", still[i]}}})}});
    // The test finds this object by its name and moves it before each frame.
    objects.push_back({{"name", "Ball"}, {"transform", {{"position", {0, 0.3, 1}}}},
                       {"components", engine::json::array({{{"type", "ModelRenderer"}, {"model", "toy_ball.glb"}}})}});
    for (int i = 0; i < 3; ++i) {
        const engine::json animator = {{"type", "Animator"},
                                       {"states", engine::json::array({{{"name", "Walk"}, {"clip", "walk"}}})}};
        objects.push_back({{"name", "Walker" + std::to_string(i)},
                           {"transform", {{"position", {i * 1.5 - 1.5, 0, 0}}, {"rotation", {0, 180, 0}}}},
                           {"components", engine::json::array({{{"type", "ModelRenderer"}, {"model", "mother.glb"}}, animator})}});
    }
    return {{"name", "Room"}, {"objects", objects}};
}

// Warms the renderer up, checks that the still and the separately drawn models are really on
// screen, then counts the allocations of each of 60 further draws.
TEST(QuietDrawnFrame, AWarmFrameOfStillMovingAndSkinnedModelsAllocatesNothing) {
    engine::EngineConfig config;
    config.logToStderr = false;
    engine::Engine eng(config);
    std::vector<std::string> faults;
    auto scene = engine::SceneLoader::Build(Room(), "room.json", faults);
    ASSERT_TRUE(scene && faults.empty()) << ::testing::PrintToString(faults);
    eng.EnterScene(std::move(scene));
    engine::render::OffscreenFrame frame(640, 360);
    ASSERT_TRUE(frame.ok()) << frame.error();
    engine::Transform& ball = eng.FindObject("Ball")->transform();
    // Moves the ball and advances the game by one frame. Its x runs from 0 to 0.98 in steps of
    // 0.02 and then jumps back to 0 (i = 49 to 50), so it differs from one call to the next and
    // the ball never rests long enough to count as still.
    const auto step = [&](int i) {
        ball.localPosition = engine::Vec3{0.02f * static_cast<float>(i % 50), 0.3f, 1};
        eng.Frame(1.0 / 60);
    };
    // Uncounted frames, in which the still models get baked and first-time allocations are done
    // with; their number follows kStillFrames, so it grows along with that constant.
    for (int i = 0; i < 4 * engine::render::kStillFrames; ++i) {
        step(i);
        frame.Draw(eng);
    }
    const auto& stats = frame.renderer()->stats();
    // Without these two checks a frame that drew little or nothing would also pass with zero
    // allocations.
    ASSERT_GT(stats.stillShapes, 0) << "the furniture is baked";
    // The ball and three walkers make at least four shapes outside the batch, hence more than 3
    // above the still ones.
    ASSERT_GT(stats.shapes, stats.stillShapes + 3) << "the ball and the walkers drawn besides";
    for (int i = 0; i < 60; ++i) {
        step(i);
        size_t allocations = 0;
        {
            // Only the draw is counted: the step runs before the counter exists, and the inner
            // block ends it before EXPECT_EQ, whose own work could allocate. The count is copied
            // out because it has to outlive the counter.
            AllocationCounter counter;
            frame.Draw(eng);
            allocations = counter.count();
        }
        EXPECT_EQ(allocations, 0u) << "frame " << i;
    }
}

}  // namespace
