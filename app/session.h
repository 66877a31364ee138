// Session: one run of the game without a window, as `cradle run` and `cradle play`
// start it: the engine with its run config and data directory, the scenes of a
// folder installed, and the first scene entered before any frame runs. Without a
// data directory the session makes a temporary one and removes it at its end.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine_config.h"

namespace engine {
class Engine;
}

namespace cradle {

// The game's own scenes folder.
std::string GameScenesDir();

// Reads a run-config file (JSON) into `config`; false with one line in `error`.
bool ReadRunConfig(const std::string& file, engine::EngineConfig& config, std::string& error);

struct SessionOptions {
    engine::EngineConfig config;  // its dataDir empty: a temporary directory
    std::string scenesDir = GameScenesDir();
    std::string firstScene;       // empty: build index 0
};

class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Starts the engine and enters the first scene (Engine::LoadSceneNow); false
    // with every fault. Faults of the first scene have also gone to the debug log
    // (stderr among its outputs); faultsLogged() tells that they have.
    bool Open(SessionOptions options, std::vector<std::string>& faults);
    bool faultsLogged() const { return faultsLogged_; }
    engine::Engine& engine() { return *engine_; }
    const std::string& dataDir() const { return dataDir_; }

private:
    std::unique_ptr<engine::Engine> engine_;
    std::string dataDir_;
    std::string tempDir_;  // removed after the engine has closed its files
    bool faultsLogged_ = false;
};

}  // namespace cradle
