// Cross-promotion selection. The main and backscreen selections over a feed of
// 10,000 entries are measured beside a bare parse of the same text (the budget is
// 3x that parse); the warm run selects both sets again from the held documents
// and the memory cache, and reports how many downloads it started (must be 0).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "crosspromo/feed_selection.h"
#include "crosspromo/ias_manager.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/platform/http.h"

namespace {

using nlohmann::json;
constexpr int kEntries = 10'000;

// Nine screens listed from 9 down to 1, each game with its own store id.
std::string BigFeed() {
    json slots = json::array();
    for (int i = 0; i < kEntries; ++i) {
        const int screen = 9 - i * 9 / kEntries;
        const std::string id = "com.Marrowind.game" + std::to_string(i);
        slots.push_back({{"slotid", std::to_string(screen) + static_cast<char>('a' + i % 26)},
                         {"adurl", "https://store.example/details?id=" + id},
                         {"imgurl", "https://cdn.example/banners/game" + std::to_string(i) + ".png?3"}});
    }
    return json{{"slots", slots}}.dump();
}

const std::string& Feed() {
    static const std::string text = BigFeed();
    return text;
}

engine::EngineConfig Quiet() {
    engine::EngineConfig c;
    c.logToStderr = false;
    c.seed = 1;
    return c;
}

const std::vector<std::string> kInstalled{"com.Marrowind.game17", "com.Kestrune.other"};

void BM_ParseFeedAlone(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(json::parse(Feed(), nullptr, false));
}
BENCHMARK(BM_ParseFeedAlone)->Unit(benchmark::kMillisecond);

void BM_MainSelection(benchmark::State& state) {
    engine::Engine eng(Quiet());
    const crosspromo::SelectionRules rules{"com.cradle.game", &kInstalled};
    for (auto _ : state) {
        std::string error;
        auto doc = crosspromo::ParseFeed(Feed(), error);
        const json reversed = crosspromo::ReversedFeed(std::move(*doc));
        std::vector<bool> skip;
        auto sel = crosspromo::SelectMain(reversed, skip, {true, true, true, true, true}, rules);
        benchmark::DoNotOptimize(sel);
    }
}
BENCHMARK(BM_MainSelection)->Unit(benchmark::kMillisecond);

void BM_BackscreenSelection(benchmark::State& state) {
    engine::Engine eng(Quiet());
    const crosspromo::SelectionRules rules{"com.cradle.game", &kInstalled};
    for (auto _ : state) {
        std::string error;
        auto doc = crosspromo::ParseFeed(Feed(), error);
        crosspromo::BackscreenList list;
        benchmark::DoNotOptimize(crosspromo::SelectBackscreen(*doc, false, rules, list, error));
    }
}
BENCHMARK(BM_BackscreenSelection)->Unit(benchmark::kMillisecond);

// Both sets selected again after a first fetch from a small file feed: every
// image is a memory cache hit, so no download and no file read happen.
void BM_WarmRunBothSets(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "cradle-crosspromo-bench";
    fs::create_directories(dir);
    // Three screens of one game each: both sets show the same three images.
    const fs::path banner = fs::path(CRADLE_SOURCE_DIR) / "assets/crosspromo/banners/tiny_garden.png";
    json slots = json::array();
    for (int screen = 3; screen >= 1; --screen) {
        const fs::path copy = dir / ("game" + std::to_string(screen) + ".png");
        fs::copy_file(banner, copy, fs::copy_options::overwrite_existing);
        slots.push_back({{"slotid", std::to_string(screen) + "1"},
                         {"adurl", "https://store.example/details?id=com.Marrowind.g" + std::to_string(screen)},
                         {"imgurl", "file://" + copy.string() + "?2"}});
    }
    std::ofstream(dir / "feed.json") << json{{"slots", slots}}.dump();

    engine::EngineConfig cfg = Quiet();
    cfg.dataDir = (dir / "data").string();
    engine::Engine eng(cfg);
    auto go = engine::GameObject::Create("IAS_Manager");
    auto* m = go->AddComponent<crosspromo::IAS_Manager>();
    m->BundleID = "com.cradle.game";
    m->IAS_AdURL = m->IAS_AdURL_Backscreen = "file://" + (dir / "feed.json").string();
    for (int i = 0; i < 100000 && !(m->Main_IASReady() && m->Backscreen_IASReady()); ++i) eng.Frame(1.0 / 60);
    if (!m->Main_IASReady() || !m->Backscreen_IASReady()) {
        state.SkipWithError("the first fetch did not complete");
        return;
    }
    size_t downloads = 0;
    for (auto _ : state) {
        m->ResetMainBanners();
        m->ResetBackscreenBanners();
        downloads += engine::http().active();
        eng.Frame(1.0 / 60);
        if (!m->Main_IASReady() || !m->Backscreen_IASReady()) state.SkipWithError("a warm run waited for something");
    }
    state.counters["downloads"] = static_cast<double>(downloads);
    fs::remove_all(dir);
}
BENCHMARK(BM_WarmRunBothSets)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
