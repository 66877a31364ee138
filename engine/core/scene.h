// A scene: a named tree of root objects with its build index.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;

class Scene {
public:
    Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
    ~Scene();

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    void SetBuildIndex(int i) { buildIndex_ = i; }
    const std::vector<std::shared_ptr<GameObject>>& roots() const { return roots_; }

    void AddRoot(std::shared_ptr<GameObject> go);
    std::shared_ptr<GameObject> RemoveRoot(GameObject* go);
    // An object by path from the root, "Canvas/PausedPanel": the first, depth first,
    // that has that path (siblings may share a name).
    GameObject* Find(std::string_view path) const;

private:
    friend class Engine;
    std::string name_;
    int buildIndex_;
    std::vector<std::shared_ptr<GameObject>> roots_;
};

// The object at `relativePath` under `from` ("Child/Grandchild"; empty: `from`
// itself), found as Scene::Find finds a path from the root.
GameObject* FindBelow(const GameObject& from, std::string_view relativePath);

// Splits "A/B/C" into its names (object names never hold a slash); empty parts are skipped.
std::vector<std::string_view> SplitPath(std::string_view path);

}  // namespace engine
