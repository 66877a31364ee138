// A frame of level play in which nothing happens allocates nothing: the level runs
// its countdown, the player stands, the ad stand-ins tick, physics steps, and no
// frame reaches the heap except one whose countdown label changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/scene_loader.h"
#include "engine/platform/platform.h"
#include "game/game_manager.h"
#include "tests/game/game_scenes_fixture.h"
#include "tests/quiet_frame/counting_allocator.h"

namespace {

using quiet_frame_test::AllocationCounter;

// The game's scenes on a fixed clock, every ad filling, so that once loaded the
// stand-ins have nothing left to do.
class QuietFrameTest : public game_test::EngineTest {
public:
    static engine::EngineConfig Config() {
        engine::EngineConfig c = game_test::GameScenesTest::Config(1);
        engine::json fills = engine::json::object();
        for (const char* format : {"interstitial", "rewarded", "rewardedinterstitial", "appopen", "banner", "mrec"})
            fills[format] = "fill";
        c.raw["ads"] = {{"mediation", fills}, {"direct", fills}};
        return c;
    }

    QuietFrameTest() : EngineTest(Config()) {
        std::vector<std::string> faults;
        const engine::SceneLoader loader(std::string(CRADLE_SOURCE_DIR) + "/scenes");
        loader.Install(eng, faults);
        EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
    }

    game::GameManager& Play(int level) {
        engine::prefs().SetInt("Level", level);
        EXPECT_TRUE(eng.LoadSceneNow("GamePlay"));
        eng.Frame(game_test::kDt);
        return *game::GameManager::instance.Live();
    }
};

TEST_F(QuietFrameTest, AQuietGamePlayFrameAllocatesNothing) {
    game::GameManager& gm = Play(0);
    ASSERT_TRUE(Tap("Canvas/InstructionsPanel/OkButton"));
    Seconds(5);  // the task panel, the first ad loads and the banners settle
    ASSERT_TRUE(gm.timerIsRunning);
    ASSERT_TRUE(gm.timeText);
    int quiet = 0;
    for (int frame = 0; frame < 120; ++frame) {
        const std::string label = gm.timeText->text;
        size_t allocations = 0;
        {
            AllocationCounter counter;
            eng.Frame(game_test::kDt);
            allocations = counter.count();
        }
        if (gm.timeText->text != label) continue;  // the countdown's second turned
        ++quiet;
        EXPECT_EQ(allocations, 0u) << "frame " << frame;
    }
    EXPECT_GE(quiet, 110);
}

}  // namespace
