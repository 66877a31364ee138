#include "engine/platform/platform.h"

#include <filesystem>

#include "engine/core/engine.h"

namespace engine {

namespace {

std::string InDataDir(const EngineConfig& config, const char* name) {
    if (config.dataDir.empty()) return {};
    return (std::filesystem::path(config.dataDir) / name).string();
}

std::optional<DateTime> StartOf(const EngineConfig& config, Logger& log) {
    if (!config.clock) return std::nullopt;
    auto start = DateTime::Parse(*config.clock);
    if (!start)
        log.Write(LogLevel::Error, "Clock: the configured start \"" + *config.clock +
                                       "\" is not a date YYYY-MM-DDTHH:MM:SS; using the machine's local time");
    return start;
}

uint64_t SeedOf(const EngineConfig& config) {
    if (config.seed) return *config.seed;
    std::random_device device;
    return (uint64_t{device()} << 32) | device();
}

}  // namespace

// Members are built in their declared order: the journal stamps the log, the log
// reports on the store and the clock, and the data directory exists before the log
// file and the store are opened in it.
Platform::Platform(const EngineConfig& config, const TimeState& time)
    : journal([&time](uint64_t& frame, double& realtime) {
          frame = time.frameCount;
          realtime = time.unscaledTime;
      }),
      files(config.dataDir.empty() ? nullptr : std::make_unique<Files>(config.dataDir)),
      log(journal, InDataDir(config, "log.txt"), config.logToStderr),
      prefs(InDataDir(config, "prefs.sqlite"), &log),
      clock([&time] { return time.unscaledTime; }, StartOf(config, log)),
      device(config.device),
      app(config.app, journal),
      random(SeedOf(config)) {}

Prefs& prefs() { return Engine::Current().platform().prefs; }
Clock& clock() { return Engine::Current().platform().clock; }
Device& device() { return Engine::Current().platform().device; }
App& app() { return Engine::Current().platform().app; }
Random& random() { return Engine::Current().platform().random; }
Journal& journal() { return Engine::Current().platform().journal; }
Files* files() { return Engine::Current().platform().files.get(); }

}  // namespace engine
