// What a run of the engine is configured with: the data directory, the clock's
// start, the random seed, the device and the app. The raw run-config document is
// kept for the SDK stand-ins, which read their own members of it.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct DeviceConfig {
    int memoryMB = 4096;
    float dpi = 320.0f;
    bool online = true;
    bool nativeAttach = true;                    // the phone's native layer accepts the thread attach
    std::vector<std::string> installedPackages;  // package identifiers installed on the phone
    int screenWidth = 1280, screenHeight = 720;  // pixels (headless screenshots draw at this size)
};

struct AppConfig {
    std::string identifier = "com.cradle.game";
    std::string displayName = "Cradle";
    std::string storeBase = "https://store.example";
    std::string siteBase = "https://studio.example";
};

struct EngineConfig {
    std::string dataDir;               // persistent data directory; empty keeps everything in memory
    std::optional<std::string> clock;  // local start time "YYYY-MM-DDTHH:MM:SS"; machine time when absent
    std::optional<uint64_t> seed;      // fixes every random draw; drawn from the machine when absent
    DeviceConfig device;
    AppConfig app;
    bool logToStderr = true;
    nlohmann::json raw = nlohmann::json::object();  // the whole run config

    // Reads a run-config document; a member of the wrong type is an error naming it.
    static bool FromJson(const nlohmann::json& j, EngineConfig& out, std::string& error);
};

}  // namespace engine
