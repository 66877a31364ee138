// Prefs against its floor: a read against plain hash-map lookups of the same keys,
// a write against a bare SQLite upsert of one row with the same durability (WAL,
// synchronous=NORMAL, autocommit). The read takes its key as the game passes one,
// a C string seen as a string_view; the floors look up a prebuilt std::string and
// that same string_view (a map with a transparent hash), building no key either.
// Goals: a read within 1.5x the string_view lookup, a write within 1.5x the upsert.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/platform/journal.h"
#include "engine/platform/log.h"
#include "engine/platform/prefs.h"

namespace {

constexpr int kKeys = 100;

// Names like the game's own keys ("levelCoins17").
const std::vector<std::string>& Keys() {
    // Built once, on first use, and never changed afterwards, so pointers into these strings stay
    // good for the whole program.
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k;
        for (int i = 0; i < kKeys; ++i) k.push_back("levelCoins" + std::to_string(i));
        return k;
    }();
    return keys;
}

// Borrows the characters of Keys() without copying. Both read benchmarks walk this same list, so
// they look up the same names in the same order.
std::vector<const char*> KeyPointers() {
    std::vector<const char*> p;
    for (const auto& k : Keys()) p.push_back(k.c_str());
    return p;
}

// A fresh directory for each benchmark run. Declare it before whatever opens files in it: locals
// are destroyed in reverse order, so the directory is then removed last.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "cradle-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string File(const char* name) const { return (std::filesystem::path(path_) / name).string(); }

private:
    std::string path_;
};

void BM_MapLookupPrebuiltString(benchmark::State& state) {
    std::unordered_map<std::string, int> map;
    for (int i = 0; i < kKeys; ++i) map.emplace(Keys()[static_cast<size_t>(i)], i);
    const std::vector<std::string>& keys = Keys();
    size_t i = 0;
    for (auto _ : state) {
        auto it = map.find(keys[i]);
        benchmark::DoNotOptimize(it->second);
        i = i + 1 == keys.size() ? 0 : i + 1;
    }
}
BENCHMARK(BM_MapLookupPrebuiltString);

struct ViewHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

void BM_MapLookupStringView(benchmark::State& state) {
    std::unordered_map<std::string, int, ViewHash, std::equal_to<>> map;
    for (int i = 0; i < kKeys; ++i) map.emplace(Keys()[static_cast<size_t>(i)], i);
    const auto keys = KeyPointers();
    size_t i = 0;
    for (auto _ : state) {
        auto it = map.find(std::string_view(keys[i]));
        benchmark::DoNotOptimize(it->second);
        i = i + 1 == keys.size() ? 0 : i + 1;
    }
}
BENCHMARK(BM_MapLookupStringView);

void BM_PrefsRead(benchmark::State& state) {
    TempDir dir;
    engine::Journal journal;
    engine::Logger log(journal, "", false);
    engine::Prefs prefs(dir.File("prefs.sqlite"), &log);
    // Every key is stored before timing starts, so the loop measures reads of keys that exist, not
    // the -1 default.
    for (int i = 0; i < kKeys; ++i) prefs.SetInt(Keys()[static_cast<size_t>(i)], i);
    const auto keys = KeyPointers();
    size_t i = 0;
    for (auto _ : state) {
        int v = prefs.GetInt(keys[i], -1);
        benchmark::DoNotOptimize(v);
        i = i + 1 == keys.size() ? 0 : i + 1;
    }
}
BENCHMARK(BM_PrefsRead);

// The floor for writes: one prepared statement, stepped over and over on a single key. The first
// step inserts the row and later ones take the ON CONFLICT path. No transaction is opened, so each
// step commits on its own.
void BM_SqliteUpsert(benchmark::State& state) {
    TempDir dir;
    sqlite3* db = nullptr;
    if (sqlite3_open(dir.File("bare.sqlite").c_str(), &db) != SQLITE_OK) {
        state.SkipWithError("cannot open the database");
        return;
    }
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "CREATE TABLE prefs(key TEXT PRIMARY KEY, type INTEGER NOT NULL, value) WITHOUT ROWID", nullptr,
                 nullptr, nullptr);
    sqlite3_stmt* upsert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
                       "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                       -1, &upsert, nullptr);
    const std::string key = "levelCoins7";
    int value = 0;
    for (auto _ : state) {
        // SQLITE_STATIC tells SQLite not to copy the text; key outlives the statement, so the
        // pointer stays valid.
        sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert, 2, 0);
        // The value grows on each pass, so every upsert stores something different from what the
        // row holds.
        sqlite3_bind_int(upsert, 3, value++);
        if (sqlite3_step(upsert) != SQLITE_DONE) state.SkipWithError("upsert failed");
        // A stepped statement must be reset before its parameters can be bound again.
        sqlite3_reset(upsert);
    }
    // Finalized first, because sqlite3_close refuses to close a connection that still has
    // statements.
    sqlite3_finalize(upsert);
    sqlite3_close(db);
}
BENCHMARK(BM_SqliteUpsert);

// Mirrors BM_SqliteUpsert with the same key and a growing value, so the two times can be compared
// directly.
void BM_PrefsWrite(benchmark::State& state) {
    TempDir dir;
    engine::Journal journal;
    engine::Logger log(journal, "", false);
    engine::Prefs prefs(dir.File("prefs.sqlite"), &log);
    const std::string key = "levelCoins7";
    int value = 0;
    for (auto _ : state) prefs.SetInt(key, value++);
    // SetInt's outcome is not looked at in the loop; instead any entry in the log fails the
    // benchmark, with the first entry's text as the reason.
    if (!log.entries().empty()) state.SkipWithError(log.entries().front().text.c_str());
}
BENCHMARK(BM_PrefsWrite);

}  // namespace

BENCHMARK_MAIN();
