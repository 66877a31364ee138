#include "engine/core/scene.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace engine {

Scene::~Scene() {
    // Objects still here were never entered (a load that gave up halfway): objects
    // and their components hold each other, so break those links, as destruction
    // does, for them to be freed.
    std::vector<std::shared_ptr<GameObject>> stack = std::move(roots_);
    roots_.clear();
    while (!stack.empty()) {
        auto o = std::move(stack.back());
        stack.pop_back();
        for (auto& c : o->components_)
            if (c->Type().releaseRefs) c->Type().releaseRefs(c.get());
        for (auto& child : o->children_) {
            child->parent_ = nullptr;
            stack.push_back(child);
        }
        o->components_.clear();
        o->children_.clear();
    }
}

void Scene::AddRoot(std::shared_ptr<GameObject> go) {
    go->scene_ = this;
    roots_.push_back(std::move(go));
}

std::shared_ptr<GameObject> Scene::RemoveRoot(GameObject* go) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [go](const auto& r) { return r.get() == go; });
    if (it == roots_.end()) return nullptr;
    auto kept = std::move(*it);
    roots_.erase(it);
    return kept;
}

GameObject* Scene::Find(std::string_view path) const {
    auto parts = SplitPath(path);
    if (parts.empty()) return nullptr;
    for (const auto& root : roots_) {
        if (root->IsDestroyed() || root->name() != parts[0]) continue;
        GameObject* at = root.get();
        for (size_t i = 1; at && i < parts.size(); ++i) {
            GameObject* next = nullptr;
            for (const auto& c : at->children())
                if (!c->IsDestroyed() && c->name() == parts[i]) { next = c.get(); break; }
            at = next;
        }
        if (at) return at;
    }
    return nullptr;
}

std::vector<std::string_view> SplitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        if (slash > start) parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

}  // namespace engine
