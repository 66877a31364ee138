// `cradle validate [DIR]`: every fault of a scenes folder, then a count.
#include <algorithm>
#include <filesystem>
#include <ostream>
#include <system_error>

#include "app/commands.h"
#include "engine/core/engine.h"
#include "engine/data/scene_loader.h"

namespace cradle {

namespace {

// The files ValidateScenes reads: every .json file of the folder, build.json
// counted even when it is missing (its absence is a fault of its own).
size_t CountSceneFiles(const std::string& dir) {
    std::error_code ec;
    size_t n = 0;
    bool hasBuild = false;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fileEc;
        if (it->path().extension() == ".json" && it->is_regular_file(fileEc)) {
            ++n;
            if (it->path().filename() == "build.json") hasBuild = true;
        }
    }
    if (ec) return 0;
    return hasBuild ? n : n + 1;
}

std::string Counted(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

int ValidateCommand(const std::string& scenesDir, std::ostream& out) {
    // Components built while validating may reach the platform services.
    engine::EngineConfig config;
    engine::Engine engine(config);
    const auto faults = engine::ValidateScenes(scenesDir);
    for (const auto& f : faults) out << f << '\n';
    const std::string files = Counted(CountSceneFiles(scenesDir), "file", "files");
    if (faults.empty()) out << "no faults in " << files << '\n';
    else out << Counted(faults.size(), "fault", "faults") << " in " << files << '\n';
    out << std::flush;
    return faults.empty() ? 0 : 1;
}

}  // namespace cradle
