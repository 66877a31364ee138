// A long session of the real game: thousands of menu -> level -> home cycles, the
// app losing and regaining focus in every level (which schedules a reminder and
// pauses the app), with the game's own store writes plus one counter a cycle.
// Counters: the resident memory after the first cycle, after a warm-up of a tenth
// of the session, half-way and at its end (goal: flat after warm-up); after the session the
// store is reopened from disk and compared with what the run last saw
// (`writes_lost`, goal 0) and checked for damage (`stores_damaged`, goal 0); the
// sizes that must not grow for ever: log.txt with its one older file, and
// notifications.json.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/data/scene_loader.h"
#include "engine/platform/journal.h"
#include "engine/platform/log.h"
#include "engine/platform/platform.h"
#include "engine/platform/prefs.h"

namespace {

namespace fs = std::filesystem;
constexpr double kFrame = 1.0 / 60;

double ResidentMB() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double FileMB(const fs::path& p) {
    std::error_code ec;
    const auto size = fs::file_size(p, ec);
    return ec ? 0 : static_cast<double>(size) / (1024.0 * 1024.0);
}

bool RunUntilScene(engine::Engine& eng, const std::string& name, double seconds) {
    for (double t = 0; t < seconds; t += kFrame) {
        if (eng.activeScene() && eng.activeScene()->name() == name) return true;
        eng.Frame(kFrame);
    }
    return eng.activeScene() && eng.activeScene()->name() == name;
}

bool Cycle(engine::Engine& eng, int n) {
    eng.LoadScene("GamePlay");
    if (!RunUntilScene(eng, "GamePlay", 5)) return false;
    for (int i = 0; i < 30; ++i) eng.Frame(kFrame);
    eng.SetFocus(false);
    eng.Frame(kFrame);
    eng.SetFocus(true);
    eng.Frame(kFrame);
    eng.platform().prefs.SetInt("SessionCycle", n);
    eng.LoadScene("MainMenu");
    if (!RunUntilScene(eng, "MainMenu", 5)) return false;
    for (int i = 0; i < 30; ++i) eng.Frame(kFrame);
    return true;
}

std::string IntegrityCheck(const std::string& path) {
    sqlite3* db = nullptr;
    std::string result = "could not open";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return result;
}

void BM_LongSession(benchmark::State& state) {
    const int cycles = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::string pattern = (fs::temp_directory_path() / "cradle-session-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            state.SkipWithError("no temporary folder");
            return;
        }
        const fs::path data = pattern;
        double startMB = 0, warmMB = 0, halfMB = 0, endMB = 0;
        std::map<std::string, engine::Prefs::Value, std::less<>> seen;
        {
            engine::EngineConfig cfg;
            cfg.dataDir = data.string();
            cfg.logToStderr = false;
            cfg.seed = 1;
            cfg.clock = "2026-12-22T10:00:00";
            engine::Engine eng(cfg);
            std::vector<std::string> faults;
            const engine::SceneLoader loader(std::string(CRADLE_SOURCE_DIR) + "/scenes");
            if (!loader.Install(eng, faults) || !eng.LoadSceneNow(eng.buildList().front()) ||
                !RunUntilScene(eng, "MainMenu", 60)) {
                state.SkipWithError("the game did not reach its menu");
                return;
            }
            for (int n = 0; n < cycles; ++n) {
                if (!Cycle(eng, n)) {
                    state.SkipWithError(("cycle " + std::to_string(n) + " did not reach its scene").c_str());
                    return;
                }
                if (n == 0) startMB = ResidentMB();
                if (n == cycles / 10) warmMB = ResidentMB();
                if (n == cycles / 2) halfMB = ResidentMB();
            }
            endMB = ResidentMB();
            seen = eng.platform().prefs.All();
        }  // the app closes: the store is saved

        const std::string store = (data / "prefs.sqlite").string();
        int damaged = IntegrityCheck(store) == "ok" ? 0 : 1;
        for (const auto& entry : fs::directory_iterator(data))
            damaged += entry.path().filename().string().find(".damaged") != std::string::npos;
        engine::Journal journal;
        engine::Logger quiet(journal, "", false);
        engine::Prefs reopened(store, &quiet);
        int lost = 0;
        for (const auto& [key, value] : seen) {
            const engine::Prefs::Value* now = reopened.Find(key);
            lost += !now || *now != value;
        }
        state.counters["cycles"] = cycles;
        state.counters["rss_start_MB"] = startMB;
        state.counters["rss_warm_MB"] = warmMB;
        state.counters["rss_half_MB"] = halfMB;
        state.counters["rss_end_MB"] = endMB;
        state.counters["writes_lost"] = lost;
        state.counters["stores_damaged"] = damaged;
        state.counters["keys"] = static_cast<double>(seen.size());
        state.counters["log_MB"] = FileMB(data / "log.txt") + FileMB(data / "log.txt.1");
        state.counters["notifications_KB"] = FileMB(data / "notifications.json") * 1024.0;
        std::error_code ec;
        fs::remove_all(data, ec);
    }
}

BENCHMARK(BM_LongSession)->Arg(20000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
