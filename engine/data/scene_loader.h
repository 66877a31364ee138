// The scene loader: builds a scene's objects from its JSON file in passes (create
// every object and component by registered type name, setting each component's
// fields as it is made; resolve references once every object exists; wire action
// lists last), then runs the components' data checks. Every fault names file,
// object path and field; a scene with faults is not built. The build list is
// `build.json` in the scenes folder.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/scene.h"

namespace engine {

class Engine;
class GameObject;

class SceneLoader {
public:
    explicit SceneLoader(std::string scenesDir);
    const std::string& scenesDir() const { return dir_; }

    // Reads build.json: {"scenes": ["Start", "MainMenu", ...]}; file NAME.json per scene.
    bool ReadBuildList(std::vector<std::string>& names, std::vector<std::string>& faults) const;
    // Builds the scene NAME from NAME.json; null with faults when it cannot.
    // `checkAssets` also runs the components' checks of the files they name.
    std::unique_ptr<Scene> Load(const std::string& name, std::vector<std::string>& faults, bool checkAssets = false) const;
    // Builds a scene from a parsed document; `file` names it in faults.
    static std::unique_ptr<Scene> Build(const nlohmann::json& doc, const std::string& file, std::vector<std::string>& faults,
                                        bool checkAssets = false);
    // Makes `engine` load its scenes from this folder and sets its build list.
    bool Install(Engine& engine, std::vector<std::string>& faults) const;

private:
    struct Builder;  // the passes over one document

    // Reads and parses `path`; a missing file or bad JSON is a fault naming `file`.
    static bool ReadJson(const std::string& path, const std::string& file, nlohmann::json& doc,
                         std::vector<std::string>& faults);
    static void Attach(GameObject& parent, std::shared_ptr<GameObject> child);
    // Breaks the object-component ownership links of the objects of a build that
    // gave up (they never reach a scene), so that they are freed.
    static void Dismantle(const std::vector<std::shared_ptr<GameObject>>& roots);

    std::string dir_;
};

// Every fault of every scene file in `dir` and of its build list, all at once.
std::vector<std::string> ValidateScenes(const std::string& dir);

}  // namespace engine
