// A real engine on the game's own scene files, booted into the main menu with a
// chosen device memory, local time and stored state. Scene loads go through the
// game's loader, except "GamePlay", which is an empty stand-in here so that the
// menu's hand-over can be seen without depending on the gameplay scene.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/data/scene_loader.h"
#include "engine/platform/platform.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/button.h"
#include "frontend/main_menu.h"
#include "frontend/reward_system.h"
#include "frontend/spin_wheel.h"

namespace frontendtest {

class MenuFixture : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60;

    // Makes the engine, lets `seed` write the store before anything runs, then loads
    // `scene` and runs its first frame.
    void Boot(int memoryMB = 2048, const std::string& clock = "2026-12-22T10:00:00",
              const std::function<void(engine::Prefs&)>& seed = {}, const std::string& scene = "MainMenu") {
        frontend::MainMenu::instance.Reset();
        frontend::RewardSystem::instance.Reset();
        frontend::SpinWheel::instance.Reset();
        engine::EngineConfig cfg;
        cfg.device.memoryMB = memoryMB;
        cfg.clock = clock;
        cfg.logToStderr = false;
        cfg.raw = runConfig;
        eng.reset();  // engines nest: the previous one must go before the next is made
        requested.clear();
        eng = std::make_unique<engine::Engine>(cfg);
        const engine::SceneLoader loader(std::string(CRADLE_SOURCE_DIR) + "/scenes");
        std::vector<std::string> faults;
        ASSERT_TRUE(loader.Install(*eng, faults));
        eng->SetSceneFactory([this, loader](const std::string& name, std::vector<std::string>& f) {
            requested.push_back(name);
            if (name == "GamePlay" && gamePlayBroken) {
                f.push_back("GamePlay.json: (file): bad JSON at line 1, column 1");
                return std::unique_ptr<engine::Scene>();
            }
            if (name == "GamePlay") return std::make_unique<engine::Scene>("GamePlay", 2);
            return loader.Load(name, f);
        });
        if (seed) seed(engine::prefs());
        ASSERT_TRUE(eng->LoadSceneNow(scene));
        eng->Frame(kFrame);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) eng->Frame(kFrame);
    }
    // Frames until `seconds` of time have passed (the time scale is 1 in the menu).
    void Seconds(double seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5)); }

    bool gamePlayBroken = false;  // the stand-in gameplay scene fails to load, as a damaged file does

    frontend::MainMenu& menu() { return *frontend::MainMenu::instance; }
    std::string sceneName() { return eng->activeScene() ? eng->activeScene()->name() : ""; }

    engine::GameObject& Obj(const std::string& path) {
        engine::GameObject* go = eng->FindObject(path);
        if (!go) ADD_FAILURE() << "no object at " << path;
        static engine::GameObject missing("missing");
        return go ? *go : missing;
    }
    bool Active(const std::string& path) { return Obj(path).activeSelf(); }
    std::string TextAt(const std::string& path) {
        auto* t = Obj(path).GetComponent<engine::Text>();
        return t ? t->text : "<no text>";
    }
    // Clicks the button at `path` as the player would; false when it takes no click.
    bool Press(const std::string& path) {
        auto* b = Obj(path).GetComponent<engine::Button>();
        if (!b) ADD_FAILURE() << "no Button at " << path;
        return b && b->Press();
    }
    engine::GameObject& LevelButton(int index) { return *menu().levelButtons.at(static_cast<size_t>(index)); }

    std::unique_ptr<engine::Engine> eng;
    nlohmann::json runConfig = nlohmann::json::object();  // the run config the next Boot uses ("ads", ...)
    std::vector<std::string> requested;  // every scene load asked of the factory, in order
};

}  // namespace frontendtest
