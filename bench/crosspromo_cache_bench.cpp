// The image cache's cleaning of a folder of 10,000 cache files, against a bare
// listing of the same folder with every file's last-write time. The files are
// recent, so each pass visits them all and deletes none; the ratio of the two
// means is reported as "cleaning/listing" (the goal is at most 2).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "crosspromo/image_cache.h"
#include "engine/core/engine.h"

namespace {

namespace fs = std::filesystem;
constexpr int kFiles = 10000;

struct Folder {
    std::string root;
    engine::Engine* eng = nullptr;
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "cradle-cache-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) root = pattern;
        engine::EngineConfig c;
        c.dataDir = root;
        c.logToStderr = false;
        eng = new engine::Engine(c);
        const std::string dir = crosspromo::ImageCache::Folder();
        fs::create_directories(dir);
        for (int i = 0; i < kFiles; ++i) std::ofstream(dir + "/banner" + std::to_string(i) + "_1.png") << "x";
    }
    ~Folder() {
        delete eng;
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

Folder& Shared() {
    static Folder folder;
    return folder;
}

// Mean seconds of one pass of each, for the reported ratio.
double listingSeconds = 0, cleaningSeconds = 0;

void BM_ListingWithWriteTimes(benchmark::State& state) {
    const std::string dir = crosspromo::ImageCache::Folder();
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        size_t n = 0;
        fs::file_time_type newest{};
        for (const auto& e : fs::directory_iterator(dir)) {
            newest = std::max(newest, e.last_write_time());
            ++n;
        }
        benchmark::DoNotOptimize(newest);
        benchmark::DoNotOptimize(n);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    listingSeconds = total / static_cast<double>(state.iterations());
}

void BM_CleanOldCacheData(benchmark::State& state) {
    crosspromo::ImageCache cache;
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        cache.CleanOldCacheData();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    cleaningSeconds = total / static_cast<double>(state.iterations());
    if (listingSeconds > 0) state.counters["cleaning/listing"] = cleaningSeconds / listingSeconds;
}

}  // namespace

int main(int argc, char** argv) {
    Shared();
    benchmark::RegisterBenchmark("BM_ListingWithWriteTimes", BM_ListingWithWriteTimes)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_CleanOldCacheData", BM_CleanOldCacheData)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
