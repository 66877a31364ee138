// A world for the cross-promotion components: a quiet engine with its own data
// directory and seed, a real HTTP server inside the test process serving feeds
// and banner images, a manager object wired to that server, and helpers to build
// feeds, step frames until something has arrived, and read the debug log.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "crosspromo/ias_handler.h"
#include "crosspromo/ias_manager.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/platform/platform.h"
#include "engine/ui/button.h"
#include "engine/ui/raw_image.h"
#include "tests/engine/platform/temp_dir.h"
#include "tests/engine/platform/test_http_server.h"

namespace crosspromo::testing {

using nlohmann::json;

// One feed entry: slot id and the game's package; the store URL and image address
// are made from the package unless given.
struct Slot {
    std::string slotid;
    std::string package;
    std::string adurl = {};   // default: a store link with id=package
    std::string imgurl = {};  // default: the server's /img/<package>.png?1
};

inline std::string StoreUrl(const std::string& package) { return "https://store.example/details?id=" + package; }

// The PNG bytes of one of our sample banners.
inline std::string SampleBanner(const std::string& name = "tiny_garden") {
    return engine::testing::ReadFile(std::string(CRADLE_SOURCE_DIR) + "/assets/crosspromo/banners/" + name + ".png");
}

class CrossPromoWorld : public ::testing::Test {
protected:
    static constexpr double kDt = 1.0 / 60;

    CrossPromoWorld() { IAS_Manager::Instance.Reset(); }
    ~CrossPromoWorld() override {
        eng.reset();
        IAS_Manager::Instance.Reset();
    }

    // Makes the engine: the device's installed packages, a seed, and `raw` as the run config.
    void Boot(std::vector<std::string> installed = {}, uint64_t seed = 7, json raw = json::object()) {
        engine::EngineConfig cfg;
        cfg.dataDir = dir / "data";
        cfg.clock = "2026-12-22T10:00:00";
        cfg.seed = seed;
        cfg.logToStderr = false;
        cfg.device.installedPackages = std::move(installed);
        cfg.device.nativeAttach = nativeAttach;
        cfg.raw = std::move(raw);
        eng.reset();
        eng = std::make_unique<engine::Engine>(cfg);
        logSeen = 0;
    }

    // The feed text for `slots`, in the order given; image addresses on this server.
    std::string Feed(const std::vector<Slot>& slots) {
        json arr = json::array();
        for (const auto& s : slots) {
            const std::string img = s.imgurl.empty() ? server.Url("/img/" + s.package + ".png") + "?1" : s.imgurl;
            arr.push_back({{"slotid", s.slotid}, {"adurl", s.adurl.empty() ? StoreUrl(s.package) : s.adurl},
                           {"imgurl", img}});
            if (s.imgurl.empty()) server.Put("/img/" + s.package + ".png", SampleBanner(), "image/png");
        }
        return json{{"slots", arr}}.dump();
    }

    // The manager object, fed from `feedPath` on the server; `setup` runs before its first frame.
    IAS_Manager& AddManager(const std::string& feedPath = "/ad/1.json",
                            const std::function<void(IAS_Manager&)>& setup = {}) {
        auto go = engine::GameObject::Create("IAS_Manager");
        auto* m = go->AddComponent<IAS_Manager>();
        m->BundleID = "com.cradle.game";
        m->IAS_AdURL = server.Url(feedPath);
        m->IAS_AdURL_Backscreen = server.Url(feedPath);
        if (setup) setup(*m);
        return *m;
    }

    // One banner view with its raw image.
    IAS_Handler& AddView(const std::string& name, int bannerID, bool backscreen) {
        auto go = engine::GameObject::Create(name);
        go->AddComponent<engine::RawImage>();
        auto* v = go->AddComponent<IAS_Handler>();
        v->bannerID = bannerID;
        v->backscreen_ad = backscreen;
        return *v;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) eng->Frame(kDt);
    }
    // Steps frames until `done` holds, giving downloads wall-clock time; false after 10 s.
    bool RunUntil(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) {
                for (const auto& e : eng->platform().log.Since(0)) ADD_FAILURE() << "log: " << e.text;
                return false;
            }
            eng->Frame(kDt);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return true;
    }
    // Steps until no download is under way and `frames` more frames have run.
    void Settle(int frames = 5) {
        RunUntil([&] { return engine::http().active() == 0; });
        for (int i = 0; i < frames; ++i) {
            eng->Frame(kDt);
            if (engine::http().active() > 0) RunUntil([&] { return engine::http().active() == 0; });
        }
    }
    bool BothReady(const IAS_Manager& m) { return m.Main_IASReady() && m.Backscreen_IASReady(); }

    // Log texts written since the last call.
    std::vector<std::string> NewLog() {
        std::vector<std::string> out;
        for (const auto& e : eng->platform().log.Since(logSeen)) {
            out.push_back(e.text);
            logSeen = e.stamp.seq;
        }
        return out;
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& text) {
        for (const auto& l : lines)
            if (l == text) return true;
        return false;
    }
    static bool HasPart(const std::vector<std::string>& lines, const std::string& part) {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    engine::testing::TempDir dir;
    engine::testing::TestHttpServer server;
    std::unique_ptr<engine::Engine> eng;
    uint64_t logSeen = 0;
    bool nativeAttach = true;  // whether the phone's native layer accepts the bridge's thread attach
};

}  // namespace crosspromo::testing
