// Models by file name under the models folder (assets/models/), each loaded once
// and shared by every object that shows it. A file that cannot be used is
// remembered with its error, so it is reported once and not read again.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/anim/model.h"

namespace engine::anim {

// The game's own models folder.
std::string GameModelsDir();

// Whether `name` can name a model file: relative, inside the models folder (no
// ".." part, not absolute), ending in ".glb". `error` says why not.
bool IsModelName(const std::string& name, std::string& error);

class ModelCache {
public:
    explicit ModelCache(std::string dir = GameModelsDir()) : dir_(std::move(dir)) {}

    struct Entry {
        std::shared_ptr<const Model> model;  // null when it failed
        std::string error;
        bool fresh = false;  // this call loaded (or failed) it for the first time
    };
    Entry Get(const std::string& name);
    const std::string& dir() const { return dir_; }
    size_t fileReads() const { return reads_; }

private:
    std::string dir_;
    std::map<std::string, Entry> entries_;
    size_t reads_ = 0;
};

// The running engine's cache (one per run), or a process-wide one without an engine.
ModelCache& Models();

}  // namespace engine::anim
