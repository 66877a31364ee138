/*
 * Turns a model name into a shared, loaded model. Get looks in its map first; on a miss it checks
 * the name, reads the file and stores the outcome under that name, whether it worked or not.
 */
#include "engine/anim/model_cache.h"

#include "engine/anim/gltf_loader.h"
#include "engine/core/engine.h"

namespace engine::anim {

std::string GameModelsDir() { return std::string(CRADLE_SOURCE_DIR) + "/assets/models"; }

bool IsModelName(const std::string& name, std::string& error) {
    if (name.empty()) {
        error = "no model file named";
        return false;
    }
    if (name[0] == '/' || name.find('\\') != std::string::npos) {
        error = "model file \"" + name + "\" must be a name inside the models folder";
        return false;
    }
    size_t start = 0;
    // The bound includes the size so that a trailing slash yields an empty last part: "a/" splits
    // into "a" and "", and is refused.
    while (start <= name.size()) {
        const size_t end = std::min(name.find('/', start), name.size());
        const std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") {
            error = "model file \"" + name + "\" must be a name inside the models folder";
            return false;
        }
        start = end + 1;
    }
    // At least five characters means ".glb" alone is refused, and the subtraction cannot wrap
    // below zero.
    if (name.size() < 5 || name.compare(name.size() - 4, 4, ".glb") != 0) {
        error = "model file \"" + name + "\" is not a .glb";
        return false;
    }
    return true;
}

ModelCache::Entry ModelCache::Get(const std::string& name) {
    if (auto it = entries_.find(name); it != entries_.end()) {
        // Clears the flag on a copy, leaving the stored entry as it was.
        Entry e = it->second;
        e.fresh = false;
        return e;
    }
    Entry e;
    e.fresh = true;
    if (IsModelName(name, e.error)) {
        auto model = std::make_shared<Model>();
        ++reads_;
        if (LoadGlbFile(dir_ + "/" + name, *model, e.error)) {
            model->source = name;
            e.model = std::move(model);
        } else {
            // Name the file as scene data does, not by the folder it sits in.
            if (e.error.rfind(dir_ + "/", 0) == 0) e.error.erase(0, dir_.size() + 1);
        }
    }
    // A refused name is stored as well, though it counts as no file read.
    entries_[name] = e;
    return e;
}

ModelCache& Models() {
    // Chosen on each call, so models loaded before an engine exists are not found in the engine's
    // own cache.
    if (Engine::HasCurrent()) return Engine::Current().Service<ModelCache>([] { return new ModelCache(); });
    static ModelCache shared;
    return shared;
}

}  // namespace engine::anim
