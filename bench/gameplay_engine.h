// The gameplay scene as the drawing benchmarks load it: an engine on the game's
// shipped scenes with one seed and one clock, so every run draws the same frame.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/data/scene_loader.h"
#include "engine/platform/platform.h"

namespace bench {

// GamePlay loaded, at the stored level `level` when one is given; null when the
// scenes cannot be installed or GamePlay cannot be loaded.
inline std::unique_ptr<engine::Engine> LoadGamePlay(std::optional<int> level = {}) {
    engine::EngineConfig cfg;
    cfg.logToStderr = false;
    cfg.seed = 1;
    cfg.clock = "2026-12-22T10:00:00";
    auto eng = std::make_unique<engine::Engine>(cfg);
    const engine::SceneLoader loader(std::string(CRADLE_SOURCE_DIR) + "/scenes");
    std::vector<std::string> faults;
    if (level) engine::prefs().SetInt("Level", *level);
    if (!loader.Install(*eng, faults) || !eng->LoadSceneNow("GamePlay")) return nullptr;
    return eng;
}

}  // namespace bench
