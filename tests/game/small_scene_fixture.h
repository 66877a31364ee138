// A real engine running one small scene written inline in a test: load it, step
// frames of a chosen length and reach its objects by path. Also builds scenes
// that are expected to fail their data rules, returning the faults.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/scene_loader.h"
#include "tests/game/engine_test.h"

namespace game_test {

class SmallSceneTest : public EngineTest {
public:
    SmallSceneTest() : EngineTest(Quiet()) {}

private:
    static engine::EngineConfig Quiet() {
        engine::EngineConfig c;
        c.logToStderr = false;
        return c;
    }
};

// The faults of a scene that should not build.
inline std::vector<std::string> FaultsOf(const std::string& doc) {
    std::vector<std::string> faults;
    auto scene = engine::SceneLoader::Build(engine::json::parse(doc), "small.json", faults);
    EXPECT_EQ(scene, nullptr);
    return faults;
}

}  // namespace game_test
