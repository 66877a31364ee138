// A real engine for game tests: step frames, reach objects and components by
// path, tap buttons as a player would, and enter a small scene written inline.
// The fixtures over the game's own scenes and over inline scenes build on it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/data/scene_loader.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace game_test {

constexpr double kDt = 1.0 / 60;

class EngineTest : public ::testing::Test {
public:
    explicit EngineTest(engine::EngineConfig config) : eng(std::move(config)) {}

    // Builds `doc` (a scene document) and enters it; runs no frame.
    void Load(const std::string& doc) {
        std::vector<std::string> faults;
        auto scene = engine::SceneLoader::Build(engine::json::parse(doc), "small.json", faults);
        ASSERT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
        ASSERT_NE(scene, nullptr);
        eng.EnterScene(std::move(scene));
    }

    void Frames(int n, double dt = kDt) {
        for (int i = 0; i < n; ++i) eng.Frame(dt);
    }
    // Whole frames of `s` seconds.
    void Seconds(double s) { Frames(static_cast<int>(std::lround(s / kDt))); }
    std::string SceneName() { return eng.activeScene() ? eng.activeScene()->name() : ""; }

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
    bool Shown(const std::string& path) { return Obj(path).activeInHierarchy(); }
    // A tap on a button, taken only when the button can take it.
    bool Tap(const std::string& path) {
        auto* b = Obj(path).GetComponent<engine::Button>();
        EXPECT_NE(b, nullptr) << path;
        return b && b->Press();
    }
    std::string TextOf(const std::string& path) {
        auto* t = Obj(path).GetComponent<engine::Text>();
        return t ? t->text : "<no text at " + path + ">";
    }

    engine::Engine eng;
};

}  // namespace game_test
