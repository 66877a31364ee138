// A real engine running one small scene written inline in a test: load it, step
// frames of a chosen length and reach its objects by path. Also builds scenes
// that are expected to fail their data rules, returning the faults.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/data/scene_loader.h"

namespace game_test {

class SmallSceneTest : public ::testing::Test {
public:
    // Builds `doc` and enters it; runs no frame.
    void Load(const std::string& doc) {
        std::vector<std::string> faults;
        auto scene = engine::SceneLoader::Build(engine::json::parse(doc), "small.json", faults);
        ASSERT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
        ASSERT_NE(scene, nullptr);
        eng.EnterScene(std::move(scene));
    }
    void Frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i) eng.Frame(dt);
    }
    engine::GameObject& Obj(const std::string& path) {
        engine::GameObject* go = eng.FindObject(path);
        EXPECT_NE(go, nullptr) << path;
        return *go;
    }
    template <class T>
    T& Get(const std::string& path) {
        T* c = Obj(path).GetComponent<T>();
        EXPECT_NE(c, nullptr) << path;
        return *c;
    }

    engine::Engine eng{[] {
        engine::EngineConfig c;
        c.logToStderr = false;
        return c;
    }()};
};

// The faults of a scene that should not build.
inline std::vector<std::string> FaultsOf(const std::string& doc) {
    std::vector<std::string> faults;
    auto scene = engine::SceneLoader::Build(engine::json::parse(doc), "small.json", faults);
    EXPECT_EQ(scene, nullptr);
    return faults;
}

}  // namespace game_test
