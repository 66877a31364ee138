// A real engine with the game's own scenes from scenes/ installed: step frames of
// 1/60 s, tap buttons as a player would and read objects by path. The gameplay
// and minigame fixtures build on it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/data/scene_loader.h"
#include "tests/game/engine_test.h"

namespace game_test {

// Calls `check` with each named scene of the game, built from its file as is
// (not entered); a scene that does not build, or builds with faults, fails.
template <class F>
void ForEachGameScene(std::initializer_list<const char*> names, F&& check) {
    const engine::SceneLoader loader(std::string(CRADLE_SOURCE_DIR) + "/scenes");
    for (const char* name : names) {
        SCOPED_TRACE(name);
        std::vector<std::string> faults;
        auto scene = loader.Load(name, faults);
        ASSERT_NE(scene, nullptr) << ::testing::PrintToString(faults);
        EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
        check(*scene);
    }
}

class GameScenesTest : public EngineTest {
public:
    // A quiet run on a fixed clock, its random draws seeded with `seed`.
    static engine::EngineConfig Config(uint64_t seed) {
        engine::EngineConfig c;
        c.logToStderr = false;
        c.clock = "2026-03-02T10:00:00";
        c.seed = seed;
        return c;
    }

    explicit GameScenesTest(uint64_t seed) : EngineTest(Config(seed)) {
        std::vector<std::string> faults;
        const engine::SceneLoader loader(std::string(CRADLE_SOURCE_DIR) + "/scenes");
        loader.Install(eng, faults);
        EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
    }
};

}  // namespace game_test
