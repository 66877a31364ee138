// A real engine with the game's own scenes from scenes/ installed: step frames of
// 1/60 s, tap buttons as a player would and read objects by path. The gameplay
// and minigame fixtures build on it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/data/scene_loader.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace game_test {

constexpr double kDt = 1.0 / 60;

class GameScenesTest : public ::testing::Test {
public:
    // A quiet run on a fixed clock, its random draws seeded with `seed`.
    static engine::EngineConfig Config(uint64_t seed) {
        engine::EngineConfig c;
        c.logToStderr = false;
        c.clock = "2026-03-02T10:00:00";
        c.seed = seed;
        return c;
    }

    explicit GameScenesTest(uint64_t seed) : eng(Config(seed)) {
        std::vector<std::string> faults;
        const engine::SceneLoader loader(std::string(CRADLE_SOURCE_DIR) + "/scenes");
        loader.Install(eng, faults);
        EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) eng.Frame(kDt);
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
