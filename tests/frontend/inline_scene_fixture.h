// A real engine that enters one small scene written inline in a test, as build
// index 0, with an empty "MainMenu" stand-in at build index 1. Every scene load
// is recorded, so a hand-over to the menu can be timed without the menu's own
// start-up running. The app's addresses are test values, so that an opened page
// shows which setting it was built from.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/data/scene_loader.h"
#include "engine/platform/platform.h"

namespace frontendtest {

class InlineSceneFixture : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60;

    // Builds `doc` (its name is "Small"), enters it and runs its first frame.
    void Enter(const std::string& doc) {
        engine::EngineConfig cfg;
        cfg.logToStderr = false;
        cfg.app.identifier = "com.cradle.inline";
        cfg.app.storeBase = "https://shop.test";
        cfg.app.siteBase = "https://site.test";
        eng.reset();  // engines nest: the previous one must go before the next is made
        requested.clear();
        eng = std::make_unique<engine::Engine>(cfg);
        eng->SetBuildList({"Small", "MainMenu"});
        eng->SetSceneFactory([this](const std::string& name, std::vector<std::string>&) {
            requested.push_back(name);
            return std::make_unique<engine::Scene>(name, name == "MainMenu" ? 1 : -1);
        });
        std::vector<std::string> faults;
        auto scene = engine::SceneLoader::Build(engine::json::parse(doc), "small.json", faults);
        ASSERT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
        ASSERT_NE(scene, nullptr);
        scene->SetBuildIndex(0);
        eng->EnterScene(std::move(scene));
        eng->Frame(kFrame);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) eng->Frame(kFrame);
    }
    // Frames until `seconds` of real time have passed.
    void Seconds(double seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5)); }

    std::string sceneName() { return eng->activeScene() ? eng->activeScene()->name() : ""; }
    int menuLoads() const { return static_cast<int>(std::count(requested.begin(), requested.end(), "MainMenu")); }

    engine::GameObject& Obj(const std::string& path) {
        engine::GameObject* go = eng->FindObject(path);
        if (!go) ADD_FAILURE() << "no object at " << path;
        static engine::GameObject missing("missing");
        return go ? *go : missing;
    }
    bool Active(const std::string& path) { return Obj(path).activeSelf(); }
    // The component of type T at `path`, or null (with a test failure).
    template <class T>
    T* Find(const std::string& path) {
        T* c = Obj(path).GetComponent<T>();
        if (!c) ADD_FAILURE() << "no " << T::kTypeName << " at " << path;
        return c;
    }

    std::vector<std::string> openedUrls() const {
        std::vector<std::string> out;
        for (const auto& u : engine::app().openedUrls()) out.push_back(u.url);
        return out;
    }
    std::vector<std::string> logLines() const {
        std::vector<std::string> out;
        for (const auto& e : engine::Engine::Current().platform().log.entries()) out.push_back(e.text);
        return out;
    }

    std::unique_ptr<engine::Engine> eng;
    std::vector<std::string> requested;  // every scene load asked of the factory, in order
};

// The faults of a scene that should not build.
inline std::vector<std::string> FaultsOf(const std::string& doc) {
    std::vector<std::string> faults;
    auto scene = engine::SceneLoader::Build(engine::json::parse(doc), "small.json", faults);
    EXPECT_EQ(scene, nullptr);
    return faults;
}

}  // namespace frontendtest
