// A world for the direct network's manager: the ad world configured as a run
// config would (which formats fill, latency, time on screen, the unit settings),
// a manager on its own object, and readers of what was put on or taken off the
// screen. Frames are 1/64 s, so the 0.5 s latency is 32 frames and the 1 s on
// screen 64 frames.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ads/direct_ads_manager.h"
#include "sdk/ad_world.h"
#include "tests/ads/ads_fixture.h"

namespace ads::testing {

inline constexpr int kLatencyFrames = 32;  // 0.5 s
inline constexpr int kShowFrames = 64;     // 1 s

// Unit settings of the direct network, as the build's settings would give them.
inline nlohmann::json DirectUnits() {
    return {{"interstitial0", "di-0"}, {"interstitial1", "di-1"}, {"interstitial2", "di-2"},
            {"rewarded0", "dr-0"},     {"rewarded1", "dr-1"},     {"rewarded2", "dr-2"},
            {"rewardedInterstitial0", "dri-0"}, {"banner0", "db-0"}, {"banner1", "db-1"},
            {"banner2", "db-2"}};
}

// `fill`: the run config's "ads"."direct" member (format -> "fill" / "nofill").
inline engine::EngineConfig DirectConfig(nlohmann::json fill) {
    engine::EngineConfig c = QuietConfig();
    c.clock = "2026-12-22T10:00:00";
    c.raw = {{"ads", {{"latency", 0.5}, {"showSeconds", 1.0}, {"direct", std::move(fill)}}},
             {"adSettings", {{"direct", {{"units", DirectUnits()}}}}}};
    return c;
}

class DirectWorld : public AdsWorld {
protected:
    explicit DirectWorld(nlohmann::json fill = nlohmann::json::object()) : AdsWorld(DirectConfig(std::move(fill))) {
        ClearDirectStatics();
    }
    ~DirectWorld() override { ClearDirectStatics(); }

    static void ClearDirectStatics() {
        DirectAdsManager::bannerNo = 0;
        DirectAdsManager::openAdCounter = 0;
    }

    // The manager on its own object, started (its Start has run, its loads are under way).
    DirectAdsManager& Start() {
        auto go = engine::GameObject::Create("AdsManager");
        auto* direct = go->AddComponent<DirectAdsManager>();
        Step(1);
        return *direct;
    }
    // Started, every start-up load settled, everything written so far skipped.
    DirectAdsManager& Settled() {
        DirectAdsManager& direct = Start();
        Step(kLatencyFrames);
        Forget();
        NewShown();
        return direct;
    }

    // The driver's `ads direct FORMAT MODE [UNIT]`.
    void Ads(sdk::AdFormat format, const std::string& mode, const std::string& unit = {}) {
        std::string error;
        ASSERT_TRUE(sdk::adWorld().Configure(sdk::AdNetwork::Direct, format, mode, unit, error)) << error;
    }

    // The driver's `ads inject direct FORMAT NOTICE [UNIT]`.
    void Inject(sdk::AdFormat format, sdk::AdNotice notice, const std::string& unit = {}) {
        std::string error;
        ASSERT_TRUE(sdk::adWorld().Inject(sdk::AdNetwork::Direct, format, notice, unit, error)) << error;
    }

    // Entries of the shown list since the last call.
    std::vector<sdk::AdShownEntry> NewShown() {
        auto entries = sdk::adWorld().ShownSince(shownSeen_);
        if (!entries.empty()) shownSeen_ = entries.back().stamp.seq;
        return entries;
    }
    // "show di-2" / "hide dr-0" for each entry since the last call.
    std::vector<std::string> NewShownText() {
        std::vector<std::string> out;
        for (const auto& e : NewShown()) out.push_back(std::string(e.shown ? "show " : "hide ") + e.unit);
        return out;
    }

private:
    uint64_t shownSeen_ = 0;
};

}  // namespace ads::testing
