// The game's own scenes for the two small scenes reached from the menu: enter
// one and play it as a player would (see the shared fixture for the rest).
#pragma once

#include <string>

#include "tests/game/game_scenes_fixture.h"

namespace minigames_test {

using game_test::kDt;

class MinigameTest : public game_test::GameScenesTest {
public:
    MinigameTest() : GameScenesTest(3) {}

    // Loads a scene of the game and runs its first frame.
    void Enter(const std::string& scene) {
        ASSERT_TRUE(eng.LoadSceneNow(scene)) << scene;
        eng.Frame(kDt);
    }
};

}  // namespace minigames_test
