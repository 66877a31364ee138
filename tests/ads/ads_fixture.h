// A world for the ad components: a quiet engine, the static state of the ad
// layer and of the reward targets cleared before and after each test, the scene
// object that carries the three ad components, and readers of the log lines and
// analytics events that the components produced.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ads/direct_ads_manager.h"
#include "ads/home_screen.h"
#include "ads/home_screen1.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/platform/platform.h"
#include "frontend/main_menu.h"
#include "game/game_manager.h"
#include "sdk/analytics.h"

namespace ads::testing {

inline void ClearAdStatics() {
    HomeScreen::instance = nullptr;
    HomeScreen::rewardString.clear();
    HomeScreen1::instance = nullptr;
    DirectAdsManager::instance = nullptr;
    DirectAdsManager::intersNo = 0;
    DirectAdsManager::rewardBasedVideoNo = 0;
    DirectAdsManager::rewardInterBasedVideoNo = 0;
    game::GameManager::instance = nullptr;
    frontend::MainMenu::instance = nullptr;
}

inline engine::EngineConfig QuietConfig(std::string dataDir = {}) {
    engine::EngineConfig c;
    c.dataDir = std::move(dataDir);
    c.logToStderr = false;
    return c;
}

// A run whose build has no mediation SDK key: the mediation SDK never starts, so
// a test drives the controllers' notification handlers itself.
inline engine::EngineConfig NoMediationConfig() {
    auto c = QuietConfig();
    c.raw = nlohmann::json{{"adSettings", {{"mediation", {{"sdkKey", ""}}}}}};
    return c;
}

// 1/64 s frames add up exactly, so a wait of 2 s ends after exactly 128 frames.
constexpr double kDt = 1.0 / 64;

class AdsWorld : public ::testing::Test {
protected:
    explicit AdsWorld(engine::EngineConfig config = QuietConfig()) : eng_((ClearAdStatics(), std::move(config))) {}
    ~AdsWorld() override { ClearAdStatics(); }

    engine::Engine& eng() { return eng_; }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) eng_.Frame(kDt);
    }

    // The "AdsManager" object of the scene snippet, with the three components
    // (or the given types in their place).
    template <class Home = HomeScreen, class Menu = HomeScreen1, class Direct = DirectAdsManager>
    engine::Ref<engine::GameObject> MakeAdsManager() {
        auto go = engine::GameObject::Create("AdsManager");
        go->AddComponent<Home>();
        go->AddComponent<Menu>();
        go->AddComponent<Direct>();
        return go;
    }

    // Log texts written since the last call.
    std::vector<std::string> NewLog() {
        std::vector<std::string> out;
        for (const auto& e : eng_.platform().log.Since(logSeen_)) {
            out.push_back(e.text);
            logSeen_ = e.stamp.seq;
        }
        return out;
    }
    // Analytics events sent since the last call.
    std::vector<sdk::AnalyticsEvent> NewEvents() {
        auto events = sdk::analytics().Since(eventsSeen_);
        if (!events.empty()) eventsSeen_ = events.back().stamp.seq;
        return events;
    }
    // Skips everything written so far.
    void Forget() {
        NewLog();
        NewEvents();
    }

private:
    engine::Engine eng_;
    uint64_t logSeen_ = 0;
    uint64_t eventsSeen_ = 0;
};

inline sdk::AnalyticsParams Params(std::initializer_list<std::pair<const char*, const char*>> list) {
    sdk::AnalyticsParams p;
    for (const auto& [n, v] : list) p.emplace_back(n, v);
    return p;
}

}  // namespace ads::testing
